/*
 * Turns the built-in and custom theme lists into the flat list a menu is filled from, marking the
 * theme whose id equals the selected one.
 */
#include "chrome/ThemeMenuEntries.h"

#include "document/ThemeColor.h"

namespace ThemeMenuEntries {

QColor swatchColor(const QString &backgroundColor)
{
    const ThemeColor::Rgb rgb = ThemeColor::rgb(backgroundColor);
    return QColor::fromRgbF(float(rgb.red), float(rgb.green), float(rgb.blue));
}

QList<ThemeMenuEntry> build(const QList<DocumentTheme> &builtIn, const QList<DocumentTheme> &custom,
                            const QString &selectedThemeId)
{
    QList<ThemeMenuEntry> entries;
    const auto addThemes = [&](const QList<DocumentTheme> &themes) {
        for (const DocumentTheme &theme : themes)
            entries.append({ThemeMenuEntry::Kind::theme, theme, theme.id == selectedThemeId,
                            swatchColor(theme.backgroundColor)});
    };
    addThemes(builtIn);
    // Without custom themes their separator goes too, so two never stand side by side. Three
    // built-in and two custom themes give 3 + 1 + 2 + 1 + 1 = 8 entries; without the custom ones,
    // 5.
    if (!custom.isEmpty()) {
        entries.append({ThemeMenuEntry::Kind::separator, {}, false, {}});
        addThemes(custom);
    }
    entries.append({ThemeMenuEntry::Kind::separator, {}, false, {}});
    entries.append({ThemeMenuEntry::Kind::customTheme, {}, false, {}});
    return entries;
}

} // namespace ThemeMenuEntries
