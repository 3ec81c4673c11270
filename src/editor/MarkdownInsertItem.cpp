/*
 * Holds a compile-time table that ties each insertable Markdown item to its raw name, title and
 * icon name, and answers lookups on it. Going from an item to its strings is a plain array access
 * by enumerator value, so it depends on the rows standing in declaration order, which a
 * static_assert checks during the build. Going from a raw name back to an item searches the rows
 * from the top. Nothing here changes after start-up; the one object built at run time is the
 * cached list of items.
 */
#include "editor/MarkdownInsertItem.h"

namespace {

// Plain pointers to string literals keep the row a literal type, so the whole table can be
// constexpr; the QStrings are made on request. The rows are filled by position and three fields
// share one type, so swapping two strings in a row would still compile.
struct ItemRow {
    MarkdownInsertItem item;
    const char *raw;
    const char *title;
    const char *icon;
};

// Shared by all the callout rows, so one change here alters the icon of each of them.
constexpr auto calloutIcon = "bubble.left.and.exclamationmark.bubble.right";

using I = MarkdownInsertItem;

// Declaration order; the index of a row equals the item's enumerator value.
constexpr ItemRow itemRows[] = {
    {I::heading1, "heading1", "Heading 1", "textformat.size"},
    {I::heading2, "heading2", "Heading 2", "textformat.size"},
    {I::heading3, "heading3", "Heading 3", "textformat.size"},
    {I::heading4, "heading4", "Heading 4", "textformat.size"},
    {I::heading5, "heading5", "Heading 5", "textformat.size"},
    {I::heading6, "heading6", "Heading 6", "textformat.size"},
    {I::bold, "bold", "Bold", "bold"},
    {I::italic, "italic", "Italic", "italic"},
    {I::boldItalic, "boldItalic", "Bold Italic", "bold.italic.underline"},
    {I::strikethrough, "strikethrough", "Strikethrough", "strikethrough"},
    {I::inlineCode, "inlineCode", "Inline Code", "chevron.left.forwardslash.chevron.right"},
    {I::highlight, "highlight", "Highlight", "highlighter"},
    {I::superscript, "superscript", "Superscript", "textformat.superscript"},
    {I::subscriptText, "subscriptText", "Subscript", "textformat.subscript"},
    {I::link, "link", "Link", "link"},
    {I::image, "image", "Image", "photo"},
    {I::htmlImage, "htmlImage", "HTML Image", "photo.fill"},
    {I::htmlImageSized, "htmlImageSized", "HTML Image (Sized)", "photo.badge.arrow.down"},
    {I::bulletList, "bulletList", "Bullet List", "list.bullet"},
    {I::numberedList, "numberedList", "Numbered List", "list.number"},
    {I::taskList, "taskList", "Task List", "checklist"},
    {I::codeBlock, "codeBlock", "Code Block", "curlybraces"},
    {I::blockquote, "blockquote", "Blockquote", "text.quote"},
    {I::horizontalRule, "horizontalRule", "Horizontal Rule", "minus"},
    {I::pageBreak, "pageBreak", "Page Break", "arrow.down.doc"},
    {I::table, "table", "Table", "tablecells"},
    {I::footnote, "footnote", "Footnote", "note.text"},
    {I::tableOfContents, "tableOfContents", "Table of Contents", "list.bullet.indent"},
    {I::calloutNote, "calloutNote", "Note Callout", calloutIcon},
    {I::calloutTip, "calloutTip", "Tip Callout", calloutIcon},
    {I::calloutInfo, "calloutInfo", "Info Callout", calloutIcon},
    {I::calloutWarning, "calloutWarning", "Warning Callout", calloutIcon},
    {I::calloutDanger, "calloutDanger", "Danger Callout", calloutIcon},
    {I::calloutSuccess, "calloutSuccess", "Success Callout", calloutIcon},
    {I::calloutQuestion, "calloutQuestion", "Question Callout", calloutIcon},
    {I::calloutExample, "calloutExample", "Example Callout", calloutIcon},
    {I::calloutQuote, "calloutQuote", "Quote Callout", calloutIcon},
    {I::calloutBug, "calloutBug", "Bug Callout", calloutIcon},
    {I::calloutAbstract, "calloutAbstract", "Abstract Callout", calloutIcon},
    {I::indentSmall, "indentSmall", "Small Indent (en space)", "increase.indent"},
    {I::indentMedium, "indentMedium", "Medium Indent (em space)", "increase.indent"},
    {I::indentLarge, "indentLarge", "Large Indent (3 em)", "increase.indent"},
    {I::indentFirstLine, "indentFirstLine", "First Line Indent", "text.line.first.and.arrowtriangle.forward"},
    {I::cssRedText, "cssRedText", "Red Text", "paintbrush"},
    {I::cssBlueText, "cssBlueText", "Blue Text", "paintbrush"},
    {I::cssGreenText, "cssGreenText", "Green Text", "paintbrush"},
    {I::cssCustomColor, "cssCustomColor", "Custom Color...", "paintbrush.pointed"},
    {I::cssHighlightBg, "cssHighlightBg", "Highlight Background", "highlighter"},
    {I::cssLargerText, "cssLargerText", "Larger Text", "textformat.size.larger"},
    {I::cssSmallerText, "cssSmallerText", "Smaller Text", "textformat.size.smaller"},
    {I::cssCenterAlign, "cssCenterAlign", "Center Align", "text.aligncenter"},
    {I::cssRightAlign, "cssRightAlign", "Right Align", "text.alignright"},
    {I::cssUnderline, "cssUnderline", "Underline", "underline"},
    {I::cssBox, "cssBox", "Box / Border", "rectangle"},
    {I::mermaidFlowchart, "mermaidFlowchart", "Flowchart", "arrow.triangle.branch"},
    {I::mermaidSequence, "mermaidSequence", "Sequence Diagram", "arrow.left.arrow.right"},
    {I::mermaidClass, "mermaidClass", "Class Diagram", "square.stack.3d.up"},
    {I::mermaidState, "mermaidState", "State Diagram", "circle.hexagongrid"},
    {I::mermaidGantt, "mermaidGantt", "Gantt Chart", "chart.bar.xaxis"},
    {I::mermaidPie, "mermaidPie", "Pie Chart", "chart.pie"},
    {I::mermaidER, "mermaidER", "ER Diagram", "tablecells"},
    {I::mermaidMindmap, "mermaidMindmap", "Mind Map", "point.3.filled.connected.trianglepath.dotted"},
    {I::mermaidTimeline, "mermaidTimeline", "Timeline", "timeline.selection"},
    {I::mermaidGitGraph, "mermaidGitGraph", "Git Graph", "arrow.triangle.branch"},
    {I::mermaidXYChart, "mermaidXYChart", "XY Chart", "chart.xyaxis.line"},
    {I::mermaidC4, "mermaidC4", "C4 Diagram", "square.3.layers.3d"},
    {I::mermaidSankey, "mermaidSankey", "Sankey Diagram", "arrow.right.arrow.left"},
    {I::mermaidQuadrant, "mermaidQuadrant", "Quadrant Chart", "square.split.2x2"},
    {I::mermaidKanban, "mermaidKanban", "Kanban Board", "rectangle.split.3x1"},
    {I::mermaidTreeMap, "mermaidTreeMap", "Tree Map", "rectangle.split.2x2.fill"},
};

// Runs at compile time, so a misplaced row stops the build instead of giving an item its
// neighbour's strings.
constexpr bool rowsFollowDeclarationOrder()
{
    int index = 0;
    for (const ItemRow &row : itemRows) {
        // The index moves on after each comparison: with the rows of heading2 and heading3
        // swapped, the second row would hold value 2 against index 1 and the check would fail.
        if (static_cast<int>(row.item) != index++)
            return false;
    }
    // The index now equals the number of rows. The loop alone would accept a table whose last rows
    // were left out, so the count is checked too; adding an item takes a row at its enumerator's
    // position and a higher number here.
    return index == 70;
}
static_assert(rowsFollowDeclarationOrder(), "one row per item, in declaration order");

// The item must be a declared enumerator: its value indexes the array with no range check, so a
// number cast from elsewhere has to be checked first.
const ItemRow &rowOf(MarkdownInsertItem item)
{
    return itemRows[static_cast<int>(item)];
}

} // namespace

namespace MarkdownInsertItems {

// Built from the table on the first call and kept until the program ends, so callers may hold the
// reference. The order is that of the rows.
const QList<MarkdownInsertItem> &allCases()
{
    static const QList<MarkdownInsertItem> cases = [] {
        QList<MarkdownInsertItem> list;
        for (const ItemRow &row : itemRows)
            list.append(row.item);
        return list;
    }();
    return cases;
}

QString toRaw(MarkdownInsertItem item)
{
    return QString::fromLatin1(rowOf(item).raw);
}

// The inverse of toRaw. The match is exact and case-sensitive: "bold" gives the bold item, while
// its title "Bold" gives none, as does an empty or unknown string.
std::optional<MarkdownInsertItem> fromRaw(const QString &raw)
{
    for (const ItemRow &row : itemRows) {
        if (raw == QLatin1String(row.raw))
            return row.item;
    }
    return std::nullopt;
}

QString title(MarkdownInsertItem item)
{
    return QString::fromUtf8(rowOf(item).title);
}

// Icon names are not unique (the six headings share one, as do table and mermaidER), so an icon
// cannot identify its item.
QString icon(MarkdownInsertItem item)
{
    return QString::fromLatin1(rowOf(item).icon);
}

} // namespace MarkdownInsertItems
