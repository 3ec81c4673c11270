#pragma once

#include "document/DocumentTheme.h"

#include <QList>
#include <QString>

#include <optional>

// Lookup of document themes by id: the built-in themes first, then the user's.
class ThemeManager
{
public:
    static ThemeManager &shared();

    // The five built-in themes in menu order; "synthetic-editorial" last.
    static const QList<DocumentTheme> &builtInThemes();

    // The id of the default theme, also used when a stored id matches nothing.
    static QString defaultThemeId() { return QStringLiteral("synthetic-editorial"); }
    static const DocumentTheme &defaultTheme();
    // The dark editorial look written out in full, never looked up: hover cards
    // and slides always look the same, whatever theme the user picked.
    static const DocumentTheme &fixedEditorialTheme();

    // The first theme whose id equals `id` exactly, built-in themes before the
    // user's; none when nothing matches (callers then use defaultTheme()).
    std::optional<DocumentTheme> theme(const QString &id) const;

    // theme(id), or the default theme when nothing matches.
    DocumentTheme themeOrDefault(const QString &id) const;
};
