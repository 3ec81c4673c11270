// Whether hiding a link changes what the user sees: pictures of a spot of
// the view with the link and without it, and the judge's verdict.
#include "preview/LinkPixelJudge.h"

#include <QColor>
#include <QImage>
#include <QPainter>

#include <functional>

#include <gtest/gtest.h>

namespace {

const QColor Dark(0x10, 0x14, 0x1a);
const QColor Light(Qt::white);

// Each picture is 60 by 60, which puts its middle at (30, 30), the point both tables of cases ask
// about. Without a draw function the picture is the plain ground, which serves as the view with
// the link hidden.
QImage filled(const QColor &ground, const std::function<void(QPainter &)> &draw = {})
{
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(ground);
    if (draw) {
        // The painter lives only inside this block, so it has let go of the image before the image
        // is returned.
        QPainter painter(&image);
        draw(painter);
    }
    return image;
}

// Strokes of a letter some 12 pixels high, two pixels wide, about the middle.
void letter(QPainter &painter, const QColor &colour)
{
    // The strokes span 24 to 35 both ways: two uprights of 24 pixels each and a bar of 16 between
    // them, with no pixel painted twice. A letter that appears or goes therefore changes 64 pixels
    // around (30, 30).
    painter.fillRect(24, 24, 2, 12, colour);
    painter.fillRect(34, 24, 2, 12, colour);
    painter.fillRect(26, 24, 8, 2, colour);
}

QColor blended(const QColor &over, double alpha, const QColor &under)
{
    // Adding 0.5 before the cut to int rounds to the nearest level. White at 0.21 over a level of
    // 35 gives 53.55 + 27.65 = 81.2, so 81; black at 0.21 over white gives 201.
    auto mix = [&](int a, int b) { return int(a * alpha + b * (1 - alpha) + 0.5); };
    return QColor(mix(over.red(), under.red()), mix(over.green(), under.green()), mix(over.blue(), under.blue()));
}

struct Case
{
    const char *name;
    QImage shown;
    QImage hidden;
    bool seenAtMiddle;
};

} // namespace

TEST(LinkPixelJudgeTest, ALinkIsSeenWhereHidingItChangesEnoughPixelsVisibly)
{
    const QColor text(0xe3, 0xe2, 0xe6);
    // The cases that must not count fail in different ways: a change too faint however wide, such
    // as 17 levels over all the pixels; one too small, such as the speck of 4 pixels; or one too
    // far off. The block in the corner has 72 pixels, more than a letter's 64, so only its
    // distance from the middle can rule it out. The last case pairs pictures of unequal size,
    // which must give false.
    const QList<Case> cases = {
        {"nothing changes", filled(Dark), filled(Dark), false},
        {"a link's letter in the link colour", filled(Dark, [](QPainter &p) { letter(p, QColor(0xa9, 0xc7, 0xff)); }),
         filled(Dark), true},
        {"dark text on white", filled(Light, [](QPainter &p) { letter(p, QColor(0x00, 0x66, 0xcc)); }), filled(Light),
         true},
        {"a button's fill", filled(Light, [](QPainter &p) { p.fillRect(10, 20, 40, 20, QColor(0x33, 0x66, 0xcc)); }),
         filled(Light), true},
        {"red on green of one lightness",
         filled(QColor(0, 140, 0), [](QPainter &p) { p.fillRect(20, 20, 20, 20, QColor(230, 40, 40)); }),
         filled(QColor(0, 140, 0)), true},
        {"glyphs just past a step of 16", filled(Dark, [](QPainter &p) { p.fillRect(0, 0, 60, 60, QColor(0x21, 0x25, 0x2b)); }),
         filled(Dark), false},
        {"a fifth of white over the page",
         filled(Dark, [](QPainter &p) { p.fillRect(0, 0, 60, 60, blended(Light, 0.21, Dark)); }), filled(Dark), false},
        {"a fifth of white over the darkest text",
         filled(Light, [](QPainter &p) { letter(p, blended(Light, 0.21, QColor(35, 35, 35))); }),
         filled(Light, [](QPainter &p) { letter(p, QColor(35, 35, 35)); }), false},
        {"a fifth of black over white", filled(Light, [](QPainter &p) { p.fillRect(0, 0, 60, 60, blended(Qt::black, 0.21, Light)); }),
         filled(Light), false},
        {"the words' own colour dimmed a little",
         filled(Dark, [&](QPainter &p) { letter(p, blended(text, 0.8, Dark)); }),
         filled(Dark, [&](QPainter &p) { letter(p, text); }), false},
        {"faint dots", filled(Light, [](QPainter &p) {
             // Fifteen steps each way make 225 dots, more pixels than a letter has, but each only
             // falls from 255 to 217.
             for (int y = 0; y < 60; y += 4)
                 for (int x = 0; x < 60; x += 4)
                     p.fillRect(x, y, 1, 1, blended(Qt::black, 0.15, Light));
         }),
         filled(Light), false},
        {"sparse dark dots", filled(Light, [](QPainter &p) {
             // The opposite of the faint dots: full black on white, but only 5 by 5 dots over the
             // whole picture.
             for (int y = 0; y < 60; y += 12)
                 for (int x = 0; x < 60; x += 12)
                     p.fillRect(x, y, 1, 1, Qt::black);
         }),
         filled(Light), false},
        {"a speck", filled(Light, [](QPainter &p) { p.fillRect(30, 30, 2, 2, Qt::black); }), filled(Light), false},
        {"a letter beyond the pointer's reach",
         filled(Light, [](QPainter &p) { p.fillRect(0, 0, 6, 12, Qt::black); }), filled(Light), false},
        {"pictures of two sizes", filled(Light, [](QPainter &p) { letter(p, Qt::black); }), QImage(30, 30, QImage::Format_RGB32),
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinkPixelJudge::seenNear(c.shown, c.hidden, QPointF(30, 30)), c.seenAtMiddle);
    }
}

TEST(LinkPixelJudgeTest, ABoxCountsAnyChangeInsideIt)
{
    // Enter on a focused link looks at the whole of its box.
    const QImage shown = filled(Light, [](QPainter &p) { p.fillRect(0, 0, 6, 12, Qt::black); });
    const QImage hidden = filled(Light);
    // The black patch ends at (5, 11), far from the pointer, so the same change that the whole box
    // reports below is not seen here.
    EXPECT_FALSE(LinkPixelJudge::seenNear(shown, hidden, QPointF(40, 40)));
    EXPECT_TRUE(LinkPixelJudge::seenIn(shown, hidden, QRectF(0, 0, 60, 60)));
    // This box starts at (20, 20) and leaves the patch out: a change outside the box must not
    // count.
    EXPECT_FALSE(LinkPixelJudge::seenIn(shown, hidden, QRectF(20, 20, 40, 40)));
    // All 3600 pixels change here, but only from 255 to 238, so a large area does not make up for
    // a faint change.
    EXPECT_FALSE(LinkPixelJudge::seenIn(filled(Light, [](QPainter &p) { p.fillRect(0, 0, 60, 60, QColor(0xee, 0xee, 0xee)); }),
                                        hidden, QRectF(0, 0, 60, 60)));
}

TEST(LinkPixelJudgeTest, PicturesOfADenseScreenNeedAsMuchOfTheSameArea)
{
    // At two device pixels per logical one, a letter covers four times the
    // pixels, and so must a change.
    QImage shown = filled(Light, [](QPainter &p) { p.fillRect(29, 29, 3, 3, Qt::black); });
    QImage hidden = filled(Light);
    // Nine black pixels are enough at one device pixel per logical one.
    EXPECT_TRUE(LinkPixelJudge::seenNear(shown, hidden, QPointF(30, 30)));
    shown.setDevicePixelRatio(2);
    hidden.setDevicePixelRatio(2);
    // The pointer is given in logical pixels, so (15, 15) is the same spot as device pixel (30,
    // 30) before. The nine device pixels now cover only 2.25 logical ones, which is too little.
    EXPECT_FALSE(LinkPixelJudge::seenNear(shown, hidden, QPointF(15, 15)));
    shown = filled(Light, [](QPainter &p) { p.fillRect(26, 26, 8, 8, Qt::black); });
    // The newly drawn picture starts again at a ratio of 1, while the hidden one still has its 2.
    // The 64 device pixels of this square make 16 logical ones.
    shown.setDevicePixelRatio(2);
    EXPECT_TRUE(LinkPixelJudge::seenNear(shown, hidden, QPointF(15, 15)));
}

namespace {

struct Look
{
    const char *name;
    QImage shown;
    QImage hidden;
    // Where the link paints, as its page reports it.
    QList<QRectF> shapes;
    // The verdict expected with the pointer at (30, 30).
    bool seen;
};

// Words below: a few letters in dark ink, spread over the picture.
void words(QPainter &painter)
{
    // The loop variable only counts five letters; the shift of 12 per round places them, and it
    // adds up. The painter is left 60 pixels to the right, so a caller that draws more must reset
    // the transform first.
    for (int x = 4; x < 56; x += 12)
        letter(painter, Qt::black), painter.translate(12, 0);
}

} // namespace

TEST(LinkPixelJudgeTest, ALinkIsSeenOnlyInItsOwnPixelsStandingOutFromWhatLiesBesideIt)
{
    const QImage page = filled(Light);
    // Letters start at x = 24 in their own coordinates, so moving back by 24 sets the five at 0,
    // 12, 24, 36 and 48, across the full width.
    const QImage withWords = filled(Light, [](QPainter &p) { p.translate(-24, 0); words(p); });
    const QColor near(0xee, 0xee, 0xee);
    const QList<QRectF> everywhere = {QRectF(0, 0, 60, 60)};
    const QList<QRectF> letterBox = {QRectF(20, 20, 20, 20)};
    // Pairs of cases mark the limits. One flat colour that leaves a border of 2 pixels is seen,
    // but a flat grey over the whole view is not, as nothing beside it is left to stand out from;
    // black and white bands over the whole view are seen by their own contrast. In the last two
    // cases the letter itself is plain enough, but pixels also change outside the reported shapes,
    // and that must turn the verdict to false.
    const QList<Look> looks = {
        {"a link's letter in the link colour", filled(Light, [](QPainter &p) { letter(p, QColor(0x00, 0x66, 0xcc)); }),
         page, letterBox, true},
        {"a button", filled(Light, [](QPainter &p) { p.fillRect(10, 20, 40, 20, QColor(0x33, 0x66, 0xcc)); }), page,
         {QRectF(8, 18, 44, 24)}, true},
        {"a picture of one colour, its edge far from the pointer",
         filled(Light, [](QPainter &p) { p.fillRect(2, 2, 56, 56, QColor(0x33, 0x66, 0xcc)); }), page,
         {QRectF(2, 2, 56, 56)}, true},
        {"a picture filling the view, with lines of its own",
         filled(Light, [](QPainter &p) { for (int y = 0; y < 60; y += 8) p.fillRect(0, y, 60, 4, Qt::black); }), page,
         everywhere, true},
        {"the page's colour over the words it hides", page, withWords, everywhere, false},
        {"a tint a few levels off the page, all over", filled(near), withWords, everywhere, false},
        {"a tint's glyph over the words under the pointer",
         filled(Light, [&](QPainter &p) { p.translate(-24, 0); words(p); p.resetTransform(); p.fillRect(15, 15, 30, 30, near); }),
         withWords, {QRectF(15, 15, 30, 30)}, false},
        {"a grey cover over nothing", filled(QColor(0x80, 0x80, 0x80)), page, everywhere, false},
        {"a letter, and the page showing a layer beside it",
         filled(Light, [](QPainter &p) { letter(p, Qt::black); }),
         filled(Light, [](QPainter &p) { p.fillRect(0, 0, 60, 12, Qt::black); }), letterBox, false},
        {"a letter, painting past what its page reports",
         filled(Light, [](QPainter &p) { letter(p, Qt::black); }), page, {QRectF(24, 24, 2, 2)}, false},
    };
    for (const Look &look : looks) {
        SCOPED_TRACE(look.name);
        // The mask is built for the size of the shown picture, from the shapes the link reports.
        const QImage mask = LinkPixelJudge::shapesMask(look.shown.size(), 1, look.shapes);
        EXPECT_EQ(LinkPixelJudge::seen(look.shown, look.hidden, mask, QPointF(30, 30)), look.seen);
    }
}

TEST(LinkPixelJudgeTest, WithoutAPointerTheWholeLinkCounts)
{
    // Enter on a focused link: its pixels anywhere.
    const QImage shown = filled(Light, [](QPainter &p) { p.fillRect(0, 0, 6, 12, Qt::black); });
    const QImage hidden = filled(Light);
    const QImage mask = LinkPixelJudge::shapesMask(shown.size(), 1, {QRectF(0, 0, 8, 14)});
    EXPECT_FALSE(LinkPixelJudge::seen(shown, hidden, mask, QPointF(40, 40)));
    // With no pointer there is no limit of distance, so the patch in the corner that was just out
    // of reach now counts.
    EXPECT_TRUE(LinkPixelJudge::seen(shown, hidden, mask, std::nullopt));
}

TEST(LinkPixelJudgeTest, WhatLiesBesideIsTheCommonestColourLeftAsItWas)
{
    // Words beside the link, on a tinted box: the box's colour, not the ink.
    const QColor box(0xff, 0xf3, 0xc4);
    // The blue square stands only in the shown picture, so its 64 pixels are changed ones. The
    // letter and the box are the same in both, and the box has far more pixels than the letter's
    // 64.
    const QImage shown = filled(box, [](QPainter &p) { p.fillRect(26, 26, 8, 8, Qt::blue); letter(p, Qt::black); });
    const QImage hidden = filled(box, [](QPainter &p) { letter(p, Qt::black); });
    EXPECT_EQ(QColor(LinkPixelJudge::besideColour(shown, hidden, QPoint(30, 30))), box);
    // Nothing left as it was: the link's own commonest colour.
    const QImage cover = filled(QColor(0x80, 0x80, 0x80), [](QPainter &p) { p.fillRect(0, 0, 10, 10, Qt::black); });
    // Grey and black both differ from the white below, so no pixel is unchanged; grey holds 3500
    // of the 3600 pixels.
    EXPECT_EQ(QColor(LinkPixelJudge::besideColour(cover, filled(Light), QPoint(30, 30))), QColor(0x80, 0x80, 0x80));
}
