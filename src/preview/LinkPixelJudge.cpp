#include "preview/LinkPixelJudge.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// The relative luminance of an sRGB channel value, by table.
double linearChannel(int value)
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[size_t(i)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table[size_t(std::clamp(value, 0, 255))];
}

double luminance(QRgb colour)
{
    return 0.2126 * linearChannel(qRed(colour)) + 0.7152 * linearChannel(qGreen(colour))
        + 0.0722 * linearChannel(qBlue(colour));
}

} // namespace

bool LinkPixelJudge::differVisibly(QRgb a, QRgb b)
{
    const int step = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b))});
    if (step >= MinChannelStep)
        return true;
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) >= MinContrast;
}

int LinkPixelJudge::changedPixels(const QImage &shown, const QImage &hidden, const QRectF &area, QPointF centre,
                                  double radius)
{
    if (shown.isNull() || shown.size() != hidden.size())
        return 0;
    // The view's pixels are opaque; what a picture holds beyond that is
    // compared as drawn on nothing.
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = hidden.convertToFormat(QImage::Format_RGB32);
    const double ratio = shown.devicePixelRatio() > 0 ? shown.devicePixelRatio() : 1.0;
    const QRect inside = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & a.rect();
    const QPointF middle = centre * ratio;
    const double reach = radius * ratio;
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (reach > 0) {
                const double dx = x + 0.5 - middle.x(), dy = y + 0.5 - middle.y();
                if (dx * dx + dy * dy > reach * reach)
                    continue;
            }
            if (rowA[x] != rowB[x] && differVisibly(rowA[x], rowB[x]))
                ++changed;
        }
    }
    return changed;
}

namespace {

int neededPixels(const QImage &image)
{
    const double ratio = image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
    return int(std::ceil(LinkPixelJudge::MinChangedPixels * ratio * ratio));
}

} // namespace

bool LinkPixelJudge::seenNear(const QImage &shown, const QImage &hidden, QPointF point)
{
    const QRectF around(point.x() - Radius, point.y() - Radius, 2 * Radius, 2 * Radius);
    return changedPixels(shown, hidden, around, point, Radius) >= neededPixels(shown);
}

bool LinkPixelJudge::seenIn(const QImage &shown, const QImage &hidden, const QRectF &area)
{
    return changedPixels(shown, hidden, area) >= neededPixels(shown);
}
