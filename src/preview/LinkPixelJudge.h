#pragma once

#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <optional>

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

    // The whole verdict, from pictures of a part of the view around the link
    // and a mask of where the link paints (`shapes`: the same size, not zero
    // inside the link's boxes as its page reports them). The link is seen
    // only when
    //  - hiding it changed nothing visibly outside its shapes (fewer than
    //    MinChangedPixels): a page that answers the hiding by showing or
    //    moving something else gets no frame counted;
    //  - near `pointer` (logical pixels of the pictures; anywhere without
    //    one) enough of its own pixels differ visibly both from what they
    //    cover and from what lies beside the link (besideColour). A link
    //    drawn in the colour around it, over words it hides, changes what is
    //    shown, yet nobody sees it.
    static bool seen(const QImage &shown, const QImage &hidden, const QImage &shapes,
                     std::optional<QPointF> pointer);
    // The second half of `seen`: whether enough pixels of the link's own
    // (inside `shapes`, near `pointer` when given) differ visibly between
    // `shown` and `hidden` and from `beside`. The pictures need not cover
    // the link whole: the link as the view showed it before the user pressed
    // it is judged only around the pointer, against what lies beside the
    // link as the whole judgement found it.
    static bool ownPixelsSeen(const QImage &shown, const QImage &hidden, const QImage &shapes, QRgb beside,
                              std::optional<QPointF> pointer);
    // The mask `seen` takes: `shapes` in logical pixels of a picture of
    // `size` device pixels at `ratio`.
    static QImage shapesMask(QSize size, double ratio, const QList<QRectF> &shapes);
    // The colour of what lies beside the link around `centre` (device
    // pixels): the most common colour among pixels hiding the link leaves
    // as they are, in the smallest square around `centre` that holds
    // MinBesidePixels of them (per square logical pixel). Where the link
    // leaves no pixel as it was, its own most common colour: a link that
    // fills everything shows only where it differs from itself.
    static QRgb besideColour(const QImage &shown, const QImage &hidden, QPoint centre);
    static constexpr int MinBesidePixels = 48;
    static constexpr int BesideStartRadius = 12;
    // A channel step up to which a pixel counts as left as it was.
    static constexpr int SameTolerance = 4;
};
