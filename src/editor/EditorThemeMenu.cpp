/*
 * Builds the theme menu as a flat list of rows. The dark and light groups are cut once from the
 * declaration order of the themes and then reused, while the rows are made anew on each call
 * because the check mark depends on the current theme.
 */
#include "editor/EditorThemeMenu.h"

#include <algorithm>

namespace EditorThemeMenu {

namespace {
// The program's own theme, then the declaration-order run [first, last].
QList<EditorTheme> group(EditorTheme own, EditorTheme first, EditorTheme last)
{
    QList<EditorTheme> themes{own};
    const QList<EditorTheme> &all = EditorThemes::allCases();
    const auto begin = std::find(all.begin(), all.end(), first);
    const auto end = std::find(all.begin(), all.end(), last);
    // `first` must not come after `last` in the declaration order. The end + 1 takes `last` in as
    // well, and a theme declared between the two joins the group by itself.
    if (begin != all.end() && end != all.end())
        themes.append(QList<EditorTheme>(begin, end + 1));
    return themes;
}
} // namespace

const QList<EditorTheme> &darkThemes()
{
    static const QList<EditorTheme> themes = group(EditorTheme::veskDark, EditorTheme::atomOneDark, EditorTheme::xcodeD);
    return themes;
}

const QList<EditorTheme> &lightThemes()
{
    static const QList<EditorTheme> themes =
        group(EditorTheme::veskLight, EditorTheme::atomOneLight, EditorTheme::stackoverflowLight);
    return themes;
}

QList<EditorThemeMenuEntry> entries(EditorTheme current)
{
    using Kind = EditorThemeMenuEntry::Kind;
    QList<EditorThemeMenuEntry> rows;
    rows.append({Kind::system, EditorTheme::system, QStringLiteral("System"), current == EditorTheme::system});
    // Separator and section rows carry `system` only as a filler, so look at the kind before using
    // a row's theme.
    rows.append({Kind::separator, EditorTheme::system, {}, false});
    const auto section = [&](const QString &heading, const QList<EditorTheme> &themes) {
        rows.append({Kind::section, EditorTheme::system, heading, false});
        for (EditorTheme theme : themes)
            rows.append({Kind::theme, theme, EditorThemes::displayName(theme), theme == current});
    };
    section(QStringLiteral("Dark"), darkThemes());
    section(QStringLiteral("Light"), lightThemes());
    return rows;
}

QString labelSymbol(EditorTheme current)
{
    return current == EditorTheme::system ? QStringLiteral("paintbrush") : QStringLiteral("paintbrush.fill");
}

QString tooltip(EditorTheme current)
{
    return QStringLiteral("Editor theme: ") + EditorThemes::displayName(current);
}

} // namespace EditorThemeMenu
