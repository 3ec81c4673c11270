/*
 * Blends many one-pixel lines of one colour straight into the memory of a premultiplied image. The
 * colour is packed into one pixel up front; each line is then clipped, turned to run upwards along
 * its longer axis and stepped in integers. Clipping must come first, as blend() checks no bounds.
 */
#include "vault/graph/HairlineBatch.h"

#include <algorithm>
#include <cmath>

namespace HairlineBatch {

namespace {

// Liang–Barsky: the part of the line inside [0, w) × [0, h), if any.
bool clip(double &x0, double &y0, double &x1, double &y1, double w, double h)
{
    double t0 = 0, t1 = 1;
    const double dx = x1 - x0, dy = y1 - y0;
    const double p[4] = {-dx, dx, -dy, dy};
    // The far sides are pulled in slightly so that int() of a clipped end gives at most w - 1 or h
    // - 1.
    const double q[4] = {x0, w - 1e-6 - x0, y0, h - 1e-6 - y0};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        // With w = 100, a line from x = -50 to 150 enters at 50 / 200 = 0.25 and leaves at about
        // 0.75.
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The far end goes first, because both ends are computed from the old x0 and y0.
    x1 = x0 + t1 * dx;
    y1 = y0 + t1 * dy;
    x0 = x0 + t0 * dx;
    y0 = y0 + t0 * dy;
    return true;
}

} // namespace

void draw(QImage &image, const QList<QLineF> &lines, const QColor &colour, double widthPixels)
{
    Q_ASSERT(image.format() == QImage::Format_ARGB32_Premultiplied);
    const double alpha = colour.alphaF() * std::clamp(widthPixels, 0.0, 1.0);
    // Premultiplied source in 8.8 fixed point per channel.
    const quint32 a = quint32(std::lround(alpha * 255));
    if (a == 0 && alpha <= 0)
        return;
    // A faint line keeps at least alpha 1. No colour channel exceeds sa, so the sum in blend()
    // can't carry into the next channel.
    const quint32 sa = std::max<quint32>(a, 1);
    const quint32 sr = quint32(std::lround(colour.redF() * alpha * 255));
    const quint32 sg = quint32(std::lround(colour.greenF() * alpha * 255));
    const quint32 sb = quint32(std::lround(colour.blueF() * alpha * 255));
    const quint32 keep = 255 - sa;
    const quint32 source = (sa << 24) | (sr << 16) | (sg << 8) | sb;
    const int w = image.width(), h = image.height();
    uchar *bits = image.bits();
    const qsizetype stride = image.bytesPerLine();

    // Source over a premultiplied pixel: source + pixel × (255 − source alpha),
    // all four channels at once two by two.
    const auto blend = [&](int x, int y) {
        quint32 &px = reinterpret_cast<quint32 *>(bits + y * stride)[x];
        quint32 rb = (px & 0xff00ff) * keep;
        // Rounded division by 255: 200 × 127 = 25400, plus 99 and 128, shifted by 8 gives 100.
        rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
        quint32 ag = ((px >> 8) & 0xff00ff) * keep;
        ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
        px = source + (ag | rb);
    };

    for (const QLineF &line : lines) {
        double x0 = line.x1(), y0 = line.y1(), x1 = line.x2(), y1 = line.y2();
        if (!clip(x0, y0, x1, y1, w, h))
            continue;
        // One pixel per column (or row, for steep lines), each exactly once;
        // the minor coordinate in 16.16 fixed point at the pixel's centre.
        const bool steep = std::abs(y1 - y0) > std::abs(x1 - x0);
        // From here x means the row for steep lines; the call to blend() turns it back.
        if (steep) {
            std::swap(x0, y0);
            std::swap(x1, y1);
        }
        if (x1 < x0) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int first = int(x0), last = int(x1);
        const double slope = x1 > x0 ? (y1 - y0) / (x1 - x0) : 0;
        qint64 minor = std::llround((y0 + (first + 0.5 - x0) * slope) * 65536);
        const qint64 step = std::llround(slope * 65536);
        const int minorLimit = (steep ? w : h) - 1;
        for (int major = first; major <= last; ++major, minor += step) {
            // The first and last pixel centres can lie just past the clipped ends, so the minor
            // coordinate may slightly leave the image.
            const int other = std::clamp(int(minor >> 16), 0, minorLimit);
            if (steep)
                blend(other, major);
            else
                blend(major, other);
        }
    }
}

} // namespace HairlineBatch
