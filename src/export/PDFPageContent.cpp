#include "export/PDFPageContent.h"

#include <QHash>
#include <QImage>
#include <QPdfDocument>

#include <cmath>
#include <cstdlib>

namespace {

// Pixels per point: fine enough that a hairline or one small letter still
// leaves a mark, coarse enough that a slice 14,000 points tall stays cheap.
constexpr double renderScale = 0.5;
// Per-channel difference still taken for the page colour (anti-aliasing, the
// renderer's rounding).
constexpr int tolerance = 4;

bool isPageColour(QRgb pixel, QRgb background)
{
    // Both premultiplied: a half-covered pixel at the edge of the painted
    // area is the page colour at half strength.
    const int alpha = qAlpha(pixel);
    const auto near = [alpha](int value, int reference) {
        return std::abs(value - reference * alpha / 255) <= tolerance;
    };
    return near(qRed(pixel), qRed(background)) && near(qGreen(pixel), qGreen(background))
        && near(qBlue(pixel), qBlue(background));
}

// The colour most of the page's fully painted pixels have; black when no
// pixel is fully painted.
QRgb paintedColour(const QImage &image)
{
    QHash<QRgb, int> counts;
    QRgb most = qRgb(0, 0, 0);
    int mostCount = 0;
    for (int y = 0; y < image.height(); ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 255)
                continue;
            const int count = ++counts[row[x]];
            if (count > mostCount) {
                mostCount = count;
                most = row[x];
            }
        }
    }
    return most;
}

} // namespace

std::optional<double> printedContentBottom(QPdfDocument &document, int page)
{
    const QSizeF points = document.pagePointSize(page);
    const QSize pixels(std::max(1, int(std::ceil(points.width() * renderScale))),
                       std::max(1, int(std::ceil(points.height() * renderScale))));
    const QImage image = document.render(page, pixels).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return points.height(); // cannot tell: treat the whole page as content
    const QRgb pageColour = paintedColour(image);
    for (int y = image.height() - 1; y >= 0; --y) {
        const auto *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > tolerance && !isPageColour(row[x], pageColour))
                return std::min(points.height(), double(y + 1) / renderScale);
        }
    }
    return std::nullopt;
}
