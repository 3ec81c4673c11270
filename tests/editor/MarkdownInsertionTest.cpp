/*
 * Checks that inserting Markdown items and document templates edits the text, caret and change
 * record of an editor together, and that one undo takes the whole edit back. Each test builds an
 * EditorInsertionFixture from a text and a selection, calls MarkdownInsertion through the
 * fixture's coordinator and compares the outcome. Selections are a location and a length in UTF-16
 * units. Expected texts include the line feeds that keep block items apart from the text around
 * the caret.
 */
#include "editor/MarkdownInsertion.h"

#include "EditorInsertionFixture.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using I = MarkdownInsertItem;

namespace {

// Walks back from the end and stops at the first other character or at the start of the text, so
// an empty text gives 0. The result is capped at 2 because the template test repeats a line feed 2
// minus this many times, and a longer run would make that count negative.
qsizetype trailingLineFeeds(const QString &text)
{
    qsizetype count = 0;
    while (count < text.size() && text.at(text.size() - 1 - count) == QLatin1Char('\n'))
        ++count;
    return std::min<qsizetype>(count, 2);
}

} // namespace

TEST(MarkdownInsertion, ItemsReplaceTheSelectionAsOneUndoStep)
{
    struct Case {
        const char *text;
        TextRange selection;
        I item;
        const char *expected;
        int caret;
    };
    // Carets are offsets in the whole text after the edit. For the link row the two units of "a "
    // and the seven of "[word](" give 9, which puts the caret on the url. A line feed belonging to
    // the item counts towards the blank line: the horizontal rule starts with one, so "abc" gains
    // just one more. A caret at a line start or after nothing but spaces needs no separator.
    const Case cases[] = {
        {"say hi", {4, 2}, I::bold, "say **hi**", 10},
        {"", {0, 0}, I::bold, "**bold**", 2},
        {"Title", {0, 5}, I::heading2, "## Title", 8},
        {"a word", {2, 4}, I::link, "a [word](url)", 9},
        {"x", {1, 0}, I::cssHighlightBg, "x<span style=\"background-color: yellow;\">text</span>", 41},
        {"keep", {0, 4}, I::horizontalRule, "\n---\n", 5},
        {"# A\n## B c\n", {11, 0}, I::tableOfContents,
         "# A\n## B c\n## Table of Contents\n\n- [A](#a)\n  - [B c](#b-c)\n", 59},
        // A block never glues to the text of the caret's line, before or after it.
        {"abc", {3, 0}, I::heading2, "abc\n\n## ", 8},
        {"abc", {3, 0}, I::horizontalRule, "abc\n\n---\n", 9},
        {"---", {3, 0}, I::table,
         "---\n\n| Header 1 | Header 2 | Header 3 |\n|----------|----------|----------|\n"
         "| Cell 1   | Cell 2   | Cell 3   |\n| Cell 4   | Cell 5   | Cell 6   |", 7},
        {"ab", {1, 0}, I::calloutNote, "a\n\n> [!note] Note\n> Content\n\nb", 21},
        {"ab", {1, 0}, I::bulletList, "a\n\n- \n\nb", 5},
        {"x\nab\ny", {3, 0}, I::codeBlock, "x\na\n\n```language\n\n```\n\nb\ny", 8},
        {"a\n", {2, 0}, I::heading1, "a\n# ", 4},
        {"  ", {2, 0}, I::heading1, "  # ", 4},
        // Inline items stay inside the line.
        {"abc", {3, 0}, I::bold, "abc**bold**", 5},
        {"ab", {1, 0}, I::link, "a[link text](url)b", 2},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.expected);
        // A new editor for each row keeps the undo history and the recorded changes of one case
        // out of the next.
        EditorInsertionFixture editor(QString::fromUtf8(row.text), row.selection);
        MarkdownInsertion::insertMarkdown(editor.coordinator(), row.item);
        EXPECT_EQ(editor.text(), QString::fromUtf8(row.expected));
        EXPECT_EQ(editor.selection(), (TextRange{row.caret, 0}));
        // Stops here on an empty list, since last() needs an element.
        ASSERT_FALSE(editor.changes.isEmpty());
        EXPECT_EQ(editor.changes.last(), QString::fromUtf8(row.expected));

        // A single undo has to remove the item and its separators and bring back the replaced
        // selection; a second undo step would leave part of the edit behind.
        editor.undo();
        EXPECT_EQ(editor.text(), QString::fromUtf8(row.text));
    }
}

// Undo could restore the text and still scroll the view away from the caret, so this test uses a
// document much taller than its view and compares scroll positions.
TEST(MarkdownInsertion, UndoKeepsTheViewWhereTheChangeWas)
{
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QStringLiteral("line %1").arg(i);
    const QString text = lines.join(QLatin1Char('\n'));
    EditorInsertionFixture editor(text, {int(text.size()), 0});
    editor.view.resize(600, 400);
    editor.view.show();
    // Scrolls down to the caret, which the fixture put at the end of the text, so the value read
    // next is the resting position for the last line.
    editor.textView().ensureCursorVisible();
    const int bottom = editor.textView().verticalScrollBar()->value();
    // Without a bar that has really moved, the comparison with bottom - 2 further down would hold
    // even for a view that jumped to the top.
    ASSERT_GT(bottom, 100);

    // Two block items and one inline item, all on the same editor: every round must leave the text
    // and caret as the next one expects them.
    for (I item : {I::heading2, I::table, I::bold}) {
        MarkdownInsertion::insertMarkdown(editor.coordinator(), item);
        editor.undo();
        EXPECT_EQ(editor.text(), text);
        EXPECT_EQ(editor.selection().location, text.size());
        // Two scroll bar steps of slack allow for small layout differences while still catching a
        // jump.
        EXPECT_GE(editor.textView().verticalScrollBar()->value(), bottom - 2) << MarkdownInsertItems::toRaw(item).toStdString();
    }
}

TEST(MarkdownInsertion, CaretCountsUtf16UnitsAfterAnEmoji)
{
    // The emoji is a surrogate pair, so it fills units 0 and 1, the space is unit 2 and x is unit
    // 3. After the edit the text is 2 + 1 + 3 = 6 units long and the caret stands at its end.
    const QString text = QStringLiteral("😀 x");
    EditorInsertionFixture editor(text, {3, 1});
    MarkdownInsertion::insertMarkdown(editor.coordinator(), I::italic);
    EXPECT_EQ(editor.text(), QStringLiteral("😀 *x*"));
    EXPECT_EQ(editor.selection(), (TextRange{6, 0}));
}

// All three entry points have to respect the read-only flag. An empty change list shows that no
// edit was reported, not even one that left the text equal.
TEST(MarkdownInsertion, ReadOnlyEditorRefusesTheChange)
{
    EditorInsertionFixture editor(QStringLiteral("text"), {0, 4});
    editor.textView().setReadOnly(true);
    MarkdownInsertion::insertMarkdown(editor.coordinator(), I::bold);
    MarkdownInsertion::insertTemplateContent(editor.coordinator(), DocumentTemplate::readme);
    MarkdownInsertion::replaceDocumentWithTemplate(editor.coordinator(), DocumentTemplate::readme);
    EXPECT_EQ(editor.text(), QStringLiteral("text"));
    EXPECT_EQ(editor.selection(), (TextRange{0, 4}));
    EXPECT_TRUE(editor.changes.isEmpty());
}

TEST(MarkdownInsertion, TemplatesReplaceSelectionOrWholeTextUndoably)
{
    const QString body = DocumentTemplates::content(DocumentTemplate::changelog);
    {
        // A template is a block: it never glues to the text around the caret.
        EditorInsertionFixture editor(QStringLiteral("before|after"), {6, 1});
        MarkdownInsertion::insertTemplateContent(editor.coordinator(), DocumentTemplate::changelog);
        EXPECT_EQ(editor.text(), QStringLiteral("before\n\n") + body + QStringLiteral("\n").repeated(2 - trailingLineFeeds(body))
                                     + QStringLiteral("after"));
        // The caret lands right after the body: 6 units of "before" and 2 line feeds make 8, then
        // the body's length. Line feeds added ahead of "after" stay behind the caret.
        EXPECT_EQ(editor.selection().location, 8 + body.size());
        editor.undo();
        EXPECT_EQ(editor.text(), QStringLiteral("before|after"));
    }
    {
        // The caret in the middle of the text has no influence here, because the whole document is
        // replaced.
        EditorInsertionFixture editor(QStringLiteral("my precious notes"), {3, 0});
        MarkdownInsertion::replaceDocumentWithTemplate(editor.coordinator(), DocumentTemplate::changelog);
        EXPECT_EQ(editor.text(), body);
        EXPECT_EQ(editor.changes.last(), body);
        editor.undo();
        EXPECT_EQ(editor.text(), QStringLiteral("my precious notes"));
    }
}
