/*
 * Checks the toolbar's rules at the level of single functions and one button, with no toolbar
 * around them. The colour test drives a real ToolbarButton through synthetic enter and leave
 * events. The other two call free functions that turn plain flags into a yes or no, or into a list
 * of button descriptions. Each table row holds input and expected output together, so a new state
 * means a new row.
 */
#include "chrome/ToolbarButtons.h"
#include "chrome/ToolbarRules.h"

#include <QApplication>
#include <QEnterEvent>

#include <gtest/gtest.h>

using namespace ToolbarRules;

TEST(ToolbarRulesTest, IconColourRule)
{
    ToolbarButton button(QStringLiteral("folder"), QStringLiteral("Vault"), {});
    button.show();
    // The events are sent straight to the button, so the result does not depend on where the real
    // pointer is.
    const auto hover = [&](bool inside) {
        if (inside) {
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), button.mapToGlobal(QPointF(2, 2)));
            QApplication::sendEvent(&button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(&button, &leave);
        }
    };
    const struct
    {
        bool active, hovered;
        const char *expected;
    } cases[] = {
        {true, false, "#a9c7ff"},
        {true, true, "#a9c7ff"}, // hover never dims an active button
        {false, true, "#e8e9f3"},
        {false, false, "#8a8da8"},
    };
    // One button runs through all the rows, so each row sets both the active flag and the hover
    // state; nothing may carry over from the row before.
    for (const auto &c : cases) {
        button.setActive(c.active);
        hover(c.hovered);
        EXPECT_EQ(button.currentIconColor().name(), QString::fromLatin1(c.expected));
    }
}

TEST(ToolbarRulesTest, FolderAccessButtonOnlyForASavedDocumentWithoutAccess)
{
    EXPECT_TRUE(showsFolderAccessButton(true, false));
    EXPECT_FALSE(showsFolderAccessButton(true, true));
    EXPECT_FALSE(showsFolderAccessButton(false, false));
    EXPECT_FALSE(showsFolderAccessButton(false, true));
}

TEST(ToolbarRulesTest, EditorControlsFollowTheirSettings)
{
    const struct
    {
        // The third flag is inverted: true means highlighting is off. Row two sets it and expects
        // an inactive highlighter whose help offers "Enable".
        EditorControlsState state;
        QStringList symbols;
        QList<bool> active;
        QStringList help;
        // What a menu entry names, and whether it is checked.
        QStringList features;
        // Not the same as the active list. In row one the sync-mode button is never drawn active
        // (false), yet its menu entry is checked (true) because line-based sync is on.
        QList<bool> on;
    } cases[] = {
        {{true, true, false},
         {"arrow.up.arrow.down", "text.line.first.and.arrowtriangle.forward", "highlighter"},
         {true, false, true},
         {"Disable scroll sync", "Line-based sync (accurate)", "Disable syntax highlighting (Ctrl+Shift+H)"},
         {"Scroll sync", "Line-based sync (accurate)", "Syntax highlighting (Ctrl+Shift+H)"},
         {true, true, true}},
        {{true, false, true},
         {"arrow.up.arrow.down", "percent", "highlighter"},
         {true, false, false},
         {"Disable scroll sync", "Percentage sync (smooth)", "Enable syntax highlighting (Ctrl+Shift+H)"},
         {"Scroll sync", "Line-based sync (accurate)", "Syntax highlighting (Ctrl+Shift+H)"},
         {true, false, false}},
        // Scroll sync off: the sync-mode button is gone.
        {{false, true, false},
         {"arrow.up.arrow.down", "highlighter"},
         {false, true},
         {"Enable scroll sync", "Disable syntax highlighting (Ctrl+Shift+H)"},
         {"Scroll sync", "Syntax highlighting (Ctrl+Shift+H)"},
         {false, true}},
    };
    for (const auto &c : cases) {
        const auto buttons = editorControlButtons(c.state);
        QStringList symbols, help, features;
        QList<bool> active, on;
        for (const auto &button : buttons) {
            symbols << button.symbol;
            active << button.isActive;
            help << button.help;
            features << button.featureName;
            on << button.featureOn;
        }
        EXPECT_EQ(symbols, c.symbols);
        EXPECT_EQ(active, c.active);
        EXPECT_EQ(help, c.help);
        EXPECT_EQ(features, c.features);
        EXPECT_EQ(on, c.on);
        EXPECT_EQ(buttons.first().anchorId, QStringLiteral("toolbar.scrollSync"));
        EXPECT_EQ(buttons.last().anchorId, QStringLiteral("toolbar.highlight"));
        // With scroll sync off there are two buttons, so index 1 would be the highlighter. Only in
        // the list of three is it the sync-mode button, which carries no anchor.
        if (buttons.size() == 3) {
            EXPECT_TRUE(buttons[1].anchorId.isEmpty());
        }
    }
}
