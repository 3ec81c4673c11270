/*
 * Draws the parts of an animated retro scene: stars, colour bars, a turning cube, a receding grid,
 * a wavy text scroller, a bobbing title and scan lines, together with a glow effect for widgets.
 * The moving parts work out their geometry from a size and a time handed in and then paint it, so
 * no frame depends on the one before. Costly blurs are kept instead of repeated: the title stores
 * a glow and an outline per character, and the widget effect stores its finished picture until the
 * widget looks different. Colour, font and blur helpers at the top are shared.
 */
#include "onboarding/AboutEffects.h"

#include "platform/Graphemes.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTextBoundaryFinder>

#include <cmath>

namespace {

const QColor accentBlue(0xa9, 0xc7, 0xff);
const QColor accentPink(0xff, 0xaa, 0xf7);

// Multiplies the alpha the colour already has: 0.5 with an opacity of 0.5 gives 0.25. The factor
// is clamped first, so the alpha stays in range.
QColor withOpacity(QColor colour, double opacity)
{
    colour.setAlphaF(float(colour.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

// The hue is clamped, not wrapped: 1.2 becomes 1, not 0.2. The callers keep theirs between 0.6 and
// 0.9.
QColor hsb(double hue, double saturation, double brightness)
{
    return QColor::fromHsvF(float(std::clamp(hue, 0.0, 1.0)), float(saturation), float(brightness));
}

// Cuts at grapheme boundaries, so a letter with a combining accent stays in one piece when it is
// moved and coloured on its own. An empty text gives an empty list.
QStringList graphemes(const QString &text)
{
    QStringList characters;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (finder.toNextBoundary() != -1) {
        const qsizetype end = finder.position();
        characters.append(text.mid(start, end - start));
        start = end;
    }
    return characters;
}

QFont monospaceBold(double pixelSize)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(int(std::lround(pixelSize)));
    font.setBold(true);
    return font;
}

// Three box-blur passes in each direction approximate a Gaussian of this radius.
void blur(QImage &image, int radius)
{
    // Expects premultiplied pixels: the four channels are averaged alike, and with plain colours
    // the transparent surroundings would darken the edges. A radius below 1 leaves the image as it
    // is.
    if (radius < 1)
        return;
    const int w = image.width();
    const int h = image.height();
    // Half the width of one box: a radius of 15 gives 7, a window of 15 pixels.
    const int box = std::max(1, radius / 2);
    QList<quint32> line;
    for (int pass = 0; pass < 3; ++pass) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            const int length = horizontal ? w : h;
            const int count = horizontal ? h : w;
            line.resize(length);
            for (int k = 0; k < count; ++k) {
                // Pixel i of the current line, which is row k or column k depending on the
                // direction.
                const auto pixel = [&](int i) -> QRgb & {
                    return horizontal ? reinterpret_cast<QRgb *>(image.scanLine(k))[i]
                                      : reinterpret_cast<QRgb *>(image.scanLine(i))[k];
                };
                // Works from a copy, because the window still needs values that have been
                // overwritten in the image.
                for (int i = 0; i < length; ++i)
                    line[i] = pixel(i);
                int sum[4] = {0, 0, 0, 0};
                const int window = 2 * box + 1;
                const auto add = [&](int i, int sign) {
                    // Pixels beyond the ends count as transparent; the divisor stays the full
                    // window, so the blur fades out at the border.
                    if (i < 0 || i >= length)
                        return;
                    const QRgb c = line[i];
                    sum[0] += sign * qAlpha(c);
                    sum[1] += sign * qRed(c);
                    sum[2] += sign * qGreen(c);
                    sum[3] += sign * qBlue(c);
                };
                // Fills the window around pixel 0. After each pixel is written, the loop moves the
                // window on by dropping i - box and adding i + box + 1.
                for (int i = -box; i <= box; ++i)
                    add(i, 1);
                for (int i = 0; i < length; ++i) {
                    pixel(i) = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
                    add(i - box, -1);
                    add(i + box + 1, 1);
                }
            }
        }
    }
}

} // namespace

// ---- star field ---------------------------------------------------------------

QList<AboutStar> AboutStarfieldView::makeStars(QRandomGenerator &random)
{
    QList<AboutStar> stars;
    stars.reserve(120);
    for (int i = 0; i < 120; ++i) {
        AboutStar star;
        star.x = random.generateDouble();
        star.y = random.generateDouble();
        // Kept at 0.1 or more because dot() multiplies speed, diameter and opacity by it; at 0 a
        // star would stand still with no size.
        star.z = 0.1 + 0.9 * random.generateDouble();
        star.size = 1 + 5 * random.generateDouble();
        stars.append(star);
    }
    return stars;
}

AboutStarfieldView::Dot AboutStarfieldView::dot(const AboutStar &star, const QSizeF &size, double time)
{
    const double w = size.width();
    // The farthest drift is taken modulo the width, and a width of 0 is left out because fmod
    // would give no number.
    const double offset = w > 0 ? std::fmod(time * star.z * 0.05 * 80, w) : 0;
    double px = w * star.x - offset;
    // One added width is enough, since the offset is smaller than the width. Example: width 400, x
    // 0.1, z 0.5, time 50 give 40 - 100 = -60, so the star comes back in at 340.
    if (px < 0)
        px += w;
    // Swings between 0 and 1. The star's x serves as its phase, so that the stars do not blink in
    // step.
    const double twinkle = 0.5 + 0.5 * std::sin(5 * time + 50 * star.x);
    const double diameter = star.z * star.size;
    // px and the height times y are the corner of the dot's box; half the diameter leads to its
    // centre.
    return {QPointF(px + diameter / 2, size.height() * star.y + diameter / 2), diameter, star.z * twinkle};
}

void AboutStarfieldView::paint(QPainter &painter, const QSizeF &size, double time, const QList<AboutStar> &stars)
{
    painter.setPen(Qt::NoPen);
    for (const AboutStar &star : stars) {
        const Dot d = dot(star, size, time);
        painter.setBrush(withOpacity(Qt::white, d.opacity));
        painter.drawEllipse(d.centre, d.diameter / 2, d.diameter / 2);
    }
}

// ---- raster bars --------------------------------------------------------------

double AboutRasterBarsView::barCentre(int bar, double height, double time)
{
    // Swings 0.4 of the height to either side of the middle: at height 200 between 20 and 180. The
    // bar number changes both speed and phase, so the bars drift apart.
    return height / 2 + 0.4 * height * std::sin((1.2 + 0.1 * bar) * time + bar);
}

double AboutRasterBarsView::barHeight(int bar)
{
    return 30 + 5 * bar;
}

void AboutRasterBarsView::paint(QPainter &painter, const QSizeF &size, double time, const QList<QColor> &colours)
{
    painter.setPen(Qt::NoPen);
    // Draws at most five bars, fewer when fewer colours are given.
    for (int i = 0; i < 5 && i < colours.size(); ++i) {
        const double c = barCentre(i, size.height(), time);
        const double b = barHeight(i);
        // The gradient spans just this bar, clear at both edges and strongest in the middle, so
        // bars that cross shine through one another.
        QLinearGradient gradient(0, c - b / 2, 0, c + b / 2);
        gradient.setColorAt(0, withOpacity(colours.at(i), 0));
        gradient.setColorAt(0.5, withOpacity(colours.at(i), 0.4));
        gradient.setColorAt(1, withOpacity(colours.at(i), 0));
        painter.fillRect(QRectF(0, c - b / 2, size.width(), b), gradient);
    }
}

// ---- wireframe cube -----------------------------------------------------------

namespace {

struct Vector3
{
    double x, y, z;
};

// Corners 0 to 3 go round the face at z = -1 and 4 to 7 round the one at z = 1 in the same order.
// cubeEdges relies on this: four edges per face, then four that join corner i to i + 4.
constexpr Vector3 cubeVertices[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                     {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
constexpr int cubeEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                  {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

} // namespace

QList<QPointF> AboutWireframeView::projectedVertices(const QSizeF &size, double time)
{
    const double w = size.width();
    const double h = size.height();
    const double s = std::min(w, h);
    const double a = 1.1 * time;
    const double b = 0.7 * time;
    const double c = 0.3 * time;
    QList<QPointF> points;
    points.reserve(8);
    for (const Vector3 &v : cubeVertices) {
        // Three turns one after another: in the x-z plane, then y-z, then x-y. Each uses the
        // results of the turn before, so their order shapes the motion.
        const double x1 = v.x * std::cos(a) - v.z * std::sin(a);
        const double z1 = v.x * std::sin(a) + v.z * std::cos(a);
        const double y1 = v.y * std::cos(b) - z1 * std::sin(b);
        const double z2 = v.y * std::sin(b) + z1 * std::cos(b);
        const double x2 = x1 * std::cos(c) - y1 * std::sin(c);
        const double y2 = x1 * std::sin(c) + y1 * std::cos(c);
        // Perspective: corners with a larger z2 land farther from the middle. At z2 = 1 the factor
        // is 1/2, at -1 it is 1/4. A corner is at most √3 from the centre, so the divisor stays
        // above 1.2.
        const double f = 1 / (3 - z2);
        points.append(QPointF(w / 2 + 0.4 * s * x2 * f, h / 2 + 0.4 * s * y2 * f));
    }
    return points;
}

void AboutWireframeView::paint(QPainter &painter, const QSizeF &size, double time)
{
    const QList<QPointF> points = projectedVertices(size, time);
    // The edges share one path and are stroked in one go, so the translucent pen does not add up
    // where they meet. The points keep the order of cubeVertices, which the edge indices need.
    QPainterPath edges;
    for (const auto &edge : cubeEdges) {
        edges.moveTo(points.at(edge[0]));
        edges.lineTo(points.at(edge[1]));
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(withOpacity(accentBlue, 0.6), 2));
    painter.drawPath(edges);
    painter.setPen(Qt::NoPen);
    for (const QPointF &p : points) {
        painter.setBrush(Qt::white);
        painter.drawEllipse(p, 3, 3);
        painter.setBrush(withOpacity(accentBlue, 0.2));
        painter.drawEllipse(p, 7, 7);
    }
}

// ---- receding grid ------------------------------------------------------------

QList<AboutRetroGridView::Line> AboutRetroGridView::horizontalLines(const QSizeF &size, double time)
{
    const double h = size.height();
    const double horizon = 0.6 * h;
    // Runs from 0 up to 40 and starts again, which moves the lines towards the viewer.
    const double scroll = std::fmod(15 * time, 40);
    QList<Line> lines;
    for (int i = 0; i < 12; ++i) {
        const double p = i / 12.0;
        const double y = horizon + (h - horizon) * p * p + scroll * p * p;
        // The scroll can push the front lines past the bottom edge; those are left out.
        if (y < h)
            lines.append({y, 1 + p, 0.4 * p});
    }
    return lines;
}

void AboutRetroGridView::paint(QPainter &painter, const QSizeF &size, double time)
{
    const double w = size.width();
    const double h = size.height();
    // Must stay the same share of the height as in horizontalLines(), or the rays would not meet
    // the lines at the horizon.
    const double horizon = 0.6 * h;
    for (const Line &line : horizontalLines(size, time)) {
        painter.setPen(QPen(withOpacity(accentPink, line.opacity), line.width));
        painter.drawLine(QPointF(0, line.y), QPointF(w, line.y));
    }
    painter.setPen(QPen(withOpacity(accentPink, 0.25), 1));
    // Eleven rays from one point on the horizon. At the bottom they are 0.4 of the width apart, so
    // the outer ones end far outside: from -1.5 to 2.5 widths.
    for (int k = -5; k <= 5; ++k)
        painter.drawLine(QPointF(w / 2, horizon), QPointF(w * (0.5 + 0.4 * k), h));
}

// ---- sine scroller ------------------------------------------------------------

QList<AboutSineScroller::Glyph> AboutSineScroller::glyphs(const QString &text, const QSizeF &size, double time)
{
    QList<Glyph> result;
    if (text.isEmpty())
        return result;
    // Three copies in a row allow the scroll to jump back by one copy's length with the same
    // letters in the same columns: 10 characters make 30 glyphs and a jump of 140.
    const QStringList characters = graphemes(text.repeated(3));
    const int n = int(characters.size());
    const double offset = std::fmod(60 * time, 14.0 * n / 3);
    for (int i = 0; i < n; ++i) {
        const double x = 14.0 * i - offset;
        // The spare 20 on both sides exceeds half the 28 wide box a glyph is drawn in, so letters
        // slide in from outside instead of popping up.
        if (!(x > -20 && x < size.width() + 20))
            continue;
        const double y = size.height() / 2 + 8 * std::sin(3 * time + 0.2 * i);
        const double q = 0.05 * i - 0.5 * time;
        // The fraction of q can be negative as time grows, hence the absolute value. Hues lie from
        // 0.6 to 0.9: glyph 10 at time 2 has q = -0.5 and hue 0.75.
        const double hue = std::fabs(q - std::trunc(q)) * 0.3 + 0.6;
        result.append({characters.at(i), QPointF(x, y), hsb(hue, 0.7, 1)});
    }
    return result;
}

void AboutSineScroller::paint(QPainter &painter, const QSizeF &size, double time, const QString &text)
{
    painter.save();
    // Cuts off the glyphs that reach over the sides; the restore() at the end gives the caller its
    // old clip back.
    painter.setClipRect(QRectF(QPointF(0, 0), size));
    painter.setFont(monospaceBold(18));
    for (const Glyph &glyph : glyphs(text, size, time)) {
        painter.setPen(glyph.colour);
        painter.drawText(QRectF(glyph.centre.x() - 14, glyph.centre.y() - 14, 28, 28), Qt::AlignCenter,
                         glyph.character);
    }
    painter.restore();
}

// ---- animated title -----------------------------------------------------------

AboutAnimatedTitle::AboutAnimatedTitle(const QString &text, const QColor &baseColour)
    : m_characters(graphemes(text))
    , m_baseColour(baseColour)
{
}

// At most 6 up or down. The index shifts the phase, so a wave runs through the title.
double AboutAnimatedTitle::bob(int index, double time)
{
    return 6 * std::sin(0.4 * index + 3 * time);
}

double AboutAnimatedTitle::scale(int index, double time)
{
    return 1 + 0.1 * std::sin(0.3 * index + 4 * time);
}

double AboutAnimatedTitle::huePhase(int index, double time)
{
    // A phase from 0 up to 1 that starts over: index 10 at time 2 gives 0.8 + 0.3 = 1.1, so 0.1.
    // fmod keeps the sign of its input, and the next line lifts negative results.
    const double p = std::fmod(0.08 * index + 0.15 * time, 1.0);
    return p < 0 ? p + 1 : p;
}

// The result refers to an entry in m_glows, so use it before another call can change that cache.
const QImage &AboutAnimatedTitle::glow(const QString &character, qreal ratio)
{
    // The pictures are made for one device pixel ratio; a different one makes the whole cache
    // useless.
    if (ratio != m_glowRatio) {
        m_glows.clear();
        m_glowRatio = ratio;
    }
    auto found = m_glows.find(character);
    if (found != m_glows.end())
        return *found;
    // Both glows of a letter, drawn once: the wide one in the base colour, the
    // narrow white one over it.
    const QFont font = monospaceBold(56);
    const QFontMetricsF metrics(font);
    // Room for the blur around the letter. paint() takes the same 20 off again when it places the
    // picture, so change both together.
    const int margin = 20;
    const QSizeF box(metrics.horizontalAdvance(character) + 2 * margin, metrics.height() + 2 * margin);
    QPainterPath path;
    path.addText(margin, margin + metrics.ascent(), font, character);
    const auto layer = [&](const QColor &colour, int radius) {
        QImage image((box * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(path, colour);
        p.end();
        // blur() counts device pixels, so the radius grows with the ratio: 15 at ratio 2 becomes
        // 30. The painter has ended before the pixels are changed.
        blur(image, int(radius * ratio));
        return image;
    };
    QImage combined = layer(withOpacity(m_baseColour, 0.5), 15);
    const QImage white = layer(withOpacity(Qt::white, 0.4), 2);
    QPainter p(&combined);
    p.drawImage(0, 0, white);
    p.end();
    return *m_glows.insert(character, combined);
}

// Starts at the origin with the baseline at y = 0. As a path it fits any pixel ratio, so this
// cache needs no clearing.
const QPainterPath &AboutAnimatedTitle::outline(const QString &character)
{
    auto found = m_outlines.find(character);
    if (found != m_outlines.end())
        return *found;
    QPainterPath path;
    path.addText(0, 0, monospaceBold(56), character);
    return *m_outlines.insert(character, path);
}

void AboutAnimatedTitle::paint(QPainter &painter, const QRectF &frame, double time, qreal ratio)
{
    if (m_characters.isEmpty())
        return;
    const QFont font = monospaceBold(56);
    const QFontMetricsF metrics(font);
    const double spacing = 2;
    // Starts one gap below zero to cancel the gap added after the last letter: three advances of
    // 30 give -2 + 3 × 32 = 94.
    double total = -spacing;
    QList<double> advances;
    for (const QString &character : std::as_const(m_characters)) {
        advances.append(metrics.horizontalAdvance(character));
        total += advances.last() + spacing;
    }
    double x = frame.center().x() - total / 2;
    // Centres the span from ascent to descent: with 40 and 12 the baseline lies 14 below the
    // middle.
    const double baseline = frame.center().y() + (metrics.ascent() - metrics.descent()) / 2;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < m_characters.size(); ++i) {
        const QString &character = m_characters.at(i);
        const double advance = advances.at(i);
        const QPointF centre(x + advance / 2, frame.center().y() + bob(i, time));
        painter.save();
        // The origin goes to the letter's middle first, so the scaling happens around it, and then
        // on to the left end of the baseline, where the outline and the glow expect it.
        painter.translate(centre);
        const double s = scale(i, time);
        painter.scale(s, s);
        painter.translate(-advance / 2, baseline - frame.center().y());
        const QImage &halo = glow(character, ratio);
        // Undoes the offset used in glow(), which put the letter's start at 20 from the left and
        // 20 plus the ascent from the top.
        painter.drawImage(QPointF(-20, -20 - metrics.ascent()), halo);
        const QPainterPath &path = outline(character);
        const double p = huePhase(i, time);
        // Runs from the top of the letter to its lowest point, measured from the baseline at 0.
        QLinearGradient fill(0, -metrics.ascent(), 0, metrics.descent());
        fill.setColorAt(0, hsb(0.6 + 0.15 * p, 0.6, 1));
        fill.setColorAt(1, hsb(0.8 + 0.1 * p, 0.7, 1));
        painter.fillPath(path, fill);
        painter.restore();
        x += advance + spacing;
    }
    painter.restore();
}

// ---- kept glow ----------------------------------------------------------------

AboutKeptGlowEffect::AboutKeptGlowEffect(const QColor &colour, qreal blurRadius, QObject *parent)
    : QGraphicsEffect(parent)
    , m_colour(colour)
    , m_blurRadius(blurRadius)
{
}

QRectF AboutKeptGlowEffect::boundingRectFor(const QRectF &rect) const
{
    return rect.adjusted(-m_blurRadius, -m_blurRadius, m_blurRadius, m_blurRadius);
}

void AboutKeptGlowEffect::draw(QPainter *painter)
{
    // The widget's own picture is cheap to take again; only a change in it
    // makes the glow anew.
    QPoint offset;
    // Padded to boundingRectFor(), so the picture already has room for the glow around the widget.
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::PadToEffectiveBoundingRect);
    if (source.isNull())
        return;
    const QImage look = source.toImage();
    // Compares the pixels themselves, so a repaint that changes nothing reuses the stored picture.
    if (look != m_source || m_picture.isNull()) {
        m_source = look;
        // Qt's own drop shadow, applied once to that picture.
        QGraphicsScene scene;
        QGraphicsPixmapItem *item = scene.addPixmap(source);
        // The item takes over the effect and the scene owns the item, so both are freed when the
        // scene goes out of scope.
        auto *shadow = new QGraphicsDropShadowEffect;
        shadow->setColor(m_colour);
        shadow->setBlurRadius(m_blurRadius);
        shadow->setOffset(0, 0);
        item->setGraphicsEffect(shadow);
        // Measured in logical units, with the ratio set on the picture: 200 × 100 pixels at ratio
        // 2 make an area of 100 × 50, and the scene is rendered without any resizing.
        const QRectF area(QPointF(0, 0), source.deviceIndependentSize());
        QImage picture(source.size(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(source.devicePixelRatio());
        picture.fill(Qt::transparent);
        QPainter scenePainter(&picture);
        scene.render(&scenePainter, area, area);
        scenePainter.end();
        m_picture = QPixmap::fromImage(picture);
    }
    painter->drawPixmap(offset, m_picture);
}

// ---- scan lines ---------------------------------------------------------------

int AboutCRTOverlay::lineCount(double height)
{
    // One line per 3 units, a begun step included: height 10 gives 4 lines, at 0, 3, 6 and 9.
    return height <= 0 ? 0 : int(std::ceil(height / 3));
}

void AboutCRTOverlay::paint(QPainter &painter, const QSizeF &size)
{
    const QColor line = withOpacity(Qt::black, 0.3);
    const int count = lineCount(size.height());
    for (int i = 0; i < count; ++i)
        painter.fillRect(QRectF(0, 3.0 * i, size.width(), 1), line);
}
