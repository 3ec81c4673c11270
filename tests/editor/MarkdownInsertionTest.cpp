#include "editor/MarkdownInsertion.h"

#include "EditorInsertionFixture.h"

#include <gtest/gtest.h>

using I = MarkdownInsertItem;

TEST(MarkdownInsertion, ItemsReplaceTheSelectionAsOneUndoStep)
{
    struct Case {
        const char *text;
        TextRange selection;
        I item;
        const char *expected;
        int caret;
    };
    const Case cases[] = {
        {"say hi", {4, 2}, I::bold, "say **hi**", 10},
        {"", {0, 0}, I::bold, "**bold**", 2},
        {"Title", {0, 5}, I::heading2, "## Title", 8},
        {"a word", {2, 4}, I::link, "a [word](url)", 9},
        {"x", {1, 0}, I::cssHighlightBg, "x<span style=\"background-color: yellow;\">text</span>", 41},
        {"keep", {0, 4}, I::horizontalRule, "\n---\n", 5},
        {"# A\n## B c\n", {11, 0}, I::tableOfContents,
         "# A\n## B c\n## Table of Contents\n\n- [A](#a)\n  - [B c](#b-c)\n", 59},
    };
    for (const Case &row : cases) {
        SCOPED_TRACE(row.expected);
        EditorInsertionFixture editor(QString::fromUtf8(row.text), row.selection);
        MarkdownInsertion::insertMarkdown(editor.coordinator(), row.item);
        EXPECT_EQ(editor.text(), QString::fromUtf8(row.expected));
        EXPECT_EQ(editor.selection(), (TextRange{row.caret, 0}));
        ASSERT_FALSE(editor.changes.isEmpty());
        EXPECT_EQ(editor.changes.last(), QString::fromUtf8(row.expected));

        editor.undo();
        EXPECT_EQ(editor.text(), QString::fromUtf8(row.text));
    }
}

TEST(MarkdownInsertion, CaretCountsUtf16UnitsAfterAnEmoji)
{
    const QString text = QStringLiteral("😀 x");
    EditorInsertionFixture editor(text, {3, 1});
    MarkdownInsertion::insertMarkdown(editor.coordinator(), I::italic);
    EXPECT_EQ(editor.text(), QStringLiteral("😀 *x*"));
    EXPECT_EQ(editor.selection(), (TextRange{6, 0}));
}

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
        EditorInsertionFixture editor(QStringLiteral("before|after"), {6, 1});
        MarkdownInsertion::insertTemplateContent(editor.coordinator(), DocumentTemplate::changelog);
        EXPECT_EQ(editor.text(), QStringLiteral("before") + body + QStringLiteral("after"));
        editor.undo();
        EXPECT_EQ(editor.text(), QStringLiteral("before|after"));
    }
    {
        EditorInsertionFixture editor(QStringLiteral("my precious notes"), {3, 0});
        MarkdownInsertion::replaceDocumentWithTemplate(editor.coordinator(), DocumentTemplate::changelog);
        EXPECT_EQ(editor.text(), body);
        EXPECT_EQ(editor.changes.last(), body);
        editor.undo();
        EXPECT_EQ(editor.text(), QStringLiteral("my precious notes"));
    }
}
