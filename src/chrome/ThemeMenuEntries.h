#pragma once

#include "document/DocumentTheme.h"

#include <QColor>
#include <QList>

// The entries of the toolbar's preview-theme menu, in order: the built-in
// themes, a separator and the user's themes when there are any, a separator,
// then "Custom Theme...".
struct ThemeMenuEntry
{
    enum class Kind { theme, separator, customTheme };
    Kind kind = Kind::theme;
    DocumentTheme theme; // for Kind::theme
    bool isChecked = false;
    QColor swatch;       // the theme's background colour

    static QString customThemeTitle() { return QStringLiteral("Custom Theme..."); }
};

namespace ThemeMenuEntries {

QList<ThemeMenuEntry> build(const QList<DocumentTheme> &builtIn, const QList<DocumentTheme> &custom,
                            const QString &selectedThemeId);

// The swatch colour of a theme's background text, read as the theme colours
// are everywhere: no widening of short forms, so "#FFF" is the number 0xFFF.
QColor swatchColor(const QString &backgroundColor);

} // namespace ThemeMenuEntries
