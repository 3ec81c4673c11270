#pragma once

#include <QImage>
#include <QPointF>
#include <QRectF>

// Whether the user can see a link, judged from two pictures of the same part
// of the view: as it is shown, and with the link hidden. The link is seen
// where hiding it changes enough pixels by a visible amount: at least
// MinChangedPixels pixels (per square logical pixel of the pictures' device
// pixel ratio) whose colours with and without the link stand MinContrast
// apart (the contrast ratio of their luminances), or differ by
// MinChannelStep in one channel (colours of one lightness but another hue).
// Faint ink, a tint over the page, a speck or a few scattered dots fall short;
// the text, picture or drawing of an ordinary link clears it many times over.
class LinkPixelJudge
{
public:
    // A tint of a fifth of white over the darkest text changes it by a ratio
    // of at most 2; text a reader can make out stands at least 2.5 apart.
    static constexpr double MinContrast = 2.5;
    static constexpr int MinChannelStep = 128;
    static constexpr int MinChangedPixels = 6;
    // How close to the pointer, in logical pixels, the change must be.
    static constexpr double Radius = 10;

    // Whether hiding the link changed what is shown within Radius of `point`.
    // `point` is in the pictures' logical pixels; the pictures are the same
    // size.
    static bool seenNear(const QImage &shown, const QImage &hidden, QPointF point);
    // Whether it changed what is shown anywhere in `area` (logical pixels):
    // the link's box, for a link the user acts on with the keyboard.
    static bool seenIn(const QImage &shown, const QImage &hidden, const QRectF &area);

    // The pixels within `area` (and within `radius` of `centre` when radius
    // > 0) that changed visibly. In device pixels of the pictures.
    static int changedPixels(const QImage &shown, const QImage &hidden, const QRectF &area, QPointF centre = {},
                             double radius = 0);
    // Whether the two colours differ visibly.
    static bool differVisibly(QRgb a, QRgb b);
};
