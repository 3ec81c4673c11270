#pragma once

#include "editor/EditorTheme.h"

#include <QList>
#include <QString>

// The editor themes as the editor pane bar's menu and the settings window's
// picker list them.

// One row of the editor-theme menu.
struct EditorThemeMenuEntry
{
    enum class Kind { system, separator, section, theme };
    Kind kind = Kind::theme;
    EditorTheme theme = EditorTheme::system; // system and theme rows
    QString title;                           // rows and section headings
    bool isChecked = false;

    bool operator==(const EditorThemeMenuEntry &) const = default;
};

namespace EditorThemeMenu {
// The two fixed groups, in menu order: each the program's own theme first,
// then the highlighter themes of that kind in declaration order.
const QList<EditorTheme> &darkThemes();
const QList<EditorTheme> &lightThemes();

// "System" (checked while current), a divider, "Dark" and its themes, "Light"
// and its themes; exactly one row is checked.
QList<EditorThemeMenuEntry> entries(EditorTheme current);

// The label symbol: "paintbrush" while the theme follows the system, else
// "paintbrush.fill".
QString labelSymbol(EditorTheme current);
// "Editor theme: " and the theme's name.
QString tooltip(EditorTheme current);
} // namespace EditorThemeMenu
