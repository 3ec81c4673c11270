/*
 * Checks the text and caret offset that each Markdown item produces for a given selection, without
 * any editor. The tests call snippetForInsertItem directly, so the separators needed around a
 * block in a real document don't appear here. A large table holds literal results, the diagrams
 * get structural checks, and a selection with an emoji guards the unit in which carets are
 * counted. The last test covers the item list itself, with its raw names, titles and icons.
 */
#include "editor/MarkdownInsertItem.h"
#include "editor/MarkdownSnippet.h"

#include <gtest/gtest.h>

#include <QSet>

using I = MarkdownInsertItem;

namespace {

// One expectation: the item applied to the selection must give exactly this text and caret. An
// empty selection asks for the item's placeholder text.
struct SnippetCase {
    I item;
    const char *selection;
    const char *text;
    int caret; // -1: at the end of the text
};

// Four UTF-16 units long, since the emoji takes two. Counting code points would give 3 and
// counting UTF-8 bytes 6, so a wrong unit shows up in the caret.
const QString emoji = QString::fromUtf8("a😀b");

// With an empty selection the caret tends to sit at the placeholder, as in "**bold**" at 2; with a
// selection it mostly goes to the end. Links and images differ, because their address is still to
// be filled in: "[word](" is 7 units long, so 7 is the start of url. List items treat every line
// separately, and an empty line or a final line feed still gets its own marker. Rows with the
// selection "gone" belong to items that drop the selected text.
const SnippetCase snippetCases[] = {
    {I::heading1, "", "# ", -1},
    {I::heading6, "Title", "###### Title", -1},
    {I::bold, "", "**bold**", 2},
    {I::bold, "word", "**word**", -1},
    {I::italic, "", "*italic*", 1},
    {I::boldItalic, "", "***bold italic***", 3},
    {I::strikethrough, "x", "~~x~~", -1},
    {I::inlineCode, "", "`code`", 1},
    {I::highlight, "", "==highlight==", 2},
    {I::superscript, "", "^superscript^", 1},
    {I::subscriptText, "", "<sub>subscript</sub>", 5},
    {I::subscriptText, "2", "<sub>2</sub>", -1},
    {I::link, "", "[link text](url)", 1},
    {I::link, "word", "[word](url)", 7},
    {I::image, "", "![alt text](image-url)", 2},
    {I::image, "cat", "![cat](image-url)", 7},
    {I::htmlImage, "", "<img src=\"image.png\" alt=\"description\">", 10},
    {I::htmlImage, "a.png", "<img src=\"a.png\" alt=\"description\">", 10},
    {I::htmlImageSized, "", "<img src=\"image.png\" width=\"300\" height=\"200\" alt=\"description\">", 10},
    {I::bulletList, "", "- ", 2},
    {I::bulletList, "a\nb", "- a\n- b", -1},
    {I::numberedList, "", "1. ", 3},
    {I::numberedList, "one\n\nthree", "1. one\n2. \n3. three", -1},
    {I::numberedList, "one\n", "1. one\n2. ", -1},
    {I::taskList, "", "- [ ] ", 6},
    {I::taskList, "x", "- [ ] x", -1},
    {I::blockquote, "a\nb", "> a\n> b", -1},
    {I::codeBlock, "", "```language\n\n```", 3},
    {I::codeBlock, "x = 1", "```\nx = 1\n```", -1},
    {I::horizontalRule, "gone", "\n---\n", 5},
    {I::pageBreak, "", "\n[pagebreak]\n", 13},
    {I::table, "gone",
     "| Header 1 | Header 2 | Header 3 |\n|----------|----------|----------|\n"
     "| Cell 1   | Cell 2   | Cell 3   |\n| Cell 4   | Cell 5   | Cell 6   |",
     2},
    {I::footnote, "", "[^1]\n\n[^1]: footnote text", 1},
    {I::footnote, "claim", "claim[^1]\n\n[^1]: footnote text", 9},
    {I::calloutNote, "", "> [!note] Note\n> Content\n", 18},
    {I::calloutTip, "", "> [!tip] Tip\n> Content\n", 16},
    {I::calloutInfo, "", "> [!info] Info\n> Content\n", 18},
    {I::calloutWarning, "", "> [!warning] Warning\n> Content\n", 24},
    {I::calloutDanger, "", "> [!danger] Danger\n> Content\n", 22},
    {I::calloutSuccess, "", "> [!success] Success\n> Content\n", 24},
    {I::calloutQuestion, "", "> [!question] Question\n> Content\n", 26},
    {I::calloutExample, "", "> [!example] Example\n> Content\n", 24},
    {I::calloutQuote, "", "> [!quote] Quote\n> Content\n", 20},
    {I::calloutBug, "", "> [!bug] Bug\n> Content\n", 16},
    {I::calloutAbstract, "", "> [!abstract] Abstract\n> Content\n", 26},
    {I::calloutWarning, "a\nb", "> [!warning] Warning\n> a\nb\n", -1},
    {I::indentSmall, "", "&ensp;", 6},
    {I::indentMedium, "x", "&emsp;x", -1},
    {I::indentLarge, "", "&emsp;&emsp;&emsp;", 18},
    {I::indentFirstLine, "", "<span style=\"display:inline-block;width:2em;\"></span>text", 53},
    {I::indentFirstLine, "p", "<span style=\"display:inline-block;width:2em;\"></span>p", -1},
    {I::cssRedText, "", "<span style=\"color: red;\">text</span>", 26},
    {I::cssBlueText, "", "<span style=\"color: blue;\">text</span>", 27},
    {I::cssGreenText, "g", "<span style=\"color: green;\">g</span>", -1},
    {I::cssCustomColor, "", "<span style=\"color: #ff0000;\">text</span>", 23},
    {I::cssCustomColor, "word", "<span style=\"color: #ff0000;\">word</span>", 23},
    {I::cssHighlightBg, "", "<span style=\"background-color: yellow;\">text</span>", 40},
    {I::cssHighlightBg, "x", "<span style=\"background-color: yellow;\">x</span>", -1},
    {I::cssLargerText, "", "<span style=\"font-size: 1.2em;\">text</span>", 32},
    {I::cssSmallerText, "", "<span style=\"font-size: 0.8em;\">text</span>", 32},
    {I::cssCenterAlign, "", "<div style=\"text-align: center;\">text</div>", 33},
    {I::cssRightAlign, "", "<div style=\"text-align: right;\">text</div>", 32},
    {I::cssUnderline, "", "<span style=\"text-decoration: underline;\">text</span>", 42},
    {I::cssBox, "",
     "<div style=\"color: #333; font-weight: bold; background: LightBlue; padding: 10px; "
     "border: 1px solid #ccc;\">Content</div>",
     107},
    {I::mermaidSankey, "gone",
     "```mermaid\nsankey-beta\n\nSource A,Target X,30\nSource A,Target Y,20\nSource B,Target X,15\n"
     "Source B,Target Z,25\nSource C,Target Y,10\nSource C,Target Z,35\n```",
     23},
};

} // namespace

TEST(MarkdownSnippet, TableOfItemsAndSelections)
{
    for (const SnippetCase &row : snippetCases) {
        const QString text = QString::fromUtf8(row.text);
        const InsertSnippet snippet = snippetForInsertItem(QString::fromUtf8(row.selection), row.item);
        // Resolves -1 against the decoded QString, whose size is in UTF-16 units; the length of
        // the UTF-8 literal would be too large for non-ASCII text.
        const int caret = row.caret < 0 ? int(text.size()) : row.caret;
        // Compares text and caret together; the streamed message names the item and shows both
        // parts, since the loop has no other trace of the failing row.
        EXPECT_EQ(snippet, (InsertSnippet{text, caret}))
            << MarkdownInsertItems::toRaw(row.item).toStdString() << " / " << row.selection << " -> "
            << snippet.text.toStdString() << " @" << snippet.caretOffset;
    }
}

TEST(MarkdownSnippet, DiagramsAreFencedMermaidBlocksThatIgnoreTheSelection)
{
    // Offsets count from the start of the snippet, opening fence included. For the Sankey diagram
    // "```mermaid" and its line feed take 11 units, "sankey-beta" and its line feed 12, so 23 is
    // the start of the following line.
    const QList<QPair<I, int>> carets = {
        {I::mermaidFlowchart, 25}, {I::mermaidSequence, 27}, {I::mermaidClass, 25}, {I::mermaidState, 28},
        {I::mermaidGantt, 18},     {I::mermaidPie, 16},      {I::mermaidER, 22},    {I::mermaidMindmap, 20},
        {I::mermaidTimeline, 22},  {I::mermaidGitGraph, 22}, {I::mermaidXYChart, 25}, {I::mermaidC4, 22},
        {I::mermaidSankey, 23},    {I::mermaidQuadrant, 27}, {I::mermaidKanban, 19}, {I::mermaidTreeMap, 25},
    };
    for (const auto &[item, caret] : carets) {
        const InsertSnippet snippet = snippetForInsertItem({}, item);
        EXPECT_TRUE(snippet.text.startsWith(QStringLiteral("```mermaid\n")));
        // The closing fence must stand on its own line and be the very end, with no line feed
        // after it; surrounding blank lines are added on insertion.
        EXPECT_TRUE(snippet.text.endsWith(QStringLiteral("\n```")));
        EXPECT_EQ(snippet.caretOffset, caret) << MarkdownInsertItems::toRaw(item).toStdString();
        // Equality covers the caret too, so a selection may neither enter the diagram nor shift
        // the caret.
        EXPECT_EQ(snippetForInsertItem(QStringLiteral("selected"), item), snippet);
    }
}

// Complements the big table, whose selections are plain ASCII and would give the same caret in
// every counting unit.
TEST(MarkdownSnippet, CaretAtEndCountsUtf16UnitsOfAnEmojiSelection)
{
    // These items come from different families, such as wrappers, line prefixes, fences, spans and
    // callouts, and all of them place the caret at the end when there is a selection.
    for (I item : {I::bold, I::heading2, I::bulletList, I::numberedList, I::codeBlock, I::cssRedText,
                    I::indentLarge, I::calloutBug}) {
        const InsertSnippet snippet = snippetForInsertItem(emoji, item);
        EXPECT_EQ(snippet.caretOffset, snippet.text.size()) << MarkdownInsertItems::toRaw(item).toStdString();
    }
    // A link's caret goes to the address instead: one unit for "[", four for the selection and two
    // for "](" make 7.
    EXPECT_EQ(snippetForInsertItem(emoji, I::link).caretOffset, emoji.size() + 3);
}

// Raw names act as identifiers, so they have to be distinct and convert back to the same item.
// Adding an item means changing both counts of 70 here.
TEST(MarkdownInsertItem, SeventyItemsWithRawValuesTitlesAndIcons)
{
    const auto &all = MarkdownInsertItems::allCases();
    // Fatal on purpose, since first() and last() below need a filled list.
    ASSERT_EQ(all.size(), 70);
    QSet<QString> raws;
    for (I item : all) {
        raws.insert(MarkdownInsertItems::toRaw(item));
        // A full round trip through the name; it would fail for an item that has a raw name but is
        // not recognised when read back.
        EXPECT_EQ(MarkdownInsertItems::fromRaw(MarkdownInsertItems::toRaw(item)), item);
    }
    // A set drops duplicates, so a smaller size means that two items share a raw name.
    EXPECT_EQ(raws.size(), 70);
    // First and last pin the ends of the list order, which a check of the size and the set would
    // not notice.
    EXPECT_EQ(MarkdownInsertItems::toRaw(all.first()), QStringLiteral("heading1"));
    EXPECT_EQ(MarkdownInsertItems::toRaw(all.last()), QStringLiteral("mermaidTreeMap"));
    // Lookup is case-sensitive and reports an unknown name as an empty optional rather than
    // falling back to some item.
    EXPECT_EQ(MarkdownInsertItems::fromRaw(QStringLiteral("Bold")), std::nullopt);
    EXPECT_EQ(MarkdownInsertItems::title(I::cssCustomColor), QStringLiteral("Custom Color..."));
    EXPECT_EQ(MarkdownInsertItems::title(I::indentLarge), QStringLiteral("Large Indent (3 em)"));
    EXPECT_EQ(MarkdownInsertItems::icon(I::calloutAbstract),
              QStringLiteral("bubble.left.and.exclamationmark.bubble.right"));
    EXPECT_EQ(MarkdownInsertItems::icon(I::mermaidER), QStringLiteral("tablecells"));
}
