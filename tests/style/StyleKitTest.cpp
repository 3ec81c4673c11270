/*
 * Pins down the look of the program's small controls: palette colours, font presets, the toolbar
 * button and the switch drawn for a check box. The colour and geometry rules are called as plain
 * functions, without a widget, and then a real button and a real check box are clicked. Later
 * tests compare with the palette's own getters, so a changed palette value fails in the first test
 * and not all over the file.
 */
#include "style/PaneToolbarButton.h"
#include "style/SEToggleStyle.h"
#include "style/StyleKit.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

TEST(StyleKitTest, PaletteEntriesAreTheirHexValues)
{
    EXPECT_EQ(StyleKit::styleBackground(), QColor(0x10, 0x14, 0x1a));
    EXPECT_EQ(StyleKit::styleSurfaceLow(), QColor(0x18, 0x1c, 0x22));
    EXPECT_EQ(StyleKit::styleAccent(), QColor(0xa9, 0xc7, 0xff));
    EXPECT_EQ(StyleKit::styleAccentSecondary(), QColor(0xff, 0xaa, 0xf7));
    EXPECT_EQ(StyleKit::styleIconBright(), QColor(0xe8, 0xe9, 0xf3));
    const QLinearGradient gradient = StyleKit::styleGradient(QRectF(0, 0, 10, 20));
    EXPECT_EQ(gradient.start(), QPointF(0, 0));
    EXPECT_EQ(gradient.finalStop(), QPointF(10, 20));
    EXPECT_EQ(gradient.stops().constFirst().second, StyleKit::styleAccent());
    EXPECT_EQ(gradient.stops().constLast().second, StyleKit::styleAccentSecondary());
}

// Sizes and weights have to hold on machines without the font too, so only the family check
// depends on what is installed.
TEST(StyleKitTest, FontPresetsUseSpaceGroteskOnlyWhenInstalled)
{
    const bool installed = QFontDatabase::families().contains(QStringLiteral("Space Grotesk"));
    EXPECT_EQ(StyleKit::isSpaceGroteskAvailable(), installed);
    // The tuples hold references and copy no font, so what the getters return must outlive this
    // array.
    const std::tuple<const QFont &, qreal, QFont::Weight> presets[] = {
        {StyleKit::styleFontLarge(), 16, QFont::Normal},      {StyleKit::styleFontBody(), 14, QFont::Normal},
        {StyleKit::styleFontSmall(), 12, QFont::Normal},      {StyleKit::styleFontBodyMedium(), 14, QFont::Medium},
        {StyleKit::styleFontCaption(), 11, QFont::Medium},
    };
    for (const auto &[font, size, weight] : presets) {
        EXPECT_EQ(font.pointSizeF(), size);
        EXPECT_EQ(font.weight(), weight);
        if (installed)
            EXPECT_EQ(font.family(), QStringLiteral("Space Grotesk"));
    }
}

TEST(PaneToolbarButtonTest, ColourStates)
{
    const QColor active(Qt::green);
    const QColor inactive(Qt::gray);
    struct Case
    {
        bool isActive, isHovered, isPressed;
        QColor icon;
        int backgroundAlpha; // of 255
    };
    // Active wins over hover and press. Hover brightens the icon of an inactive button, and a
    // press alone gives it a faint background: alpha 26 of 255, about 10 %, against 38, about 15
    // %, when active.
    const Case cases[] = {
        {true, false, false, active, 38},   {true, true, false, active, 38},   {true, false, true, active, 38},
        {false, true, false, StyleKit::styleIconBright(), 0}, {false, false, false, inactive, 0},
        {false, false, true, inactive, 26},
    };
    for (const Case &row : cases) {
        EXPECT_EQ(PaneToolbarButton::iconColor(row.isActive, row.isHovered, active, inactive), row.icon);
        const QColor background = PaneToolbarButtonStyle{row.isActive}.backgroundColor(row.isPressed);
        EXPECT_EQ(background.alpha(), row.backgroundAlpha) << row.isActive << row.isPressed;
    }
    // rgb() leaves the alpha out, so this compares only the hue with the accent.
    EXPECT_EQ(PaneToolbarButtonStyle{true}.backgroundColor(false).rgb(), StyleKit::styleAccent().rgb());

    int clicks = 0;
    // The callback counts through a reference, so `clicks` is declared before the button and
    // outlives it.
    PaneToolbarButton button(QStringLiteral("sidebar.left"), false, active, inactive, QStringLiteral("Outline"),
                             [&] { ++clicks; });
    EXPECT_EQ(button.size(), QSize(26, 22));
    EXPECT_EQ(button.toolTip(), QStringLiteral("Outline"));
    // A click in the corner, well away from the middle, must count as well.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(1, 1));
    EXPECT_EQ(clicks, 1);
    button.setActive(true);
    EXPECT_EQ(button.currentIconColor(), active);
}

TEST(SEToggleStyleTest, SwitchGeometryAndClick)
{
    EXPECT_EQ(SEToggleStyle::knobLeft(0), 2);
    EXPECT_EQ(SEToggleStyle::knobLeft(1), 18);
    EXPECT_EQ(SEToggleStyle::trackColor(true), StyleKit::styleAccentSecondary());
    EXPECT_EQ(SEToggleStyle::trackColor(false), QColor(0x2a, 0x2d, 0x42));

    // setStyle() takes no ownership. The style is declared before the box so that it is destroyed
    // after it.
    SEToggleStyle style;
    QCheckBox box(QStringLiteral("Line numbers"));
    box.setStyle(&style);
    // The box has a label, yet the hint is the bare switch: the text takes no room.
    EXPECT_EQ(box.sizeHint(), QSize(36, 20));
    // The box needs its size before the click, as the point (30, 10) has to lie inside it.
    box.resize(box.sizeHint());
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(30, 10));
    EXPECT_TRUE(box.isChecked());
}
