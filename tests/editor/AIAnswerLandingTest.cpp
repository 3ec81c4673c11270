#include "editor/AIAnswerLanding.h"
#include "editor/AnswerBlockContext.h"

#include "document/MarkdownParser.h"
#include "platform/TextTrim.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The note after an answer arrived in `pieces` at `selection`, as the editor
// makes the edits. Taking out what the answer put in and putting back what it
// replaced gives the note back byte for byte, as the undo pill does.
QString landed(const QString &text, TextRange selection, const QStringList &pieces)
{
    AIAnswerLanding landing(text, selection);
    QString note = text;
    const auto apply = [&note](const QList<AIAnswerLanding::Edit> &edits) {
        for (const AIAnswerLanding::Edit &edit : edits)
            note.replace(edit.range.location, edit.range.length, edit.text);
    };
    for (const QString &piece : pieces)
        apply(landing.take(piece));
    apply(landing.finish());
    const TextRange put = landing.landed();
    const TextRange replaced = landing.replaced();
    EXPECT_EQ(QString(note).replace(put.location, put.length, text.mid(replaced.location, replaced.length)), text);
    // The caret stands in what went in, or past the line feed after it
    // where the answer ends with a fence line and the note has that feed.
    if (put.length > 0) {
        EXPECT_GE(landing.caret(), put.location);
        EXPECT_LE(landing.caret(), put.end() + (note.mid(put.end(), 1) == QLatin1String("\n") ? 1 : 0));
    }
    return note;
}

// Every link of `nodes`, with its words, target and title.
QStringList linksOf(const MarkdownNodes &nodes)
{
    QStringList links;
    for (const MarkdownNode &node : nodes) {
        if (node.kind == MarkdownNode::Kind::link)
            links << node.plainText() + QStringLiteral(" -> ") + node.destination + QLatin1Char(' ')
                         + node.title.value_or(QString());
        links += linksOf(node.content);
        for (const MarkdownNodes &item : node.items)
            links += linksOf(item);
    }
    return links;
}

// The page the program renders from `landed` keeps the block of `note` that
// holds `first` whole: one block of its kind holds `first` and `last`, and
// code or raw HTML holds just what it held. Every other block of the note is
// still there as it was, every link goes where it went and its front matter
// keeps its lines, so nothing after an answer turns into code, hides in a
// comment or leaves a list.
void expectBlockWhole(const QString &note, const QString &landed, const QString &first, const QString &last,
                      bool keepsCode = true)
{
    const MarkdownParser parser;
    // A one-line answer may change words of the front matter, never its lines.
    EXPECT_EQ(MarkdownParser::splitFrontMatter(landed).linesBefore, MarkdownParser::splitFrontMatter(note).linesBefore);
    const MarkdownNodes before = parser.parse(note).nodes;
    const MarkdownNodes after = parser.parse(landed).nodes;
    const auto holding = std::find_if(before.begin(), before.end(), [&](const MarkdownNode &node) {
        return node.plainText().contains(first);
    });
    ASSERT_NE(holding, before.end()) << qPrintable(first);
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const MarkdownNode &node) {
        return node.kind == holding->kind && node.plainText().contains(first) && node.plainText().contains(last);
    })) << qPrintable(landed);
    if (keepsCode && (holding->kind == MarkdownNode::Kind::codeBlock || holding->kind == MarkdownNode::Kind::html)) {
        // The blank lines a block never ended read at its end stay after
        // the answer; raw HTML never ended gains its end marker.
        static const QStringList ends = {QString(), QStringLiteral("-->"), QStringLiteral("?>"), QStringLiteral(">"),
                                         QStringLiteral("]]>"), QStringLiteral("</pre>"), QStringLiteral("</style>")};
        const QString held = trimSpacesAndTabs(QString(holding->text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const MarkdownNode &node) {
            const QString text = trimSpacesAndTabs(QString(node.text).replace(QLatin1Char('\n'), QLatin1Char(' ')));
            return node.kind == holding->kind && text.startsWith(held)
                   && ends.contains(trimSpacesAndTabs(text.mid(held.size())));
        })) << qPrintable(landed);
    }
    EXPECT_EQ(linksOf(after), linksOf(before)) << qPrintable(landed);
    for (auto node = before.begin(); node != before.end(); ++node) {
        if (node == holding)
            continue;
        EXPECT_TRUE(std::any_of(after.begin(), after.end(), [&](const MarkdownNode &other) {
            return other.kind == node->kind && other.plainText() == node->plainText();
        })) << qPrintable(node->plainText()) << " in " << qPrintable(landed);
    }
}

// Whether `nodes`, or the quotes and list items among them, hold a
// paragraph of just `words`.
bool holdsParagraph(const MarkdownNodes &nodes, const QString &words)
{
    return std::any_of(nodes.begin(), nodes.end(), [&](const MarkdownNode &node) {
        return (node.kind == MarkdownNode::Kind::paragraph && node.plainText() == words)
               || holdsParagraph(node.content, words)
               || std::any_of(node.items.begin(), node.items.end(),
                              [&](const MarkdownNodes &item) { return holdsParagraph(item, words); });
    });
}

// An answer of two paragraphs at `target` reads as two paragraphs on the page
// rendered from the note it lands in (not code, raw HTML or a definition's
// text), and every link goes where it went.
void expectAnswerReadAsParagraphs(const QString &text, TextRange target)
{
    const QString note = landed(text, target, {QStringLiteral("First para.\n\nSecond para.\n")});
    const MarkdownParser parser;
    const MarkdownNodes nodes = parser.parse(note).nodes;
    EXPECT_TRUE(holdsParagraph(nodes, QStringLiteral("First para.")) && holdsParagraph(nodes, QStringLiteral("Second para.")))
        << qPrintable(note);
    EXPECT_EQ(linksOf(nodes), linksOf(parser.parse(text).nodes)) << qPrintable(note);
}

} // namespace

TEST(AIAnswerLandingTest, AnswersLandOnLinesOfTheirOwnOutsideTheFrontMatterWithFencesClosed)
{
    struct Case {
        const char *what;
        QString text;
        TextRange selection;
        QStringList pieces;
        QString expected;
    };
    const Case cases[] = {
        {"caret at the start of front matter", QStringLiteral("---\ntitle: A\n---\n# Body\n"), {0, 0},
         {QStringLiteral("\n\n## Summary\n"), QStringLiteral("- one\n")},
         QStringLiteral("---\ntitle: A\n---\n\n## Summary\n- one\n\n# Body\n")},
        {"caret inside front matter, nothing after it", QStringLiteral("---\na: 1\n---"), {5, 0}, {QStringLiteral("Hi")},
         QStringLiteral("---\na: 1\n---\n\nHi")},
        {"caret inside a line, before a space", QStringLiteral("abc def"), {3, 0}, {QStringLiteral("X")},
         QStringLiteral("abc\n\nX\n\ndef")},
        {"caret inside a line, after a space", QStringLiteral("abc  def"), {5, 0}, {QStringLiteral("X")},
         QStringLiteral("abc\n\nX\n\ndef")},
        {"caret after a line's indentation", QStringLiteral("a\n\n    code\n"), {7, 0}, {QStringLiteral("X")},
         QStringLiteral("a\n\nX\n\n    code\n")},
        {"caret after a line's feed, at the end", QStringLiteral("para\n"), {5, 0}, {QStringLiteral("Answer\n")},
         QStringLiteral("para\n\nAnswer\n")},
        {"the empty last line of a note ending with a line feed", QStringLiteral("para\n"), {5, 0},
         {QStringLiteral("Answer")}, QStringLiteral("para\n\nAnswer\n")},
        {"caret between blank lines", QStringLiteral("a\n\n\n\nb"), {3, 0}, {QStringLiteral("\nX\n\n")},
         QStringLiteral("a\n\nX\n\nb")},
        {"empty note", QString(), {0, 0}, {QStringLiteral("\n\n# T"), QStringLiteral("itle\n")}, QStringLiteral("# Title\n")},
        {"white space only", QStringLiteral("ab"), {1, 0}, {QStringLiteral("\n"), QStringLiteral("  \n")}, QStringLiteral("ab")},
        {"cut inside a fence", QStringLiteral("Intro\n\nOutro"), {7, 0},
         {QStringLiteral("Code:\n\n```python\nprint(1)\n")},
         QStringLiteral("Intro\n\nCode:\n\n```python\nprint(1)\n```\n\n\nOutro")},
        {"cut on the fence line itself, at the end", QStringLiteral("Intro"), {5, 0}, {QStringLiteral("~~~~ sh")},
         QStringLiteral("Intro\n\n~~~~ sh\n~~~~\n")},
        {"a shorter or other fence does not close", QString(), {0, 0}, {QStringLiteral("````\n```\n~~~\nx")},
         QStringLiteral("````\n```\n~~~\nx\n````\n")},
        {"an indented fence in a list", QString(), {0, 0}, {QStringLiteral("1. Run\n   ```sh\n   make\n")},
         QStringLiteral("1. Run\n   ```sh\n   make\n   ```\n")},
        {"closed fences and inline code stay", QStringLiteral("z"), {0, 0},
         {QStringLiteral("```\na\n```\nuse ```x``` here")}, QStringLiteral("```\na\n```\nuse ```x``` here\n\nz")},
        {"a one-line answer in place of a selection, as it comes", QStringLiteral("Keep this. OLD. Keep that."),
         {11, 4}, {QStringLiteral(" New"), QStringLiteral(" part.\n")},
         QStringLiteral("Keep this.  New part. Keep that.")},
        {"a one-line answer in place of whole lines ends as they did", QStringLiteral("a\nold line\n\nb"), {2, 10},
         {QStringLiteral("new line")}, QStringLiteral("a\nnew line\n\nb")},
        {"a code block in place of a selection inside a line",
         QStringLiteral("Keep this start. REPLACE THIS PART. Keep this end."), {17, 18},
         {QStringLiteral("```python\nprint(1)\n```\n")},
         QStringLiteral("Keep this start.\n\n```python\nprint(1)\n```\n\n\nKeep this end.")},
        {"paragraphs in place of a selection: the first line break moves them",
         QStringLiteral("Keep this start. REPLACE THIS PART. Keep this end."), {17, 18},
         {QStringLiteral("  One para"), QStringLiteral("graph.\n\n- one\n"), QStringLiteral("- two\n")},
         QStringLiteral("Keep this start.\n\nOne paragraph.\n\n- one\n- two\n\nKeep this end.")},
        {"an answer opening with a line break in place of a selection", QStringLiteral("one two three"), {4, 3},
         {QStringLiteral("\n```\nx")}, QStringLiteral("one\n\n```\nx\n```\n\n\nthree")},
        {"a fence line alone in place of a selection", QStringLiteral("one two"), {4, 3}, {QStringLiteral("```")},
         QStringLiteral("one\n\n```\n```\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(landed(c.text, c.selection, c.pieces), c.expected);
    }
}

// An answer of several lines that would split a line of a list item, a quote,
// a table or a heading keeps the block whole. Each note marks the selection
// with [OLD] (or the caret with ^); each answer arrives whole and in pieces.
TEST(AIAnswerLandingTest, AnswersKeepTheBlockTheyLandInWhole)
{
    struct Answer {
        const char *what;
        QStringList pieces;
    };
    const Answer one{"one line", {QStringLiteral("New "), QStringLiteral("words")}};
    const Answer paragraphs{"paragraphs",
                            {QStringLiteral("First para."), QStringLiteral("\n\nSecond"), QStringLiteral(" para.\n")}};
    const Answer code{"code", {QStringLiteral("```sh\nma"), QStringLiteral("ke\n```\n")}};
    // A fence line with no info string: it closes any backtick fence it stands in.
    const Answer bare{"bare fence", {QStringLiteral("Run:\n``"), QStringLiteral("`\nmake\n`"), QStringLiteral("``\n")}};
    struct Case {
        const char *block;
        QString note;
        // The note after each answer: one line, paragraphs, code.
        QString afterOne;
        QString afterParagraphs;
        QString afterCode;
        // Where given: the note after a bare fence, and the first and last
        // words of the block that the rendered page keeps whole.
        QString afterBare = {};
        QString first = {};
        QString last = {};
    };
    const QString table = QStringLiteral("| h1 | h2 |\n| --- | --- |\n");
    const QString fence = QStringLiteral("Intro.\n\n```python\ny = 2\n");
    // Four spaces make a line code, not a fence, outside lists; in a list
    // item they count from the item's text.
    const QString indentedCode = QStringLiteral("Intro para.\n\n    ```\n    indented code\n\n");
    const QString nested = QStringLiteral("- top\n  - inner\n\n    ```sh\n");
    const QString nestedFence = QStringLiteral("\n\n") + nested + QStringLiteral("    make\n    ```\n");
    // A fence in a quote whose code lines start with ">" (a Python prompt);
    // one in a quote in a list item; one in an item indented with a tab:
    // `code` in their code line, `answer` after their fence.
    const auto pythonPrompts = [](const QString &code, const QString &answer) {
        return QStringLiteral("Intro.\n\n> ```python\n> >>> x = ") + code + QStringLiteral("\n> >>> print(x)\n> ```\n")
               + answer + QStringLiteral("\nAfter para.\n");
    };
    const auto quotedFenceInItem = [](const QString &code, const QString &answer) {
        return QStringLiteral("- item\n  > ```\n  > code ") + code + QStringLiteral("\n  > ```\n") + answer
               + QStringLiteral("- next item\n\nAfter.\n");
    };
    const auto tabbedFenceInItem = [](const QString &code, const QString &answer) {
        return QStringLiteral("Intro.\n\n1. Install:\n\t```sh\n\tapt install foo ") + code + QStringLiteral("\n\t```\n")
               + answer + QStringLiteral("2. Next step\n\nEnd.\n");
    };
    // Raw HTML that only its end marker ends: `line` between its opening
    // and its closing line, `answer` after it.
    const auto raw = [](const char *opening, const QString &line, const char *closing, const QString &answer) {
        return QStringLiteral("Before.\n\n") + QLatin1String(opening) + QLatin1Char('\n') + line + QLatin1Char('\n')
               + QLatin1String(closing) + QLatin1Char('\n') + answer + QStringLiteral("\nAfter.\n");
    };
    const auto rawRow = [&raw](const char *block, const char *opening, const QString &before, const QString &after,
                               const char *closing) {
        const QString line = before + QStringLiteral("OLD") + after;
        return Case{block, raw(opening, before + QLatin1Char('^') + QStringLiteral("OLD") + after, closing, {}),
                    raw(opening, line, closing, QStringLiteral("\nNew words\n")),
                    raw(opening, line, closing, QStringLiteral("\nFirst para.\n\nSecond para.\n")),
                    raw(opening, line, closing, QStringLiteral("\n```sh\nmake\n```\n\n")),
                    raw(opening, line, closing, QStringLiteral("\nRun:\n```\nmake\n```\n\n")), QLatin1String(opening),
                    QLatin1String(closing)};
    };
    // A fence the note ends in, never closed, with the caret after the
    // note's last line feed.
    const QString jsCode = QStringLiteral("Para before the code.\n\n```js\nlet a = 1;\nmore code\n");
    // Link reference definitions, one over three lines, between paragraphs.
    const auto definitions = [](const QString &page, const QString &title, const QString &answer) {
        return QStringLiteral("See [the site][ref] and [other][r2].\n\n[ref]: https://example.com/") + page
               + QStringLiteral(" \"Title\"\n[r2]:\n  https://example.org/path\n  \"Second ") + title
               + QStringLiteral("\"\n") + answer + QStringLiteral("\nEnd para.\n");
    };
    const Case cases[] = {
        {"paragraph", QStringLiteral("Keep [OLD] here."), QStringLiteral("Keep New words here."),
         QStringLiteral("Keep\n\nFirst para.\n\nSecond para.\n\nhere."),
         QStringLiteral("Keep\n\n```sh\nmake\n```\n\n\nhere.")},
        {"start of a list item", QStringLiteral("- [OLD] rest\n- next"), QStringLiteral("- New words rest\n- next"),
         QStringLiteral("- First para.\n\n  Second para.\n\n  rest\n- next"),
         QStringLiteral("- ```sh\n  make\n  ```\n  \n\n  rest\n- next")},
        {"middle of a list item", QStringLiteral("- keep [OLD] rest\n- next"),
         QStringLiteral("- keep New words rest\n- next"),
         QStringLiteral("- keep\n\n  First para.\n\n  Second para.\n\n  rest\n- next"),
         QStringLiteral("- keep\n\n  ```sh\n  make\n  ```\n  \n\n  rest\n- next")},
        {"end of a task item", QStringLiteral("- [ ] keep [OLD]\n- [ ] next"),
         QStringLiteral("- [ ] keep New words\n- [ ] next"),
         QStringLiteral("- [ ] keep\n\n  First para.\n\n  Second para.\n\n- [ ] next"),
         QStringLiteral("- [ ] keep\n\n  ```sh\n  make\n  ```\n  \n\n- [ ] next")},
        {"ordered list item", QStringLiteral("1. keep [OLD] rest\n2. next"),
         QStringLiteral("1. keep New words rest\n2. next"),
         QStringLiteral("1. keep\n\n   First para.\n\n   Second para.\n\n   rest\n2. next"),
         QStringLiteral("1. keep\n\n   ```sh\n   make\n   ```\n   \n\n   rest\n2. next")},
        {"nested list item", QStringLiteral("- top\n  - inner [OLD] rest\n- next"),
         QStringLiteral("- top\n  - inner New words rest\n- next"),
         QStringLiteral("- top\n  - inner\n\n    First para.\n\n    Second para.\n\n    rest\n- next"),
         QStringLiteral("- top\n  - inner\n\n    ```sh\n    make\n    ```\n    \n\n    rest\n- next")},
        {"block quote", QStringLiteral("> keep [OLD] rest\n> more"), QStringLiteral("> keep New words rest\n> more"),
         QStringLiteral("> keep\n>\n> First para.\n>\n> Second para.\n>\n> rest\n> more"),
         QStringLiteral("> keep\n>\n> ```sh\n> make\n> ```\n> \n>\n> rest\n> more")},
        {"start of a quote", QStringLiteral("> [OLD] rest"), QStringLiteral("> New words rest"),
         QStringLiteral("> First para.\n>\n> Second para.\n>\n> rest"),
         QStringLiteral("> ```sh\n> make\n> ```\n> \n>\n> rest")},
        {"lazy line of a quote", QStringLiteral("> first\nkeep [OLD]\n\nAfter"),
         QStringLiteral("> first\nkeep New words\n\nAfter"),
         QStringLiteral("> first\nkeep\n>\n> First para.\n>\n> Second para.\n\nAfter"),
         QStringLiteral("> first\nkeep\n>\n> ```sh\n> make\n> ```\n> \n\nAfter")},
        {"table cell", table + QStringLiteral("| cell [OLD] | other |\n\nAfter"),
         table + QStringLiteral("| cell New words | other |\n\nAfter"),
         table + QStringLiteral("| cell OLD | other |\n\nFirst para.\n\nSecond para.\n\nAfter"),
         table + QStringLiteral("| cell OLD | other |\n\n```sh\nmake\n```\n\n\nAfter")},
        {"table cell, caret", table + QStringLiteral("| ce^ll | other |\n| x | y |\n\nAfter"),
         table + QStringLiteral("| cell | other |\n| x | y |\n\nNew words\n\nAfter"),
         table + QStringLiteral("| cell | other |\n| x | y |\n\nFirst para.\n\nSecond para.\n\nAfter"),
         table + QStringLiteral("| cell | other |\n| x | y |\n\n```sh\nmake\n```\n\n\nAfter")},
        {"table in a quote", QStringLiteral("> | h |\n> | - |\n> | [OLD] |"),
         QStringLiteral("> | h |\n> | - |\n> | New words |"),
         QStringLiteral("> | h |\n> | - |\n> | OLD |\n>\n> First para.\n>\n> Second para.\n"),
         QStringLiteral("> | h |\n> | - |\n> | OLD |\n>\n> ```sh\n> make\n> ```\n")},
        {"heading", QStringLiteral("## Title [OLD]\nBody"), QStringLiteral("## Title New words\nBody"),
         QStringLiteral("## Title OLD\n\nFirst para.\n\nSecond para.\n\nBody"),
         QStringLiteral("## Title OLD\n\n```sh\nmake\n```\n\n\nBody")},
        {"setext heading, caret", QStringLiteral("Ti^tle\n=====\nBody"),
         QStringLiteral("Title\n=====\n\nNew words\n\nBody"),
         QStringLiteral("Title\n=====\n\nFirst para.\n\nSecond para.\n\nBody"),
         QStringLiteral("Title\n=====\n\n```sh\nmake\n```\n\n\nBody")},
        {"list item, caret", QStringLiteral("- keep^ rest"), QStringLiteral("- keep\n\n  New words\n\n  rest"),
         QStringLiteral("- keep\n\n  First para.\n\n  Second para.\n\n  rest"),
         QStringLiteral("- keep\n\n  ```sh\n  make\n  ```\n  \n\n  rest")},
        {"fence in a fence, caret", fence + QStringLiteral("x = ^compute()\n```\n\nAfter."),
         fence + QStringLiteral("x = compute()\n```\n\nNew words\n\nAfter."),
         fence + QStringLiteral("x = compute()\n```\n\nFirst para.\n\nSecond para.\n\nAfter."),
         fence + QStringLiteral("x = compute()\n```\n\n```sh\nmake\n```\n\n\nAfter."),
         fence + QStringLiteral("x = compute()\n```\n\nRun:\n```\nmake\n```\n\n\nAfter."), QStringLiteral("x ="),
         QStringLiteral("y = 2")},
        {"fence in a fence, selection", fence + QStringLiteral("x = [OLD]()\n```\nAfter."),
         fence + QStringLiteral("x = New words()\n```\nAfter."),
         fence + QStringLiteral("x = OLD()\n```\n\nFirst para.\n\nSecond para.\n\nAfter."),
         fence + QStringLiteral("x = OLD()\n```\n\n```sh\nmake\n```\n\n\nAfter."),
         fence + QStringLiteral("x = OLD()\n```\n\nRun:\n```\nmake\n```\n\n\nAfter."), QStringLiteral("x ="),
         QStringLiteral("y = 2")},
        {"indented code holding a fence line, a nested list's fence below",
         indentedCode + QStringLiteral("Para after [OLD] words.") + nestedFence,
         indentedCode + QStringLiteral("Para after New words words.") + nestedFence,
         indentedCode + QStringLiteral("Para after\n\nFirst para.\n\nSecond para.\n\nwords.") + nestedFence,
         indentedCode + QStringLiteral("Para after\n\n```sh\nmake\n```\n\n\nwords.") + nestedFence,
         indentedCode + QStringLiteral("Para after\n\nRun:\n```\nmake\n```\n\n\nwords.") + nestedFence},
        {"fence in a nested list item", nested + QStringLiteral("    ma^ke\n    ```\n\nAfter."),
         nested + QStringLiteral("    make\n    ```\n\n    New words\n\nAfter."),
         nested + QStringLiteral("    make\n    ```\n\n    First para.\n\n    Second para.\n\nAfter."),
         nested + QStringLiteral("    make\n    ```\n\n    ```sh\n    make\n    ```\n    \n\nAfter."),
         nested + QStringLiteral("    make\n    ```\n\n    Run:\n    ```\n    make\n    ```\n    \n\nAfter."),
         QStringLiteral("top"), QStringLiteral("make")},
        {"fence never closed", fence + QStringLiteral("x = [OLD]()\n"), fence + QStringLiteral("x = New words()\n"),
         fence + QStringLiteral("x = OLD()\n```\n\nFirst para.\n\nSecond para.\n"),
         fence + QStringLiteral("x = OLD()\n```\n\n```sh\nmake\n```\n"),
         fence + QStringLiteral("x = OLD()\n```\n\nRun:\n```\nmake\n```\n"), QStringLiteral("x ="),
         QStringLiteral("y = 2")},
        {"fence never closed in a list item, a paragraph after the list",
         QStringLiteral("- Run\n  ```sh\n  ma^ke\n\nAfter."),
         QStringLiteral("- Run\n  ```sh\n  make\n  ```\n\n  New words\n\nAfter."),
         QStringLiteral("- Run\n  ```sh\n  make\n  ```\n\n  First para.\n\n  Second para.\n\nAfter."),
         QStringLiteral("- Run\n  ```sh\n  make\n  ```\n\n  ```sh\n  make\n  ```\n  \n\nAfter."),
         QStringLiteral("- Run\n  ```sh\n  make\n  ```\n\n  Run:\n  ```\n  make\n  ```\n  \n\nAfter."),
         QStringLiteral("Run"), QStringLiteral("make")},
        {"bare fence, caret at the end of its last code line", QStringLiteral("```\nmake all^\n```\n[^1]: Note.\n"),
         QStringLiteral("```\nmake all\n```\n\nNew words\n\n[^1]: Note.\n"),
         QStringLiteral("```\nmake all\n```\n\nFirst para.\n\nSecond para.\n\n[^1]: Note.\n"),
         QStringLiteral("```\nmake all\n```\n\n```sh\nmake\n```\n\n\n[^1]: Note.\n"),
         QStringLiteral("```\nmake all\n```\n\nRun:\n```\nmake\n```\n\n\n[^1]: Note.\n"), QStringLiteral("make all"),
         QStringLiteral("make all")},
        {"fence in a list item", QStringLiteral("1. Run\n   ```sh\n   ma^ke\n   ```\n2. Next"),
         QStringLiteral("1. Run\n   ```sh\n   make\n   ```\n\n   New words\n\n2. Next"),
         QStringLiteral("1. Run\n   ```sh\n   make\n   ```\n\n   First para.\n\n   Second para.\n\n2. Next"),
         QStringLiteral("1. Run\n   ```sh\n   make\n   ```\n\n   ```sh\n   make\n   ```\n   \n\n2. Next"),
         QStringLiteral("1. Run\n   ```sh\n   make\n   ```\n\n   Run:\n   ```\n   make\n   ```\n   \n\n2. Next"),
         QStringLiteral("Run"), QStringLiteral("Next")},
        {"fence in a quote", QStringLiteral("> [!note] Build\n> ```sh\n> ma^ke\n> ```\n> Then test.\n\nAfter."),
         QStringLiteral("> [!note] Build\n> ```sh\n> make\n> ```\n>\n> New words\n>\n> Then test.\n\nAfter."),
         QStringLiteral("> [!note] Build\n> ```sh\n> make\n> ```\n>\n> First para.\n>\n> Second para.\n>\n> Then test.\n\nAfter."),
         QStringLiteral("> [!note] Build\n> ```sh\n> make\n> ```\n>\n> ```sh\n> make\n> ```\n> \n>\n> Then test.\n\nAfter."),
         QStringLiteral("> [!note] Build\n> ```sh\n> make\n> ```\n>\n> Run:\n> ```\n> make\n> ```\n> \n>\n> Then test.\n\nAfter."),
         QStringLiteral("Build"), QStringLiteral("Then test.")},
        {"quoted fence of Python prompts, caret", pythonPrompts(QStringLiteral("^OLDpy"), QString()),
         pythonPrompts(QStringLiteral("OLDpy"), QStringLiteral(">\n> New words\n")),
         pythonPrompts(QStringLiteral("OLDpy"), QStringLiteral(">\n> First para.\n>\n> Second para.\n")),
         pythonPrompts(QStringLiteral("OLDpy"), QStringLiteral(">\n> ```sh\n> make\n> ```\n> \n")),
         pythonPrompts(QStringLiteral("OLDpy"), QStringLiteral(">\n> Run:\n> ```\n> make\n> ```\n> \n")),
         QStringLiteral(">>> x ="), QStringLiteral("print(x)")},
        {"quoted fence of Python prompts, selection", pythonPrompts(QStringLiteral("[OLD]py"), QString()),
         pythonPrompts(QStringLiteral("New wordspy"), QString()),
         pythonPrompts(QStringLiteral("OLDpy"), QStringLiteral(">\n> First para.\n>\n> Second para.\n")),
         pythonPrompts(QStringLiteral("OLDpy"), QStringLiteral(">\n> ```sh\n> make\n> ```\n> \n")),
         pythonPrompts(QStringLiteral("OLDpy"), QStringLiteral(">\n> Run:\n> ```\n> make\n> ```\n> \n")),
         QStringLiteral(">>> x ="), QStringLiteral("print(x)")},
        {"quoted fence, a plain code line under a prompt line, caret",
         QStringLiteral("> ```python\n> >>> x = 1\n> print(^OLDpr)\n> ```\n\nAfter.\n"),
         QStringLiteral("> ```python\n> >>> x = 1\n> print(OLDpr)\n> ```\n>\n> New words\n\nAfter.\n"),
         QStringLiteral("> ```python\n> >>> x = 1\n> print(OLDpr)\n> ```\n>\n> First para.\n>\n> Second para.\n\nAfter.\n"),
         QStringLiteral("> ```python\n> >>> x = 1\n> print(OLDpr)\n> ```\n>\n> ```sh\n> make\n> ```\n> \n\nAfter.\n"),
         QStringLiteral("> ```python\n> >>> x = 1\n> print(OLDpr)\n> ```\n>\n> Run:\n> ```\n> make\n> ```\n> \n\nAfter.\n"),
         QStringLiteral(">>> x ="), QStringLiteral("print(OLDpr)")},
        {"fence in a quote in a list item, caret", quotedFenceInItem(QStringLiteral("^OLDiq"), QString()),
         quotedFenceInItem(QStringLiteral("OLDiq"), QStringLiteral("  >\n  > New words\n  >\n")),
         quotedFenceInItem(QStringLiteral("OLDiq"), QStringLiteral("  >\n  > First para.\n  >\n  > Second para.\n  >\n")),
         quotedFenceInItem(QStringLiteral("OLDiq"), QStringLiteral("  >\n  > ```sh\n  > make\n  > ```\n  > \n  >\n")),
         quotedFenceInItem(QStringLiteral("OLDiq"), QStringLiteral("  >\n  > Run:\n  > ```\n  > make\n  > ```\n  > \n  >\n")),
         QStringLiteral("item"), QStringLiteral("next item")},
        {"fence in a list item indented with a tab, caret", tabbedFenceInItem(QStringLiteral("^OLDtb"), QString()),
         tabbedFenceInItem(QStringLiteral("OLDtb"), QStringLiteral("\n   New words\n\n")),
         tabbedFenceInItem(QStringLiteral("OLDtb"), QStringLiteral("\n   First para.\n\n   Second para.\n\n")),
         tabbedFenceInItem(QStringLiteral("OLDtb"), QStringLiteral("\n   ```sh\n   make\n   ```\n   \n\n")),
         tabbedFenceInItem(QStringLiteral("OLDtb"), QStringLiteral("\n   Run:\n   ```\n   make\n   ```\n   \n\n")),
         QStringLiteral("Install:"), QStringLiteral("Next step")},
        {"fence in a list item indented with a tab, selection", tabbedFenceInItem(QStringLiteral("[OLD]tb"), QString()),
         tabbedFenceInItem(QStringLiteral("New wordstb"), QString()),
         tabbedFenceInItem(QStringLiteral("OLDtb"), QStringLiteral("\n   First para.\n\n   Second para.\n\n")),
         tabbedFenceInItem(QStringLiteral("OLDtb"), QStringLiteral("\n   ```sh\n   make\n   ```\n   \n\n")),
         tabbedFenceInItem(QStringLiteral("OLDtb"), QStringLiteral("\n   Run:\n   ```\n   make\n   ```\n   \n\n")),
         QStringLiteral("Install:"), QStringLiteral("Next step")},
        {"indented code, caret", QStringLiteral("Intro.\n\n    code ^OLDic more\n    second\n\nAfter.\n"),
         QStringLiteral("Intro.\n\n    code OLDic more\n    second\n\nNew words\n\nAfter.\n"),
         QStringLiteral("Intro.\n\n    code OLDic more\n    second\n\nFirst para.\n\nSecond para.\n\nAfter.\n"),
         QStringLiteral("Intro.\n\n    code OLDic more\n    second\n\n```sh\nmake\n```\n\n\nAfter.\n"),
         QStringLiteral("Intro.\n\n    code OLDic more\n    second\n\nRun:\n```\nmake\n```\n\n\nAfter.\n"),
         QStringLiteral("code OLDic"), QStringLiteral("second")},
        {"indented code in a list item, caret", QStringLiteral("- item\n\n      code ^OLDli\n      more\n- next\n\nAfter.\n"),
         QStringLiteral("- item\n\n      code OLDli\n      more\n\n  New words\n\n- next\n\nAfter.\n"),
         QStringLiteral("- item\n\n      code OLDli\n      more\n\n  First para.\n\n  Second para.\n\n- next\n\nAfter.\n"),
         QStringLiteral("- item\n\n      code OLDli\n      more\n\n  ```sh\n  make\n  ```\n  \n\n- next\n\nAfter.\n"),
         QStringLiteral("- item\n\n      code OLDli\n      more\n\n  Run:\n  ```\n  make\n  ```\n  \n\n- next\n\nAfter.\n"),
         QStringLiteral("item"), QStringLiteral("next")},
        {"quoted fence of Python prompts under front matter, caret",
         QStringLiteral("---\ntitle: A\n---\n> ```python\n> >>> x = ^OLD\n> >>> y\n> ```\nAfter.\n"),
         QStringLiteral("---\ntitle: A\n---\n> ```python\n> >>> x = OLD\n> >>> y\n> ```\n>\n> New words\n>\nAfter.\n"),
         QStringLiteral("---\ntitle: A\n---\n> ```python\n> >>> x = OLD\n> >>> y\n> ```\n>\n> First para.\n>\n> Second para.\n>\nAfter.\n"),
         QStringLiteral("---\ntitle: A\n---\n> ```python\n> >>> x = OLD\n> >>> y\n> ```\n>\n> ```sh\n> make\n> ```\n> \n>\nAfter.\n"),
         QStringLiteral("---\ntitle: A\n---\n> ```python\n> >>> x = OLD\n> >>> y\n> ```\n>\n> Run:\n> ```\n> make\n> ```\n> \n>\nAfter.\n"),
         QStringLiteral(">>> x ="), QStringLiteral(">>> y")},
        {"quoted fence of Python prompts with CRLF line ends, caret",
         QStringLiteral("Intro.\r\n\r\n> ```python\r\n> >>> x = ^OLD\r\n> >>> y\r\n> ```\r\n\r\nAfter.\r\n"),
         QStringLiteral("Intro.\r\n\r\n> ```python\r\n> >>> x = OLD\r\n> >>> y\r\n> ```\r\n>\n> New words\n\r\nAfter.\r\n"),
         QStringLiteral("Intro.\r\n\r\n> ```python\r\n> >>> x = OLD\r\n> >>> y\r\n> ```\r\n>\n> First para.\n>\n> Second para.\n\r\nAfter.\r\n"),
         QStringLiteral("Intro.\r\n\r\n> ```python\r\n> >>> x = OLD\r\n> >>> y\r\n> ```\r\n>\n> ```sh\n> make\n> ```\n> \n\r\nAfter.\r\n"),
         QStringLiteral("Intro.\r\n\r\n> ```python\r\n> >>> x = OLD\r\n> >>> y\r\n> ```\r\n>\n> Run:\n> ```\n> make\n> ```\n> \n\r\nAfter.\r\n"),
         QStringLiteral(">>> x ="), QStringLiteral(">>> y")},
        {"front matter, selection", QStringLiteral("---\ntitle: Demo [OLD] here\n---\n# Body\n"),
         QStringLiteral("---\ntitle: Demo New words here\n---\n# Body\n"),
         QStringLiteral("---\ntitle: Demo OLD here\n---\n\nFirst para.\n\nSecond para.\n\n# Body\n"),
         QStringLiteral("---\ntitle: Demo OLD here\n---\n\n```sh\nmake\n```\n\n\n# Body\n"),
         QStringLiteral("---\ntitle: Demo OLD here\n---\n\nRun:\n```\nmake\n```\n\n\n# Body\n"),
         QStringLiteral("Body"), QStringLiteral("Body")},
        {"footnote, selection", QStringLiteral("Text[^1].\n\n[^1]: Footnote [OLD] text here.\n\nAfter."),
         QStringLiteral("Text[^1].\n\n[^1]: Footnote New words text here.\n\nAfter."),
         QStringLiteral("Text[^1].\n\n[^1]: Footnote\n    First para.\n    Second para.\n    text here.\n\nAfter."),
         QStringLiteral("Text[^1].\n\n[^1]: Footnote\n    ```sh\n    make\n    ```\n    text here.\n\nAfter."),
         QStringLiteral("Text[^1].\n\n[^1]: Footnote\n    Run:\n    ```\n    make\n    ```\n    text here.\n\nAfter."),
         QStringLiteral("Footnote"), QStringLiteral("text here.")},
        {"footnote with indented lines, caret at a line's end",
         QStringLiteral("[^n]: Footnote\u00ab\u00bb\n      text here.\n[^m]: Other."),
         QStringLiteral("[^n]: Footnote\n      New words\n      text here.\n[^m]: Other."),
         QStringLiteral("[^n]: Footnote\n      First para.\n      Second para.\n      text here.\n[^m]: Other."),
         QStringLiteral("[^n]: Footnote\n      ```sh\n      make\n      ```\n      text here.\n[^m]: Other."),
         QStringLiteral("[^n]: Footnote\n      Run:\n      ```\n      make\n      ```\n      text here.\n[^m]: Other."),
         QStringLiteral("Footnote"), QStringLiteral("Other.")},
        {"caret at an item's end, an item below", QStringLiteral("- one^\n- two"),
         QStringLiteral("- one\n\n  New words\n\n- two"),
         QStringLiteral("- one\n\n  First para.\n\n  Second para.\n\n- two"),
         QStringLiteral("- one\n\n  ```sh\n  make\n  ```\n  \n\n- two"),
         QStringLiteral("- one\n\n  Run:\n  ```\n  make\n  ```\n  \n\n- two"), QStringLiteral("one"),
         QStringLiteral("two")},
        {"caret at a nested item's end, a blank line and an item below", QStringLiteral("- top\n  - inner^\n\n- next"),
         QStringLiteral("- top\n  - inner\n\n    New words\n\n- next"),
         QStringLiteral("- top\n  - inner\n\n    First para.\n\n    Second para.\n\n- next"),
         QStringLiteral("- top\n  - inner\n\n    ```sh\n    make\n    ```\n    \n\n- next"),
         QStringLiteral("- top\n  - inner\n\n    Run:\n    ```\n    make\n    ```\n    \n\n- next"), QStringLiteral("top"),
         QStringLiteral("next")},
        {"caret at an item's end, a lazy line below", QStringLiteral("- one^\nlazy\n\nAfter."),
         QStringLiteral("- one\n\n  New words\n\n  lazy\n\nAfter."),
         QStringLiteral("- one\n\n  First para.\n\n  Second para.\n\n  lazy\n\nAfter."),
         QStringLiteral("- one\n\n  ```sh\n  make\n  ```\n  \n\n  lazy\n\nAfter."),
         QStringLiteral("- one\n\n  Run:\n  ```\n  make\n  ```\n  \n\n  lazy\n\nAfter."), QStringLiteral("one"),
         QStringLiteral("lazy")},
        {"caret at a quote line's end, more quote below", QStringLiteral("> one^\n> two\n\nAfter."),
         QStringLiteral("> one\n>\n> New words\n>\n> two\n\nAfter."),
         QStringLiteral("> one\n>\n> First para.\n>\n> Second para.\n>\n> two\n\nAfter."),
         QStringLiteral("> one\n>\n> ```sh\n> make\n> ```\n> \n>\n> two\n\nAfter."),
         QStringLiteral("> one\n>\n> Run:\n> ```\n> make\n> ```\n> \n>\n> two\n\nAfter."), QStringLiteral("one"),
         QStringLiteral("two")},
        {"selection over a line feed inside a quote", QStringLiteral("> quoted OLD \u00abtext here\n> second\u00bb\n> quote line"),
         QStringLiteral("> quoted OLD New words\n> quote line"),
         QStringLiteral("> quoted OLD\n>\n> First para.\n>\n> Second para.\n>\n> quote line"),
         QStringLiteral("> quoted OLD\n>\n> ```sh\n> make\n> ```\n> \n>\n> quote line"),
         QStringLiteral("> quoted OLD\n>\n> Run:\n> ```\n> make\n> ```\n> \n>\n> quote line"), QStringLiteral("quoted"),
         QStringLiteral("quote line")},
        {"selection ending with a line feed inside a quote", QStringLiteral("> quoted \u00abOLD\n\u00bb> quote line"),
         QStringLiteral("> quoted New words\n> quote line"),
         QStringLiteral("> quoted\n>\n> First para.\n>\n> Second para.\n>\n> quote line"),
         QStringLiteral("> quoted\n>\n> ```sh\n> make\n> ```\n> \n>\n> quote line"),
         QStringLiteral("> quoted\n>\n> Run:\n> ```\n> make\n> ```\n> \n>\n> quote line"), QStringLiteral("quoted"),
         QStringLiteral("quote line")},
        {"fence never closed, caret after the note's last line feed", jsCode + QLatin1Char('^'),
         jsCode + QStringLiteral("```\n\nNew words\n"), jsCode + QStringLiteral("```\n\nFirst para.\n\nSecond para.\n"),
         jsCode + QStringLiteral("```\n\n```sh\nmake\n```\n"), jsCode + QStringLiteral("```\n\nRun:\n```\nmake\n```\n"),
         QStringLiteral("let a = 1;"), QStringLiteral("more code")},
        {"tilde fence never closed on the first line, a blank line, caret after the last line feed",
         QStringLiteral("~~~\nall of it\n\n^"), QStringLiteral("~~~\nall of it\n~~~\n\nNew words\n\n"),
         QStringLiteral("~~~\nall of it\n~~~\n\nFirst para.\n\nSecond para.\n\n"),
         QStringLiteral("~~~\nall of it\n~~~\n\n```sh\nmake\n```\n\n"),
         QStringLiteral("~~~\nall of it\n~~~\n\nRun:\n```\nmake\n```\n\n"), QStringLiteral("all of it"),
         QStringLiteral("all of it")},
        rawRow("comment, caret", "<!-- a note", QStringLiteral("to "), QStringLiteral("cm self"), "-->"),
        rawRow("processing instruction, caret", "<?php", QStringLiteral("echo "), QStringLiteral("ph;"), "?>"),
        rawRow("declaration, caret", "<!DOCTYPE html", QStringLiteral("a "), QStringLiteral("dt"), ">"),
        rawRow("CDATA, caret", "<![CDATA[", QStringLiteral("raw "), QStringLiteral("cd data"), "]]>"),
        rawRow("style element, caret", "<style>", QStringLiteral("p { color: "), QStringLiteral("st; }"), "</style>"),
        rawRow("pre element, caret", "<pre>", QStringLiteral("raw "), QStringLiteral("pr text"), "</pre>"),
        {"comment, selection", raw("<!-- a note", QStringLiteral("to [OLD]cm self"), "-->", {}),
         raw("<!-- a note", QStringLiteral("to New wordscm self"), "-->", {}),
         raw("<!-- a note", QStringLiteral("to OLDcm self"), "-->", QStringLiteral("\nFirst para.\n\nSecond para.\n")),
         raw("<!-- a note", QStringLiteral("to OLDcm self"), "-->", QStringLiteral("\n```sh\nmake\n```\n\n")),
         raw("<!-- a note", QStringLiteral("to OLDcm self"), "-->", QStringLiteral("\nRun:\n```\nmake\n```\n\n")),
         QStringLiteral("<!-- a note"), QStringLiteral("-->")},
        {"comment never closed, caret", QStringLiteral("Intro.\n\n<!-- open\nnote ^text\n"),
         QStringLiteral("Intro.\n\n<!-- open\nnote text\n-->\n\nNew words\n"),
         QStringLiteral("Intro.\n\n<!-- open\nnote text\n-->\n\nFirst para.\n\nSecond para.\n"),
         QStringLiteral("Intro.\n\n<!-- open\nnote text\n-->\n\n```sh\nmake\n```\n"),
         QStringLiteral("Intro.\n\n<!-- open\nnote text\n-->\n\nRun:\n```\nmake\n```\n"), QStringLiteral("<!-- open"),
         QStringLiteral("note text")},
        {"comment never closed, caret after the note's last line feed", QStringLiteral("<!-- open\nnote\n^"),
         QStringLiteral("<!-- open\nnote\n-->\n\nNew words\n"),
         QStringLiteral("<!-- open\nnote\n-->\n\nFirst para.\n\nSecond para.\n"),
         QStringLiteral("<!-- open\nnote\n-->\n\n```sh\nmake\n```\n"),
         QStringLiteral("<!-- open\nnote\n-->\n\nRun:\n```\nmake\n```\n"), QStringLiteral("<!-- open"),
         QStringLiteral("note")},
        {"comment never closed in a quote, caret", QStringLiteral("> <!-- a\n> b^c\n\nAfter.\n"),
         QStringLiteral("> <!-- a\n> bc\n> -->\n>\n> New words\n\nAfter.\n"),
         QStringLiteral("> <!-- a\n> bc\n> -->\n>\n> First para.\n>\n> Second para.\n\nAfter.\n"),
         QStringLiteral("> <!-- a\n> bc\n> -->\n>\n> ```sh\n> make\n> ```\n> \n\nAfter.\n"),
         QStringLiteral("> <!-- a\n> bc\n> -->\n>\n> Run:\n> ```\n> make\n> ```\n> \n\nAfter.\n"), QStringLiteral("<!-- a"),
         QStringLiteral("bc")},
        {"link reference definition, caret", definitions(QStringLiteral("pa^ge"), QStringLiteral("title"), {}),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\nNew words\n")),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\nFirst para.\n\nSecond para.\n")),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\n```sh\nmake\n```\n\n")),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\nRun:\n```\nmake\n```\n\n")),
         QStringLiteral("the site"), QStringLiteral("other")},
        {"link reference definition's title on a line of its own, caret",
         definitions(QStringLiteral("page"), QStringLiteral("ti^tle"), {}),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\nNew words\n")),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\nFirst para.\n\nSecond para.\n")),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\n```sh\nmake\n```\n\n")),
         definitions(QStringLiteral("page"), QStringLiteral("title"), QStringLiteral("\nRun:\n```\nmake\n```\n\n")),
         QStringLiteral("the site"), QStringLiteral("other")},
        {"link reference definition before a paragraph's text, caret", QStringLiteral("[a]: /ur^l\nText after [a].\n"),
         QStringLiteral("[a]: /url\n\nNew words\n\nText after [a].\n"),
         QStringLiteral("[a]: /url\n\nFirst para.\n\nSecond para.\n\nText after [a].\n"),
         QStringLiteral("[a]: /url\n\n```sh\nmake\n```\n\n\nText after [a].\n"),
         QStringLiteral("[a]: /url\n\nRun:\n```\nmake\n```\n\n\nText after [a].\n"), QStringLiteral("Text after"),
         QStringLiteral("Text after")},
        {"link reference definition in a quote, caret", QStringLiteral("> See [x][q].\n>\n> [q]: /u^rl\n\nAfter.\n"),
         QStringLiteral("> See [x][q].\n>\n> [q]: /url\n>\n> New words\n\nAfter.\n"),
         QStringLiteral("> See [x][q].\n>\n> [q]: /url\n>\n> First para.\n>\n> Second para.\n\nAfter.\n"),
         QStringLiteral("> See [x][q].\n>\n> [q]: /url\n>\n> ```sh\n> make\n> ```\n> \n\nAfter.\n"),
         QStringLiteral("> See [x][q].\n>\n> [q]: /url\n>\n> Run:\n> ```\n> make\n> ```\n> \n\nAfter.\n"),
         QStringLiteral("See x"), QStringLiteral("See x")},
        {"selection over a line feed inside a list item", QStringLiteral("- item \u00abOLD\n  more\u00bb rest\n- next"),
         QStringLiteral("- item New words rest\n- next"),
         QStringLiteral("- item\n\n  First para.\n\n  Second para.\n\n  rest\n- next"),
         QStringLiteral("- item\n\n  ```sh\n  make\n  ```\n  \n\n  rest\n- next"),
         QStringLiteral("- item\n\n  Run:\n  ```\n  make\n  ```\n  \n\n  rest\n- next"), QStringLiteral("item"),
         QStringLiteral("next")},
    };
    for (const Case &c : cases) {
        QString text = c.note;
        TextRange selection;
        if (const qsizetype open = text.indexOf(QChar(0xab)); open >= 0) {
            const qsizetype close = text.indexOf(QChar(0xbb));
            text.remove(close, 1);
            text.remove(open, 1);
            selection = {int(open), int(close - open - 1)};
        } else if (const qsizetype open = text.indexOf(QLatin1String("[OLD]")); open >= 0) {
            text.replace(open, 5, QStringLiteral("OLD"));
            selection = {int(open), 3};
        } else {
            const qsizetype caret = text.indexOf(QLatin1Char('^'));
            text.remove(caret, 1);
            selection = {int(caret), 0};
        }
        const std::pair<const Answer *, QString> answers[] = {
            {&one, c.afterOne}, {&paragraphs, c.afterParagraphs}, {&code, c.afterCode}, {&bare, c.afterBare}};
        for (const auto &[answer, expected] : answers) {
            if (expected.isEmpty())
                continue;
            SCOPED_TRACE(std::string(c.block) + ", " + answer->what);
            EXPECT_EQ(landed(text, selection, answer->pieces), expected);
            EXPECT_EQ(landed(text, selection, {answer->pieces.join(QString())}), expected);
            // A one-line answer in place of a selection goes in as it comes,
            // in code too.
            if (!c.first.isEmpty())
                expectBlockWhole(text, expected, c.first, c.last, answer != &one || selection.length == 0);
        }
    }
}

TEST(AIAnswerLandingTest, TheBlockAroundAnAnswerIsToldFromTheLineAndItsNeighbours)
{
    using Kind = AnswerBlockContext::Kind;
    struct Case {
        const char *what;
        QString text;
        TextRange target;
        Kind kind;
        QString prefix;
        // A fence never closed: the line that closes it.
        std::optional<QString> closing = {};
    };
    const Case cases[] = {
        {"a paragraph", QStringLiteral("one two three"), {4, 3}, Kind::none, {}},
        {"a whole heading line", QStringLiteral("## Title\nx"), {0, 8}, Kind::none, {}},
        {"a heading's words", QStringLiteral("## Title\nx"), {3, 5}, Kind::after, {}},
        {"a caret at a heading's end", QStringLiteral("## Title\nx"), {8, 0}, Kind::none, {}},
        {"a selection out of a list", QStringLiteral("- a\n\nb"), {2, 4}, Kind::none, {}},
        {"a selection out of a quote", QStringLiteral("> a\n\n> b"), {2, 5}, Kind::none, {}},
        {"a selection over a line feed in a quote", QStringLiteral("> a\n> b"), {2, 5}, Kind::continues,
         QStringLiteral("> ")},
        {"a selection from an item's words into the next item", QStringLiteral("- a\n- b"), {2, 5}, Kind::continues,
         QStringLiteral("  ")},
        {"a list item's marker", QStringLiteral("- item"), {0, 2}, Kind::none, {}},
        {"a caret at an item's end", QStringLiteral("- item"), {6, 0}, Kind::none, {}},
        {"a caret at an item's end, an item below", QStringLiteral("- item\n- b"), {6, 0}, Kind::continues,
         QStringLiteral("  ")},
        {"a caret at an item's end, a paragraph after a blank line", QStringLiteral("- item\n\nb"), {6, 0},
         Kind::none, {}},
        {"a caret at a quote's end, a blank line below", QStringLiteral("> q\n\n> r"), {3, 0}, Kind::none, {}},
        {"a footnote's words", QStringLiteral("[^1]: a b"), {8, 1}, Kind::continues, QStringLiteral("    ")},
        {"a footnote's label", QStringLiteral("[^1]: a b"), {2, 1}, Kind::none, {}},
        {"a caret at a footnote's end, the next definition below", QStringLiteral("[^1]: a\n[^2]: b"), {7, 0},
         Kind::none, {}},
        {"an item's words", QStringLiteral("  * item"), {4, 4}, Kind::continues, QStringLiteral("    ")},
        {"a quoted item", QStringLiteral("> 10. item"), {6, 4}, Kind::continues, QStringLiteral(">     ")},
        {"nested quotes", QStringLiteral(">> deep"), {3, 4}, Kind::continues, QStringLiteral("> > ")},
        {"an indented line of an item", QStringLiteral("- a\n\n  more"), {7, 4}, Kind::continues,
         QStringLiteral("  ")},
        {"a thematic break is no item", QStringLiteral("* * *"), {2, 1}, Kind::none, {}},
        {"inside a code fence", QStringLiteral("```\n- keep OLD\n```"), {11, 3}, Kind::after, {}},
        {"over lines of a code fence", QStringLiteral("```\na\nb\n```\nc"), {4, 3}, Kind::after, {}},
        {"from a code fence out of it", QStringLiteral("```\na\n```\nc"), {4, 7}, Kind::none, {}},
        {"before an opening fence", QStringLiteral("x\n  ```\na\n```"), {2, 2}, Kind::none, {}},
        {"at the end of an opening fence", QStringLiteral("```sh\na\n```"), {5, 0}, Kind::after, {}},
        {"a fence in a quote", QStringLiteral("> ```\n> a\n> ```\nb"), {8, 1}, Kind::after, QStringLiteral("> ")},
        {"a quote's line after its fence", QStringLiteral("> ```\n> a\n> ```\n> b"), {18, 1}, Kind::continues,
         QStringLiteral("> ")},
        {"a quoted line of a fence in a list item", QStringLiteral("- a\n\n  ```\n  > b\n  ```"), {15, 1},
         Kind::after, QStringLiteral("  ")},
        {"indented code holding a fence line", QStringLiteral("Intro.\n\n    ```\n    code\n\nPara OLD."), {31, 3},
         Kind::none, {}},
        {"a fence four spaces in, in a nested item", QStringLiteral("- a\n  - b\n\n    ```\n    c\n    ```"), {23, 1},
         Kind::after, QStringLiteral("    ")},
        {"a fence six spaces in, in an item: indented code of the item", QStringLiteral("- a\n\n      ```\n      c\n\nd"),
         {21, 1}, Kind::after, QStringLiteral("  ")},
        {"a quoted fence whose code lines start with \">\"",
         QStringLiteral("Intro.\n\n> ```python\n> >>> x = OLDpy\n> >>> print(x)\n> ```\n\nAfter para.\n"), {30, 0},
         Kind::after, QStringLiteral("> ")},
        {"a quoted fence, a plain code line under a prompt line",
         QStringLiteral("> ```python\n> >>> x = 1\n> print(OLDpr)\n> ```\n"), {32, 5}, Kind::after, QStringLiteral("> ")},
        {"a fence in a quote in a list item", QStringLiteral("- item\n  > ```\n  > code OLDiq\n  > ```\n- next item\n"),
         {24, 0}, Kind::after, QStringLiteral("  > ")},
        {"a fence in a list item indented with a tab",
         QStringLiteral("Intro.\n\n1. Install:\n\t```sh\n\tapt install foo OLDtb\n\t```\n2. Next step\n"), {44, 5},
         Kind::after, QStringLiteral("   ")},
        {"a fence never closed in a list item indented with a tab", QStringLiteral("1. Install:\n\t```sh\n\tapt OLD\n2. Next"),
         {24, 3}, Kind::after, QStringLiteral("   "), QStringLiteral("    ```")},
        {"a tab after an item's marker, to the fourth column", QStringLiteral("-\titem OLD"), {7, 3}, Kind::continues,
         QStringLiteral("    ")},
        {"a tab after a quoted item's marker, one column past it", QStringLiteral("> -\titem OLD"), {9, 3},
         Kind::continues, QStringLiteral(">   ")},
        {"indented code", QStringLiteral("Intro.\n\n    code OLD more\n    second\n\nAfter.\n"), {17, 0}, Kind::after, {}},
        {"the start of indented code", QStringLiteral("Intro.\n\n    code\n"), {12, 0}, Kind::none, {}},
        {"a fence never closed", QStringLiteral("x\n\n~~~~\na\n\n"), {8, 1}, Kind::after, {},
         QStringLiteral("~~~~")},
        {"a fence never closed in a quote", QStringLiteral("> ```\n> a\n\nb"), {8, 1}, Kind::after,
         QStringLiteral("> "), QStringLiteral("> ```")},
        {"a fence never closed in an item", QStringLiteral("1. x\n   ```\n   a\nb"), {15, 1}, Kind::after,
         QStringLiteral("   "), QStringLiteral("   ```")},
        {"a fence never closed in a quote in a quote, the outer quote going on",
         QStringLiteral("> > ```sh\n> > make\n>\n> After."), {16, 0}, Kind::after, QStringLiteral("> > "),
         QStringLiteral("> > ```")},
        {"a fence never closed in an item, a link reference definition after it",
         QStringLiteral("1. ```sh\n   make\n[a]: /url\n\nAfter.\n"), {14, 0}, Kind::after, QStringLiteral("   "),
         QStringLiteral("   ```")},
        {"pipes without a delimiter row", QStringLiteral("a | b\nc | d"), {0, 1}, Kind::none, {}},
        {"a caret at a table's start", QStringLiteral("| a |\n| - |"), {0, 0}, Kind::none, {}},
        {"a caret at a table's end", QStringLiteral("| a |\n| - |"), {11, 0}, Kind::none, {}},
        {"a caret in a table", QStringLiteral("| a |\n| - |"), {6, 0}, Kind::after, {}},
        {"after the last line feed, in a fence never closed", QStringLiteral("```\na\n"), {6, 0}, Kind::after, {},
         QStringLiteral("```")},
        {"after the last line feed, in a fence never closed with blank lines", QStringLiteral("~~~~\na\n\n\n"), {9, 0},
         Kind::after, {}, QStringLiteral("~~~~")},
        {"on a blank line after the code of a fence never closed", QStringLiteral("```\na\n\nb\n\n\n"), {10, 0},
         Kind::after, {}, QStringLiteral("```")},
        {"in a comment", QStringLiteral("<!-- a\nb -->\nc"), {8, 0}, Kind::after, {}},
        {"in a pre element", QStringLiteral("<pre>\nx y\n</pre>\n"), {7, 1}, Kind::after, {}},
        {"in raw HTML a blank line ends", QStringLiteral("<div>\nx y\n</div>"), {7, 0}, Kind::after, {}},
        {"in a declaration", QStringLiteral("<!DOCTYPE html>\n"), {4, 0}, Kind::after, {}},
        {"in a comment never closed", QStringLiteral("x\n\n<!-- a\nb\n\n"), {10, 0}, Kind::after, {},
         QStringLiteral("-->")},
        {"in a style element never closed in a quote", QStringLiteral("> <style>\n> p {}\n\nc"), {12, 0}, Kind::after,
         QStringLiteral("> "), QStringLiteral("> </style>")},
        {"after the last line feed, in a comment never closed", QStringLiteral("<!--\na\n"), {7, 0}, Kind::after, {},
         QStringLiteral("-->")},
        {"in a link reference definition", QStringLiteral("[a]: /url\n\nb"), {6, 0}, Kind::after, {}},
        {"over a link reference definition's lines", QStringLiteral("[a]:\n/url\n\nb"), {1, 5}, Kind::after, {}},
        {"in a link reference definition before text", QStringLiteral("[a]: /u\nText"), {5, 0}, Kind::after, {}},
        {"in a link reference definition in a list item", QStringLiteral("- [a]: /u\n- b"), {7, 0}, Kind::after,
         QStringLiteral("  ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const AnswerBlockContext context = AnswerBlockContext::of(c.text, c.target);
        EXPECT_EQ(context.kind, c.kind);
        EXPECT_EQ(context.prefix, c.prefix);
        EXPECT_EQ(context.closing, c.closing);
        if (c.kind == Kind::after && !c.closing && c.text.startsWith(QLatin1String("```"))) {
            EXPECT_EQ(c.text.mid(context.blockEnd - 3, 3), QStringLiteral("```"));
        }
        if (c.kind == Kind::after)
            expectAnswerReadAsParagraphs(c.text, c.target);
    }
}

// Where nothing holds an answer in a block, it goes where it is: a fence
// closed or in a quote that the text's last line break ends, a caret before
// raw HTML or link reference definitions, a selection reaching out of them,
// the text after definitions.
TEST(AIAnswerLandingTest, NoBlockHoldsAnAnswerBesideCodeRawHtmlOrDefinitions)
{
    struct Case {
        const char *what;
        QString text;
        TextRange target;
    };
    const Case cases[] = {
        {"after the last line feed, a fence closed", QStringLiteral("```\na\n```\n"), {10, 0}},
        {"after the last line feed, a fence never closed in a quote", QStringLiteral("> ```\n> a\n"), {10, 0}},
        {"at the start of a comment", QStringLiteral("<!-- a\nb -->\nc"), {0, 0}},
        {"at the start of a link reference definition", QStringLiteral("[a]: /url\n\nb"), {0, 0}},
        {"from a link reference definition out of it", QStringLiteral("[a]: /url\n\nb"), {6, 6}},
        {"in the text after a link reference definition", QStringLiteral("[a]: /u\nText"), {10, 1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(AnswerBlockContext::of(c.text, c.target).kind, AnswerBlockContext::Kind::none);
        expectAnswerReadAsParagraphs(c.text, c.target);
    }
}

// An answer that ends with a fence line, its own or one that closes it,
// leaves the caret on the line after the fence (past the markers of its
// quote, and in a list item past the item's indentation), where keys typed
// next cannot make the fence line text and the rest of the note code, nor
// leave the item and split its list. With text below the answer, that line
// is one the answer adds, a blank line above the text, so that what is
// typed there does not continue the paragraph below. The expected note
// marks the caret with "^".
TEST(AIAnswerLandingTest, AnAnswerEndingWithAFenceLeavesTheCaretOnTheLineAfterIt)
{
    struct Case {
        const char *what;
        QString text;
        int caret;
        QString answer;
        QString expected;
    };
    const Case cases[] = {
        {"its own fence, a paragraph after it", QStringLiteral("Intro\n\nOutro"), 5,
         QStringLiteral("```sh\nmake\n```\n"), QStringLiteral("Intro\n\n```sh\nmake\n```\n^\n\nOutro")},
        {"its own fence at the note's end", QStringLiteral("Intro"), 5, QStringLiteral("```sh\nmake\n```"),
         QStringLiteral("Intro\n\n```sh\nmake\n```\n^")},
        {"its own fence at the end of a note ending with a line feed", QStringLiteral("Intro\n"), 6,
         QStringLiteral("```\nx\n```\n"), QStringLiteral("Intro\n\n```\nx\n```\n^")},
        {"a fence closed for it, a paragraph after it", QStringLiteral("Intro\n\nOutro"), 5,
         QStringLiteral("```sh\nmake"), QStringLiteral("Intro\n\n```sh\nmake\n```\n^\n\nOutro")},
        {"in a quote going on after it", QStringLiteral("> keep rest"), 6, QStringLiteral("```sh\nmake\n```"),
         QStringLiteral("> keep\n>\n> ```sh\n> make\n> ```\n> ^\n>\n> rest")},
        {"a tilde fence in a list item", QStringLiteral("- one\n- two"), 5, QStringLiteral("~~~\nx\n~~~\n"),
         QStringLiteral("- one\n\n  ~~~\n  x\n  ~~~\n  ^\n\n- two")},
        {"in a list item going on below a blank line", QStringLiteral("- one\n\n  more"), 5,
         QStringLiteral("```\nx\n```"), QStringLiteral("- one\n\n  ```\n  x\n  ```\n  ^\n\n  more")},
        {"a fence closed for it in a list item, its words after it", QStringLiteral("- one two"), 5,
         QStringLiteral("```\nx"), QStringLiteral("- one\n\n  ```\n  x\n  ```\n  ^\n\n  two")},
        {"in an ordered item in a quote", QStringLiteral("> 1. one\n> 2. two"), 8, QStringLiteral("```\nx\n```\n"),
         QStringLiteral("> 1. one\n>\n>    ```\n>    x\n>    ```\n>    ^\n>\n> 2. two")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        for (const QStringList &pieces : {QStringList{c.answer}, c.answer.split(QLatin1Char('\n')).join(QStringLiteral("\n|")).split(QLatin1Char('|'))}) {
            AIAnswerLanding landing(c.text, {c.caret, 0});
            QString note = c.text;
            for (const QString &piece : pieces) {
                for (const AIAnswerLanding::Edit &edit : landing.take(piece))
                    note.replace(edit.range.location, edit.range.length, edit.text);
            }
            for (const AIAnswerLanding::Edit &edit : landing.finish())
                note.replace(edit.range.location, edit.range.length, edit.text);
            const TextRange put = landing.landed();
            const TextRange replaced = landing.replaced();
            EXPECT_EQ(QString(note).replace(put.location, put.length, c.text.mid(replaced.location, replaced.length)),
                      c.text);
            EXPECT_EQ(note.insert(landing.caret(), QLatin1Char('^')), c.expected);
        }
    }
}

// Text put into the note elsewhere while an answer arrives (words dictated
// meanwhile) moves the answer along when it goes in before it, and the
// answer goes on where it was, whole.
TEST(AIAnswerLandingTest, AnAnswerGoesOnWhereItWasAfterTextPutInElsewhereMeanwhile)
{
    struct Case {
        const char *what;
        QString text;
        TextRange selection;
        QString before;
        // Put in at `at` between the two pieces of the answer.
        int at;
        QString words;
        QString after;
        QString expected;
        // The note with the answer taken out and what it replaced put back.
        QString takenOut;
    };
    const Case cases[] = {
        {"words before the answer", QStringLiteral("One.\n\nTwo."), {10, 0}, QStringLiteral("First "), 3,
         QStringLiteral(" said words"), QStringLiteral("second."),
         QStringLiteral("One said words.\n\nTwo.\n\nFirst second."), QStringLiteral("One said words.\n\nTwo.")},
        {"words at the answer's place, before its first text", QStringLiteral("One.\n\nTwo."), {4, 0}, QString(), 4,
         QStringLiteral(" said"), QStringLiteral("Answer."), QStringLiteral("One. said\n\nAnswer.\n\nTwo."),
         QStringLiteral("One. said\n\nTwo.")},
        {"words after the answer", QStringLiteral("One.\n\nTwo."), {4, 0}, QStringLiteral("A"), 13,
         QStringLiteral(" said"), QStringLiteral(" B."), QStringLiteral("One.\n\nA B.\n\nTwo. said"),
         QStringLiteral("One.\n\nTwo. said")},
        {"words before an answer in place of a selection, which then moves to lines of its own",
         QStringLiteral("Keep this. OLD. Keep that."), {11, 4}, QStringLiteral(" New"), 0, QStringLiteral("Yes. "),
         QStringLiteral("\n\nMore."), QStringLiteral("Yes. Keep this.\n\nNew\n\nMore.\n\nKeep that."),
         QStringLiteral("Yes. Keep this. OLD. Keep that.")},
        {"words before an answer in place of a selection, before its first text",
         QStringLiteral("Keep this. OLD. Keep that."), {11, 4}, QString(), 0, QStringLiteral("Yes. "),
         QStringLiteral("New"), QStringLiteral("Yes. Keep this. New Keep that."),
         QStringLiteral("Yes. Keep this. OLD. Keep that.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        AIAnswerLanding landing(c.text, c.selection);
        QString note = c.text;
        const auto apply = [&note](const QList<AIAnswerLanding::Edit> &edits) {
            for (const AIAnswerLanding::Edit &edit : edits)
                note.replace(edit.range.location, edit.range.length, edit.text);
        };
        apply(landing.take(c.before));
        note.insert(c.at, c.words);
        landing.followEdit(c.at, 0, int(c.words.size()));
        apply(landing.take(c.after));
        apply(landing.finish());
        EXPECT_EQ(note, c.expected);
        // As the pill takes it out: what it replaced comes from the note as
        // it was before the answer.
        const TextRange put = landing.landed();
        const TextRange replaced = landing.replaced();
        EXPECT_EQ(note.replace(put.location, put.length, c.text.mid(replaced.location, replaced.length)), c.takenOut);
    }
}
