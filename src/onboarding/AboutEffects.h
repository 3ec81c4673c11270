#pragma once

#include <QColor>
#include <QGraphicsEffect>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPixmap>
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
    const QPainterPath &outline(const QString &character);

    QStringList m_characters;
    QColor m_baseColour;
    QHash<QString, QImage> m_glows;
    // Each letter's outline at the origin: turning a glyph into a path reads
    // and hints the font again every time.
    QHash<QString, QPainterPath> m_outlines;
    qreal m_glowRatio = 0;
};

// A glow (a drop shadow at no offset) behind a widget whose look seldom
// changes, such as a line of text on a card redrawn sixty times a second: the
// blurred picture is made once and kept while the widget looks the same,
// where a drop shadow effect would blur it again on every paint.
class AboutKeptGlowEffect : public QGraphicsEffect
{
    Q_OBJECT

public:
    AboutKeptGlowEffect(const QColor &colour, qreal blurRadius, QObject *parent = nullptr);

    QRectF boundingRectFor(const QRectF &rect) const override;

protected:
    void draw(QPainter *painter) override;

private:
    QColor m_colour;
    qreal m_blurRadius;
    QImage m_source; // the widget as last drawn
    QPixmap m_picture; // its glow with the widget over it
};

namespace AboutCRTOverlay {
// Number of scan lines: one every 3 points of height.
int lineCount(double height);
void paint(QPainter &painter, const QSizeF &size);
} // namespace AboutCRTOverlay
