/*
 * Checks the theme menu as a flat list of rows: a system entry, a separator, then a titled dark
 * group and a titled light group. The group lists are pinned first by size and end points, because
 * the row indexes used afterwards are derived from those sizes. The rows, button symbol and
 * tooltip are then checked for several current themes, including the system one.
 */
#include "editor/EditorThemeMenu.h"

#include <gtest/gtest.h>

TEST(EditorThemeMenu, TwoFixedGroupsInDeclarationOrderWithOneCheckMark)
{
    const QList<EditorTheme> &dark = EditorThemeMenu::darkThemes();
    const QList<EditorTheme> &light = EditorThemeMenu::lightThemes();
    ASSERT_EQ(dark.size(), 31);
    ASSERT_EQ(light.size(), 15);
    EXPECT_EQ(dark.first(), EditorTheme::veskDark);
    EXPECT_EQ(dark[1], EditorTheme::atomOneDark);
    EXPECT_EQ(dark.last(), EditorTheme::xcodeD);
    EXPECT_EQ(light.first(), EditorTheme::veskLight);
    EXPECT_EQ(light[1], EditorTheme::atomOneLight);
    EXPECT_EQ(light.last(), EditorTheme::stackoverflowLight);
    // The system theme belongs to neither group; it has its own row at the top of the menu.
    EXPECT_FALSE(dark.contains(EditorTheme::system) || light.contains(EditorTheme::system));

    using Kind = EditorThemeMenuEntry::Kind;
    const struct
    {
        EditorTheme current;
        const char *symbol;
        // A null tooltip means the expected text is the prefix plus the theme's display name, so
        // Dracula gives "Editor theme: Dracula".
        const char *tooltip;
    } cases[] = {
        {EditorTheme::system, "paintbrush", "Editor theme: System"},
        {EditorTheme::dracula, "paintbrush.fill", nullptr},
        {EditorTheme::veskLight, "paintbrush.fill", nullptr},
        {EditorTheme::stackoverflowLight, "paintbrush.fill", nullptr},
    };
    for (const auto &c : cases) {
        const QList<EditorThemeMenuEntry> rows = EditorThemeMenu::entries(c.current);
        // System, separator, Dark title, 31 dark themes, Light title and 15 light themes make 50
        // rows. Dark themes fill rows 3 to 33, which puts the Light title at 34 and the first
        // light theme at 35. Adding a theme shifts these numbers.
        ASSERT_EQ(rows.size(), 1 + 1 + 1 + 31 + 1 + 15);
        EXPECT_EQ(rows[0].kind, Kind::system);
        EXPECT_EQ(rows[0].title, QStringLiteral("System"));
        EXPECT_EQ(rows[1].kind, Kind::separator);
        EXPECT_EQ(rows[2].kind, Kind::section);
        EXPECT_EQ(rows[2].title, QStringLiteral("Dark"));
        EXPECT_EQ(rows[34].kind, Kind::section);
        EXPECT_EQ(rows[34].title, QStringLiteral("Light"));
        EXPECT_EQ(rows[3].theme, EditorTheme::veskDark);
        EXPECT_EQ(rows[35].theme, EditorTheme::veskLight);
        int checked = 0;
        for (const auto &row : rows) {
            if (row.isChecked) {
                ++checked;
                // Together with the count after the loop, this proves that the single check mark
                // sits on the current theme's row, whatever kind of row that is.
                EXPECT_EQ(row.theme, c.current);
            }
            if (row.kind == Kind::theme)
                EXPECT_EQ(row.title, EditorThemes::displayName(row.theme));
        }
        EXPECT_EQ(checked, 1);
        EXPECT_EQ(EditorThemeMenu::labelSymbol(c.current), QString::fromLatin1(c.symbol));
        EXPECT_EQ(EditorThemeMenu::tooltip(c.current),
                  c.tooltip ? QString::fromLatin1(c.tooltip)
                            : QStringLiteral("Editor theme: ") + EditorThemes::displayName(c.current));
    }
}
