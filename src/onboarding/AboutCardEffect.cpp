/*
 * Draws a widget with a glow around it while it fades and grows into place. glowImage() makes the
 * glow picture ahead of time: it paints a rounded rectangle, blurs its alpha and tints the result.
 * The effect keeps such a picture and an appearance value; setAppearance() asks for a repaint and
 * draw() composes card and glow for that value. The margin given to the constructor has to match
 * the one the glow was made with, because it places the picture.
 */
#include "onboarding/AboutCardEffect.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <vector>

namespace {

// One pass of a running-sum box blur over the alpha bytes, along rows
// (`step` 1) or columns (`step` = stride), each output the mean of the
// 2 * radius + 1 inputs around it (zero outside).
void boxBlur(std::vector<int> &alpha, int width, int height, int radius, bool alongRows)
{
    const int lines = alongRows ? height : width;
    const int length = alongRows ? width : height;
    const int window = 2 * radius + 1;
    std::vector<int> line(size_t(length), 0);
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) -> int & {
            return alongRows ? alpha[size_t(l) * size_t(width) + size_t(i)]
                             : alpha[size_t(i) * size_t(width) + size_t(l)];
        };
        // The line is copied first, since at(i) is overwritten while the sum still needs the old
        // values.
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = at(i);
        int sum = 0;
        for (int i = 0; i < std::min(radius, length); ++i)
            sum += line[size_t(i)];
        for (int i = 0; i < length; ++i) {
            if (i + radius < length)
                sum += line[size_t(i + radius)];
            if (i - radius - 1 >= 0)
                sum -= line[size_t(i - radius - 1)];
            // Divides by the full window near the ends too, so the missing inputs count as zero.
            at(i) = sum / window;
        }
    }
}

} // namespace

AboutCardEffect::AboutCardEffect(int glowMargin, const QPixmap &glow, QObject *parent)
    : QGraphicsEffect(parent)
    , m_glowMargin(glowMargin)
    , m_glow(glow)
{
}

void AboutCardEffect::setAppearance(qreal appearance)
{
    // draw() tests for the ends 0 and 1, so values beyond them are pulled in. An unchanged value
    // causes no repaint.
    appearance = std::clamp(appearance, 0.0, 1.0);
    if (qFuzzyCompare(appearance, m_appearance))
        return;
    m_appearance = appearance;
    update();
}

QRectF AboutCardEffect::boundingRectFor(const QRectF &sourceRect) const
{
    // Tells Qt how far the drawing reaches; without the margin the glow would be cut at the card's
    // edges.
    return sourceRect.adjusted(-m_glowMargin, -m_glowMargin, m_glowMargin, m_glowMargin);
}

QImage AboutCardEffect::glowImage(const QSize &size, qreal cornerRadius, int margin, const QColor &colour)
{
    const QSize full = size + QSize(2 * margin, 2 * margin);
    QImage shape(full, QImage::Format_ARGB32_Premultiplied);
    shape.fill(Qt::transparent);
    {
        // Lives in its own block so that painting has ended before the pixels are read.
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(margin, margin), QSizeF(size)), cornerRadius, cornerRadius);
        painter.fillPath(path, Qt::white);
    }
    std::vector<int> alpha(size_t(full.width()) * size_t(full.height()));
    for (int y = 0; y < full.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(shape.constScanLine(y));
        for (int x = 0; x < full.width(); ++x)
            alpha[size_t(y) * size_t(full.width()) + size_t(x)] = qAlpha(row[x]);
    }
    // Three box passes each way come close to a Gaussian; boxes 2 * margin / 3
    // wide give it a deviation of about margin / 3.
    const int radius = std::max(1, margin / 3);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlur(alpha, full.width(), full.height(), radius, true);
        boxBlur(alpha, full.width(), full.height(), radius, false);
    }
    QImage glow(full, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < full.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(glow.scanLine(y));
        for (int x = 0; x < full.width(); ++x) {
            const int a = alpha[size_t(y) * size_t(full.width()) + size_t(x)] * colour.alpha() / 255;
            // The format wants colour channels already multiplied by alpha: red 200 at alpha 128
            // is stored as 100.
            row[x] = qRgba(colour.red() * a / 255, colour.green() * a / 255, colour.blue() * a / 255, a);
        }
    }
    return glow;
}

void AboutCardEffect::draw(QPainter *painter)
{
    if (m_appearance <= 0)
        return;
    const QRectF card = sourceBoundingRect(Qt::LogicalCoordinates);
    const auto drawGlow = [&] {
        if (!m_glow.isNull())
            painter->drawPixmap(card.topLeft() - QPointF(m_glowMargin, m_glowMargin), m_glow);
    };
    // At full size the source is drawn directly, without the detour through a scaled picture.
    if (m_appearance >= 1) {
        drawGlow();
        drawSource(painter);
        return;
    }
    // Appearing: the card and its glow as one picture (the glow must not
    // show through the half-faded card), scaled about the centre.
    QPoint offset;
    const QPixmap picture = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    const QRectF whole = card.adjusted(-m_glowMargin, -m_glowMargin, m_glowMargin, m_glowMargin);
    const qreal ratio = picture.devicePixelRatio();
    // Sized in device pixels: a 200 × 100 card with margin 20 at ratio 2 needs 480 × 280.
    QPixmap group((whole.size() * ratio).toSize());
    group.setDevicePixelRatio(ratio);
    group.fill(Qt::transparent);
    {
        QPainter groupPainter(&group);
        // Moves the origin so that the card's own coordinates can be used inside the group.
        groupPainter.translate(-whole.topLeft());
        if (!m_glow.isNull())
            groupPainter.drawPixmap(card.topLeft() - QPointF(m_glowMargin, m_glowMargin), m_glow);
        groupPainter.drawPixmap(offset, picture);
    }
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * m_appearance);
    // Runs from 0.9 to 1: an appearance of 0.5 gives 0.95. The moves to the centre and back keep
    // the centre fixed while scaling.
    const qreal scale = 0.9 + 0.1 * m_appearance;
    const QPointF centre = card.center();
    painter->translate(centre);
    painter->scale(scale, scale);
    painter->translate(-centre);
    painter->drawPixmap(whole.topLeft(), group);
    painter->restore();
}
