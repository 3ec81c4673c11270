#include "chrome/ToolbarRules.h"

#include <gtest/gtest.h>

using namespace ToolbarRules;

TEST(ToolbarRulesTest, IconColourRule)
{
    EXPECT_EQ(iconColor(true, false).name(), QStringLiteral("#a9c7ff"));
    EXPECT_EQ(iconColor(true, true).name(), QStringLiteral("#a9c7ff")); // hover never dims an active button
    EXPECT_EQ(iconColor(false, true).name(), QStringLiteral("#e8e9f3"));
    EXPECT_EQ(iconColor(false, false).name(), QStringLiteral("#8a8da8"));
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
        EditorControlsState state;
        QStringList symbols;
        QList<bool> active;
        QStringList help;
    } cases[] = {
        {{true, true, false},
         {"arrow.up.arrow.down", "text.line.first.and.arrowtriangle.forward", "highlighter"},
         {true, false, true},
         {"Disable scroll sync", "Line-based sync (accurate)", "Disable syntax highlighting (Ctrl+Shift+H)"}},
        {{true, false, true},
         {"arrow.up.arrow.down", "percent", "highlighter"},
         {true, false, false},
         {"Disable scroll sync", "Percentage sync (smooth)", "Enable syntax highlighting (Ctrl+Shift+H)"}},
        // Scroll sync off: the sync-mode button is gone.
        {{false, true, false},
         {"arrow.up.arrow.down", "highlighter"},
         {false, true},
         {"Enable scroll sync", "Disable syntax highlighting (Ctrl+Shift+H)"}},
    };
    for (const auto &c : cases) {
        const auto buttons = editorControlButtons(c.state);
        QStringList symbols, help;
        QList<bool> active;
        for (const auto &button : buttons) {
            symbols << button.symbol;
            active << button.isActive;
            help << button.help;
        }
        EXPECT_EQ(symbols, c.symbols);
        EXPECT_EQ(active, c.active);
        EXPECT_EQ(help, c.help);
        EXPECT_EQ(buttons.first().anchorId, QStringLiteral("toolbar.scrollSync"));
        EXPECT_EQ(buttons.last().anchorId, QStringLiteral("toolbar.highlight"));
        if (buttons.size() == 3) {
            EXPECT_TRUE(buttons[1].anchorId.isEmpty());
        }
    }
}
