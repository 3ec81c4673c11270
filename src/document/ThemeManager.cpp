/*
 * Holds the built-in themes as constant tables and finds a theme by its id. theme() searches the
 * built-in list, then the list owned by CustomThemeManager, and themeOrDefault() puts the default
 * in place of a failed search. The built-in data is created on first use and never changed
 * afterwards, so references to it stay good while the program runs. The manager has no data of its
 * own; the user's list is read afresh on each lookup.
 */
#include "document/ThemeManager.h"

#include "document/CustomThemeManager.h"

namespace {

// Fills one theme from a table row. Fifteen text arguments in a row share one type, so the
// compiler cannot notice two that are swapped; check a new row against this parameter order.
DocumentTheme builtIn(const char *id, const char *displayName, const char *background, const char *bodyText,
                      const char *heading, const char *link, const char *linkHover, const char *codeBackground,
                      const char *codeText, const char *quoteBorder, const char *quoteText,
                      const char *tableBorder, const char *tableHeader, const char *bodyFont,
                      const char *codeFont, double lineHeight)
{
    DocumentTheme t;
    t.id = QString::fromLatin1(id);
    t.name = t.id;
    t.displayName = QString::fromLatin1(displayName);
    t.backgroundColor = QString::fromLatin1(background);
    t.bodyTextColor = QString::fromLatin1(bodyText);
    t.headingColor = QString::fromLatin1(heading);
    t.linkColor = QString::fromLatin1(link);
    t.linkHoverColor = QString::fromLatin1(linkHover);
    t.codeBackgroundColor = QString::fromLatin1(codeBackground);
    t.codeTextColor = QString::fromLatin1(codeText);
    t.blockquoteBorderColor = QString::fromLatin1(quoteBorder);
    t.blockquoteTextColor = QString::fromLatin1(quoteText);
    t.tableBorderColor = QString::fromLatin1(tableBorder);
    t.tableHeaderBackground = QString::fromLatin1(tableHeader);
    t.bodyFontFamily = QString::fromLatin1(bodyFont);
    // Built-in themes have no separate heading font; headings follow the body font.
    t.headingFontFamily = t.bodyFontFamily;
    t.codeFontFamily = QString::fromLatin1(codeFont);
    // Sizes, spacing and margins are the same for every row; only the line height comes from the
    // table.
    t.baseFontSize = 12;
    t.lineHeight = lineHeight;
    t.paragraphSpacing = 16;
    t.headingSpacing = 24;
    t.pageMarginTop = t.pageMarginBottom = t.pageMarginLeft = t.pageMarginRight = 54;
    return t;
}

constexpr const char *systemSans = "-apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif";
constexpr const char *classicMono = "Menlo, Monaco, 'Courier New', monospace";
constexpr const char *modernMono = "'SF Mono', SFMono-Regular, Menlo, Monaco, Consolas, monospace";

} // namespace

ThemeManager &ThemeManager::shared()
{
    static ThemeManager manager;
    return manager;
}

const QList<DocumentTheme> &ThemeManager::builtInThemes()
{
    // Colours run from the page outwards. In "sepia", "#F4ECD8" is the page, "#5B4636" the body
    // text, "#3D2914" the headings, "#8B4513" and "#6B3410" the link at rest and hovered, and
    // "#EDE4D1" the code surface. The order of the rows matters, because defaultTheme() takes the
    // last one.
    static const QList<DocumentTheme> themes{
        builtIn("academic", "Academic", "#FFFFFF", "#1a1a1a", "#1a1a1a", "#0066cc", "#004499", "#f5f5f5",
                "#333333", "#cccccc", "#666666", "#cccccc", "#f0f0f0", "Georgia, 'Times New Roman', serif",
                classicMono, 1.6),
        builtIn("modern", "Modern", "#FFFFFF", "#333333", "#222222", "#0070f3", "#0051a8", "#f6f8fa",
                "#24292e", "#dfe2e5", "#6a737d", "#dfe2e5", "#f6f8fa", systemSans, modernMono, 1.5),
        builtIn("sepia", "Sepia", "#F4ECD8", "#5B4636", "#3D2914", "#8B4513", "#6B3410", "#EDE4D1", "#5B4636",
                "#C4B69C", "#6B5344", "#C4B69C", "#E8DFC8", "Palatino, 'Palatino Linotype', Georgia, serif",
                classicMono, 1.6),
        builtIn("night", "Night", "#1E1E1E", "#D4D4D4", "#FFFFFF", "#569CD6", "#7BBEF7", "#2D2D2D", "#CE9178",
                "#404040", "#9CDCFE", "#404040", "#2D2D2D", systemSans, modernMono, 1.6),
        builtIn("synthetic-editorial", "Synthetic Editorial", "#10141a", "#e3e2e6", "#a9c7ff", "#a9c7ff",
                "#ffaaf7", "#1c2026", "#ffaaf7", "#45474b", "#c4c6d0", "#45474b", "#1c2026",
                "'Space Grotesk', -apple-system, sans-serif", modernMono, 1.6),
    };
    return themes;
}

const DocumentTheme &ThemeManager::fixedEditorialTheme()
{
    // Repeats the values of the "synthetic-editorial" row on purpose instead of calling builtIn()
    // or reading the list. A change to that row or to the shared sizes does not reach this copy,
    // so a change meant for both has to be made twice.
    static const DocumentTheme theme = [] {
        DocumentTheme t;
        t.id = QStringLiteral("synthetic-editorial");
        t.name = QStringLiteral("synthetic-editorial");
        t.displayName = QStringLiteral("Synthetic Editorial");
        t.backgroundColor = QStringLiteral("#10141a");
        t.bodyTextColor = QStringLiteral("#e3e2e6");
        t.headingColor = QStringLiteral("#a9c7ff");
        t.linkColor = QStringLiteral("#a9c7ff");
        t.linkHoverColor = QStringLiteral("#ffaaf7");
        t.codeBackgroundColor = QStringLiteral("#1c2026");
        t.codeTextColor = QStringLiteral("#ffaaf7");
        t.blockquoteBorderColor = QStringLiteral("#45474b");
        t.blockquoteTextColor = QStringLiteral("#c4c6d0");
        t.tableBorderColor = QStringLiteral("#45474b");
        t.tableHeaderBackground = QStringLiteral("#1c2026");
        t.bodyFontFamily = QStringLiteral("'Space Grotesk', -apple-system, sans-serif");
        t.headingFontFamily = t.bodyFontFamily;
        t.codeFontFamily = QStringLiteral("'SF Mono', SFMono-Regular, Menlo, Monaco, Consolas, monospace");
        t.baseFontSize = 12;
        t.lineHeight = 1.6;
        t.paragraphSpacing = 16;
        t.headingSpacing = 24;
        t.pageMarginTop = t.pageMarginBottom = t.pageMarginLeft = t.pageMarginRight = 54;
        return t;
    }();
    return theme;
}

const DocumentTheme &ThemeManager::defaultTheme()
{
    // Goes by position, while defaultThemeId() goes by name. The two agree only as long as
    // "synthetic-editorial" stays the last row; a theme added after it would become the default
    // here.
    return builtInThemes().last();
}

std::optional<DocumentTheme> ThemeManager::theme(const QString &id) const
{
    // A user theme that reuses a built-in id is never reached. The result is a copy, so the caller
    // may change it without touching the table.
    for (const DocumentTheme &theme : builtInThemes()) {
        if (theme.id == id)
            return theme;
    }
    // The first matching id settles the search: if that theme is not valid, the answer is none,
    // even when a later entry has the same id.
    for (const DocumentTheme &theme : CustomThemeManager::shared().themes) {
        // A list replaced by a caller may hold a theme that was never checked;
        // its values would go into the page as they stand.
        if (theme.id == id)
            return theme.isValid() ? std::optional<DocumentTheme>(theme) : std::nullopt;
    }
    return std::nullopt;
}

DocumentTheme ThemeManager::themeOrDefault(const QString &id) const
{
    // An unknown id and a user theme that fails isValid() both end up here as the default, so the
    // caller cannot tell them apart; call theme() where that matters.
    return theme(id).value_or(defaultTheme());
}
