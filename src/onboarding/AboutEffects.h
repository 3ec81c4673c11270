#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QSizeF>
#include <QString>

class QPainter;
class QRandomGenerator;

// The animated layers of the About card. Each is a pure painter: it draws a
// whole frame from its data, a size and a time (seconds since 2001-01-01 UTC),
// and keeps nothing between frames. The geometry is plain functions tests check.

struct AboutStar
{
    double x = 0;
    double y = 0;
    double z = 0;
    double size = 0;
};

namespace AboutStarfieldView {
// 120 stars: x, y in 0…1, depth 0.1…1, size 1…6.
QList<AboutStar> makeStars(QRandomGenerator &random);
// The star's circle: centre and diameter, and its opacity.
struct Dot
{
    QPointF centre;
    double diameter = 0;
    double opacity = 0;
};
Dot dot(const AboutStar &star, const QSizeF &size, double time);
void paint(QPainter &painter, const QSizeF &size, double time, const QList<AboutStar> &stars);
} // namespace AboutStarfieldView

namespace AboutRasterBarsView {
double barCentre(int bar, double height, double time);
double barHeight(int bar);
void paint(QPainter &painter, const QSizeF &size, double time, const QList<QColor> &colours);
} // namespace AboutRasterBarsView

namespace AboutWireframeView {
// The eight corners of the turned cube, projected into the frame.
QList<QPointF> projectedVertices(const QSizeF &size, double time);
void paint(QPainter &painter, const QSizeF &size, double time);
} // namespace AboutWireframeView

namespace AboutRetroGridView {
struct Line
{
    double y = 0;
    double width = 0;
    double opacity = 0;
};
// The horizontal lines above the bottom edge, nearest the horizon first.
QList<Line> horizontalLines(const QSizeF &size, double time);
void paint(QPainter &painter, const QSizeF &size, double time);
} // namespace AboutRetroGridView

namespace AboutSineScroller {
struct Glyph
{
    QString character;
    QPointF centre;
    QColor colour;
};
// The characters of three copies of the text that fall within 20 points of
// the view, with their places and colours.
QList<Glyph> glyphs(const QString &text, const QSizeF &size, double time);
void paint(QPainter &painter, const QSizeF &size, double time, const QString &text);
} // namespace AboutSineScroller

// The title's letters, each with two glows; the blurred glow of a character
// is drawn once and kept, as blurring every frame would cost most of it.
class AboutAnimatedTitle
{
public:
    AboutAnimatedTitle(const QString &text, const QColor &baseColour);
    // Letters side by side, centred in `frame`.
    void paint(QPainter &painter, const QRectF &frame, double time, qreal devicePixelRatio);
    // The offset and scale of letter `index` at `time`.
    static double bob(int index, double time);
    static double scale(int index, double time);
    static double huePhase(int index, double time);

private:
    const QImage &glow(const QString &character, qreal devicePixelRatio);

    QStringList m_characters;
    QColor m_baseColour;
    QHash<QString, QImage> m_glows;
    qreal m_glowRatio = 0;
};

namespace AboutCRTOverlay {
// Number of scan lines: one every 3 points of height.
int lineCount(double height);
void paint(QPainter &painter, const QSizeF &size);
} // namespace AboutCRTOverlay
