/*
 * Turns the theme menu's entries and the Markdown insert menu's tree into short text and compares
 * it with the expected menu, so that order, separators, check marks and nesting are checked at
 * once. It works on the menu data alone and needs no widget. The two overloads of describe() do
 * the flattening, one per kind of list. Swatch colours are checked apart, from background strings
 * both well and badly formed.
 */
#include "chrome/MarkdownInsertMenuTree.h"
#include "chrome/ThemeMenuEntries.h"
#include "document/ThemeManager.h"

#include <gtest/gtest.h>

namespace {

// Starts from the default theme so that every other field is valid, and uses the id as the display
// name too.
DocumentTheme themeWith(const QString &id, const QString &background)
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    theme.id = id;
    theme.displayName = id;
    theme.backgroundColor = background;
    return theme;
}

// "T:id" for a theme entry (with "*" when checked), "-" for a separator, "+" for "Custom Theme...".
QStringList describe(const QList<ThemeMenuEntry> &entries)
{
    QStringList items;
    for (const auto &entry : entries) {
        switch (entry.kind) {
        case ThemeMenuEntry::Kind::theme:
            items << entry.theme.id + (entry.isChecked ? QStringLiteral("*") : QString());
            break;
        case ThemeMenuEntry::Kind::separator:
            items << QStringLiteral("-");
            break;
        case ThemeMenuEntry::Kind::customTheme:
            items << QStringLiteral("+");
            break;
        }
    }
    return items;
}

} // namespace

TEST(ThemeMenuEntriesTest, BuiltInThenCustomThemesWithSeparators)
{
    const QList<DocumentTheme> builtIn{themeWith("academic", "#fff"), themeWith("night", "#10141a")};
    EXPECT_EQ(describe(ThemeMenuEntries::build(builtIn, {}, "night")),
              (QStringList{"academic", "night*", "-", "+"}));
    // Custom themes come with a separator of their own, so an empty custom list leaves one
    // separator and not two in a row.
    EXPECT_EQ(describe(ThemeMenuEntries::build(builtIn, {themeWith("mine", "#123456")}, "mine")),
              (QStringList{"academic", "night", "-", "mine*", "-", "+"}));
    // A current id that matches no theme checks nothing, and the menu is otherwise unchanged.
    EXPECT_EQ(describe(ThemeMenuEntries::build(builtIn, {}, "gone")), (QStringList{"academic", "night", "-", "+"}));
    EXPECT_EQ(ThemeMenuEntry::customThemeTitle(), QStringLiteral("Custom Theme..."));
}

TEST(ThemeMenuEntriesTest, SwatchColoursReadTheNumberAsWritten)
{
    // The digits are read as one hexadecimal number, of which the low 24 bits are the colour.
    // "#FFF" is therefore 0x000FFF and not white, and "#12345678" keeps 0x345678. Surrounding
    // white space is ignored, and text that is no number gives black.
    const struct
    {
        const char *background;
        const char *expected;
    } cases[] = {
        {"#10141a", "#10141a"},
        {"  #FFFFFF\n", "#ffffff"},
        {"#FFF", "#000fff"}, // not widened: red 0, green 15, blue 255
        {"#12345678", "#345678"}, // higher bits ignored
        {"nonsense", "#000000"},
        {"", "#000000"},
    };
    for (const auto &c : cases) {
        const QColor swatch = ThemeMenuEntries::swatchColor(QString::fromLatin1(c.background));
        EXPECT_EQ(swatch.name(), QString::fromLatin1(c.expected)) << c.background;
        // name() leaves the alpha out, so opacity needs its own check.
        EXPECT_EQ(swatch.alphaF(), 1.0f);
    }
}

namespace {

// The tree as text: items by raw value (with "[hint]"), "-" separators,
// submenus as "Title{...}".
QString describe(const QList<InsertMenuNode> &nodes)
{
    QStringList parts;
    for (const auto &node : nodes) {
        switch (node.kind) {
        case InsertMenuNode::Kind::item:
            parts << MarkdownInsertItems::toRaw(node.item)
                         + (node.shortcut.isEmpty() ? QString() : QStringLiteral("[%1]").arg(node.shortcut));
            break;
        case InsertMenuNode::Kind::separator:
            parts << QStringLiteral("-");
            break;
        case InsertMenuNode::Kind::submenu:
            // Calls itself for the children, so a submenu within a submenu appears as nested
            // braces.
            parts << node.title + QLatin1Char('{') + describe(node.children) + QLatin1Char('}');
            break;
        }
    }
    return parts.join(QLatin1Char(' '));
}

} // namespace

TEST(MarkdownInsertMenuTreeTest, TheMenuTreeExactly)
{
    // Shortcut hints stand only on the four entries at the top; the same items inside Formatting
    // and Links & Media carry none. Any item added, moved or given a shortcut has to be entered
    // here too.
    const QString expected = QStringLiteral(
        "bold[Ctrl+B] italic[Ctrl+I] inlineCode[Ctrl+`] link[Ctrl+K] - "
        "Headings{heading1 heading2 heading3 heading4 heading5 heading6} "
        "Formatting{bold italic boldItalic strikethrough inlineCode highlight superscript subscriptText} "
        "Lists{bulletList numberedList taskList} "
        "Links & Media{link image htmlImage htmlImageSized} - "
        "codeBlock blockquote horizontalRule pageBreak - table footnote - "
        "Diagrams{mermaidFlowchart mermaidSequence mermaidClass mermaidState mermaidER mermaidGantt mermaidPie "
        "mermaidMindmap mermaidTimeline mermaidGitGraph mermaidXYChart mermaidC4 mermaidSankey mermaidQuadrant "
        "mermaidKanban mermaidTreeMap} "
        "Indentation{indentSmall indentMedium indentLarge indentFirstLine} - "
        "CSS Styles{Text Color{cssRedText cssBlueText cssGreenText - cssCustomColor} cssHighlightBg - "
        "Text Size{cssLargerText cssSmallerText} Text Alignment{cssCenterAlign cssRightAlign} - cssUnderline cssBox}");
    EXPECT_EQ(describe(MarkdownInsertMenuTree::entries()), expected);
}
