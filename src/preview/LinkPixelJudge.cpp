/*
 * Compares a picture of the view with one taken while the link is hidden, pixel by pixel, and
 * reduces the difference to a yes or no. The simple path, changedPixels with seenNear and seenIn,
 * counts visible changes in an area; the fuller one, seen, also uses a mask of the link's shapes
 * and the colour beside it. Both rest on differVisibly and on a pixel count that grows with the
 * square of the device pixel ratio. Pictures are converted to 32-bit pixels before their rows are
 * read as QRgb. Apart from a constant table, nothing is kept between calls.
 */
#include "preview/LinkPixelJudge.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

// The relative luminance of an sRGB channel value, by table.
double linearChannel(int value)
{
    // Filled once, on the first call, so that the power function is not evaluated for each channel
    // of each pixel compared.
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[size_t(i)] = c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    // The clamp keeps the index inside the 256 entries whatever value is passed.
    return table[size_t(std::clamp(value, 0, 255))];
}

double luminance(QRgb colour)
{
    // The weights add up to 1, so black gives 0 and white gives 1.
    return 0.2126 * linearChannel(qRed(colour)) + 0.7152 * linearChannel(qGreen(colour))
        + 0.0722 * linearChannel(qBlue(colour));
}

} // namespace

bool LinkPixelJudge::differVisibly(QRgb a, QRgb b)
{
    // The largest step of the three channels, not their sum: three steps of 50 count as 50.
    const int step = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                               std::abs(qBlue(a) - qBlue(b))});
    if (step >= MinChannelStep)
        return true;
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the divisor above zero for black. On black, grey 78 just passes at about
    // 2.52, while grey 77 falls short at about 2.48.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05) >= MinContrast;
}

int LinkPixelJudge::changedPixels(const QImage &shown, const QImage &hidden, const QRectF &area, QPointF centre,
                                  double radius)
{
    // A null `hidden` is turned away here too, since its size differs from that of a picture that
    // is not null.
    if (shown.isNull() || shown.size() != hidden.size())
        return 0;
    // The view's pixels are opaque; what a picture holds beyond that is
    // compared as drawn on nothing.
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = hidden.convertToFormat(QImage::Format_RGB32);
    const double ratio = shown.devicePixelRatio() > 0 ? shown.devicePixelRatio() : 1.0;
    // Logical pixels become device pixels, rounded outwards so that partly covered pixels count.
    // The intersection keeps the row and column indexes below within both pictures; an area wholly
    // outside leaves the loops nothing to do.
    const QRect inside = QRectF(area.topLeft() * ratio, area.size() * ratio).toAlignedRect() & a.rect();
    const QPointF middle = centre * ratio;
    const double reach = radius * ratio;
    int changed = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (reach > 0) {
                // Measured from the pixel's centre, hence the half; comparing squares spares a
                // root.
                const double dx = x + 0.5 - middle.x(), dy = y + 0.5 - middle.y();
                if (dx * dx + dy * dy > reach * reach)
                    continue;
            }
            // Equal pixels could never differ visibly, so the cheap comparison only saves the
            // luminance work.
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
    // The ratio applies to both axes, so it is squared: 6 pixels at ratio 1, 14 at 1.5 (13.5
    // rounded up), 24 at 2.
    return int(std::ceil(LinkPixelJudge::MinChangedPixels * ratio * ratio));
}

} // namespace

bool LinkPixelJudge::seenNear(const QImage &shown, const QImage &hidden, QPointF point)
{
    // This square only bounds the scan; the radius passed along cuts it down to a circle.
    const QRectF around(point.x() - Radius, point.y() - Radius, 2 * Radius, 2 * Radius);
    return changedPixels(shown, hidden, around, point, Radius) >= neededPixels(shown);
}

bool LinkPixelJudge::seenIn(const QImage &shown, const QImage &hidden, const QRectF &area)
{
    return changedPixels(shown, hidden, area) >= neededPixels(shown);
}

namespace {

// Much stricter than the opposite of differVisibly: a pixel may have changed too little to be
// visible and still not count as left alone.
bool leftAsItWas(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))})
        <= LinkPixelJudge::SameTolerance;
}

double ratioOf(const QImage &image)
{
    return image.devicePixelRatio() > 0 ? image.devicePixelRatio() : 1.0;
}

// The most common colour (by bins of eight levels a channel) of the pixels
// of `image` in `area` that `take` accepts, as the mean of its bin; the
// number of pixels taken.
std::pair<QRgb, int> commonColour(const QImage &image, const QRect &area, const std::function<bool(int, int)> &take)
{
    struct Bin
    {
        int count = 0;
        qint64 red = 0, green = 0, blue = 0;
    };
    // Five bits a channel make 32768 bins.
    std::vector<Bin> bins(size_t(1) << 15);
    int taken = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (!take(x, y))
                continue;
            const QRgb pixel = row[x];
            // The top five bits of each channel form the index: (200, 100, 50) gives 25, 12 and 6,
            // so bin 25 * 1024 + 12 * 32 + 6 = 25990.
            Bin &bin = bins[size_t((qRed(pixel) >> 3) << 10 | (qGreen(pixel) >> 3) << 5 | qBlue(pixel) >> 3)];
            ++bin.count;
            bin.red += qRed(pixel);
            bin.green += qGreen(pixel);
            bin.blue += qBlue(pixel);
            ++taken;
        }
    }
    const Bin *best = nullptr;
    for (const Bin &bin : bins) {
        // On a tie the bin with the lower index stays.
        if (bin.count > 0 && (!best || bin.count > best->count))
            best = &bin;
    }
    // White stands in when nothing was accepted; the zero tells the caller so.
    if (!best)
        return {qRgb(255, 255, 255), 0};
    return {qRgb(int(best->red / best->count), int(best->green / best->count), int(best->blue / best->count)), taken};
}

// The two pictures of the view and the link's mask, in the formats the
// judges read, with what they need of the pictures' scale.
struct Pictures
{
    QImage shown;
    QImage hidden;
    QImage mask;
    int needed = 0;
    double ratio = 1;

    // Where the judges look from: the pointer, else the picture's middle.
    QPointF middle(std::optional<QPointF> pointer) const
    {
        // The result is in device pixels: the pointer comes in logical ones and is scaled, while
        // the picture's width and height already count device pixels.
        return pointer ? *pointer * ratio : QPointF(shown.width() / 2.0, shown.height() / 2.0);
    }
};

std::optional<Pictures> picturesOf(const QImage &shown, const QImage &hidden, const QImage &shapes)
{
    if (shown.isNull() || shown.size() != hidden.size() || shown.size() != shapes.size())
        return std::nullopt;
    // The values follow the order of the struct's members. The mask becomes one byte a pixel, so
    // its rows can be indexed by x directly.
    return Pictures{shown.convertToFormat(QImage::Format_RGB32), hidden.convertToFormat(QImage::Format_RGB32),
                    shapes.convertToFormat(QImage::Format_Grayscale8), neededPixels(shown), ratioOf(shown)};
}

// Whether enough pixels inside the link's shapes (near the pointer, when
// there is one) differ both from the link hidden and from the colour beside
// it.
bool ownPixels(const Pictures &pictures, QRgb beside, std::optional<QPointF> pointer)
{
    const QImage &a = pictures.shown;
    const QImage &b = pictures.hidden;
    const QPointF middle = pictures.middle(pointer);
    const double reach = LinkPixelJudge::Radius * pictures.ratio;
    int own = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        const uchar *inside = pictures.mask.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (pointer) {
                const double dx = x + 0.5 - middle.x(), dy = y + 0.5 - middle.y();
                if (dx * dx + dy * dy > reach * reach)
                    continue;
            }
            // Both tests are needed: the first drops pixels that look the same without the link,
            // the second drops those that blend into the surroundings.
            if (inside[x] && LinkPixelJudge::differVisibly(rowA[x], rowB[x])
                && LinkPixelJudge::differVisibly(rowA[x], beside))
                ++own;
        }
    }
    return own >= pictures.needed;
}

} // namespace

QRgb LinkPixelJudge::besideColour(const QImage &shown, const QImage &hidden, QPoint centre)
{
    if (shown.isNull() || shown.size() != hidden.size())
        return qRgb(255, 255, 255);
    const QImage a = shown.convertToFormat(QImage::Format_RGB32);
    const QImage b = hidden.convertToFormat(QImage::Format_RGB32);
    const double ratio = ratioOf(shown);
    const int wanted = int(std::ceil(MinBesidePixels * ratio * ratio));
    // Accepts the pixels that hiding the link left alone, which therefore show the surroundings
    // rather than the link.
    const auto unchanged = [&](int x, int y) {
        return leftAsItWas(reinterpret_cast<const QRgb *>(a.constScanLine(y))[x],
                           reinterpret_cast<const QRgb *>(b.constScanLine(y))[x]);
    };
    // Starting at 1 or more matters, as doubling zero would never widen the square. At ratio 1 the
    // reach goes 12, 24, 48 and so on, the first square being 25 pixels wide.
    for (int reach = std::max(1, int(BesideStartRadius * ratio));; reach *= 2) {
        const QRect square = QRect(centre - QPoint(reach, reach), centre + QPoint(reach, reach)) & a.rect();
        const auto [colour, taken] = commonColour(a, square, unchanged);
        if (taken >= wanted)
            return colour;
        // The square can grow no further. The second condition ends the loop even when `centre`
        // lies outside the picture and the square never equals it.
        if (square == a.rect() || reach > a.width() + a.height()) {
            if (taken > 0)
                return colour;
            return commonColour(a, a.rect(), [](int, int) { return true; }).first;
        }
    }
}

QImage LinkPixelJudge::shapesMask(QSize size, double ratio, const QList<QRectF> &shapes)
{
    // The mask keeps a ratio of 1, so the painter works in device pixels and each shape is scaled
    // by hand, rounded outwards.
    QImage mask(size, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised memory, and stray values would count as link.
    mask.fill(0);
    QPainter painter(&mask);
    for (const QRectF &shape : shapes)
        painter.fillRect(QRectF(shape.topLeft() * ratio, shape.size() * ratio).toAlignedRect(), QColor(Qt::white));
    return mask;
}

bool LinkPixelJudge::seen(const QImage &shown, const QImage &hidden, const QImage &shapes,
                          std::optional<QPointF> pointer)
{
    const std::optional<Pictures> pictures = picturesOf(shown, hidden, shapes);
    if (!pictures)
        return false;
    const QImage &a = pictures->shown;
    const QImage &b = pictures->hidden;

    // Counted over the whole picture, even when a pointer is given, so that a change far from the
    // pointer still refuses the link.
    int outside = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        const uchar *inside = pictures->mask.constScanLine(y);
        for (int x = 0; x < a.width(); ++x) {
            if (!inside[x] && rowA[x] != rowB[x] && differVisibly(rowA[x], rowB[x]))
                ++outside;
        }
    }
    if (outside >= pictures->needed)
        return false;
    // The surroundings are sampled around the same point that ownPixels measures from, rounded to
    // a whole device pixel.
    return ownPixels(*pictures, besideColour(a, b, pictures->middle(pointer).toPoint()), pointer);
}

bool LinkPixelJudge::ownPixelsSeen(const QImage &shown, const QImage &hidden, const QImage &shapes, QRgb beside,
                                   std::optional<QPointF> pointer)
{
    // Changes outside the shapes are not looked at here, and `beside` is taken as given, so a
    // caller can judge an earlier picture against the colour that lay there then.
    const std::optional<Pictures> pictures = picturesOf(shown, hidden, shapes);
    return pictures && ownPixels(*pictures, beside, pointer);
}
