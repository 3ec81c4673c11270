/*
 * Checks that three things stay in step: the text in the editor widget, the content the view hands
 * to its owner, and the selection the coordinator reports. Edits made through the coordinator or
 * the text view flow outwards, into content() and the fixture's list of changes. Text given to
 * setContent() flows inwards and must leave that list empty. Ranges are a start and a length,
 * clamped to the text they are applied to. The remaining tests cover when the coordinator is
 * announced, settings taking effect on an open editor, and the blank check on text the view has
 * not yet copied.
 */
#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"

#include "EditorInsertionFixture.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using EditorFixture = EditorInsertionFixture;

TEST(MarkdownEditorCoordinatorTest, ReplaceTextIsOneUndoStepAndReachesTheBinding)
{
    struct Case
    {
        TextRange range;
        QString insert;
        QString expected;
        TextRange caretAfter;
    };
    // The text is 11 characters long. {5, 100} is cut to its last 6 characters, while {50, 3}
    // starts past the end and becomes an empty range at 11. The caret lands after the insertion,
    // with CR and LF counting as one character each: 11 + 5 = 16.
    const Case cases[] = {
        {{0, 0}, QStringLiteral("# "), QStringLiteral("# hello world"), {2, 0}},
        {{6, 5}, QStringLiteral("there"), QStringLiteral("hello there"), {11, 0}},
        {{5, 100}, QStringLiteral("!"), QStringLiteral("hello!"), {6, 0}},           // clamped range
        {{50, 3}, QStringLiteral("\r\nend"), QStringLiteral("hello world\r\nend"), {16, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        EditorFixture editor(QStringLiteral("hello world"));
        // Typing first, so the call must not merge into the typed step.
        editor.textView().moveCursor(QTextCursor::End);
        editor.coordinator().replaceText(c.range, c.insert);
        EXPECT_EQ(editor.textView().documentText(), c.expected);
        EXPECT_EQ(editor.view.content(), c.expected);
        // Stops the test here if nothing was reported, since last() must not be called on an empty
        // list.
        ASSERT_FALSE(editor.changes.isEmpty());
        EXPECT_EQ(editor.changes.last(), c.expected);
        EXPECT_EQ(editor.coordinator().selectedRange(), c.caretAfter);
        // A single undo has to restore both the document and the bound content.
        editor.textView().undo();
        EXPECT_EQ(editor.textView().documentText(), QStringLiteral("hello world"));
        EXPECT_EQ(editor.view.content(), QStringLiteral("hello world"));
    }
}

TEST(MarkdownEditorCoordinatorTest, SelectionAfterReplacementIsClamped)
{
    EditorFixture editor(QStringLiteral("abc"));
    // The requested selection is measured against the new text: "xy" has 2 characters, so {1, 50}
    // keeps its start and shrinks to length 1.
    editor.coordinator().replaceText({0, 3}, QStringLiteral("xy"), TextRange{1, 50});
    EXPECT_EQ(editor.coordinator().selectedRange(), (TextRange{1, 1}));
    // Both ends are clamped, not just the start: -5 and -3 each become 0, so the length of 2 is
    // not kept.
    editor.coordinator().setSelectedRange({-5, 2});
    EXPECT_EQ(editor.coordinator().selectedRange(), (TextRange{0, 0}));
}

TEST(MarkdownEditorCoordinatorTest, OutsideReplacementKeepsTheSelectionClampedAndIsNoUserEdit)
{
    EditorFixture editor(QStringLiteral("a long first text"));
    editor.coordinator().setSelectedRange({7, 5});
    // The old selection starts at 7, beyond the 5 characters of "short", so it collapses to a
    // caret at the end.
    editor.view.setContent(QStringLiteral("short"));
    EXPECT_EQ(editor.textView().documentText(), QStringLiteral("short"));
    EXPECT_EQ(editor.coordinator().selectedRange(), (TextRange{5, 0}));
    EXPECT_TRUE(editor.changes.isEmpty());

    // This selection fits both texts and must survive the swap unchanged.
    editor.coordinator().setSelectedRange({1, 2});
    editor.view.setContent(QStringLiteral("longer text again"));
    EXPECT_EQ(editor.coordinator().selectedRange(), (TextRange{1, 2}));

    // While a stream is handing text over, the bound text is not copied in.
    editor.coordinator().isStreamingInsert = true;
    editor.view.setContent(QStringLiteral("ignored"));
    EXPECT_EQ(editor.textView().documentText(), QStringLiteral("longer text again"));
}

TEST(MarkdownEditorCoordinatorTest, UserEditsReachTheBindingOnce)
{
    EditorFixture editor(QStringLiteral("x"));
    editor.textView().moveCursor(QTextCursor::End);
    editor.textView().insertPlainText(QStringLiteral("y"));
    ASSERT_EQ(editor.changes.size(), 1);
    EXPECT_EQ(editor.changes.first(), QStringLiteral("xy"));
    EXPECT_EQ(editor.view.content(), QStringLiteral("xy"));
}

TEST(MarkdownEditorCoordinatorTest, CoordinatorIsReportedOnceAfterBuilding)
{
    int reports = 0;
    MarkdownEditorView::Callbacks callbacks;
    callbacks.onCoordinatorReady = [&](MarkdownEditorCoordinator *) { ++reports; };
    MarkdownEditorView view(MarkdownEditorView::Configuration{}, callbacks);
    // The callback must not run inside the constructor, where the caller does not yet have a
    // finished view to work with.
    EXPECT_EQ(reports, 0);
    EXPECT_TRUE(waitUntil([&] { return reports == 1; }));
}

TEST(MarkdownEditorCoordinatorTest, InsertMarkdownIsOneUndoStep)
{
    EditorFixture editor(QStringLiteral("text"));
    editor.coordinator().setSelectedRange({4, 0});
    editor.coordinator().insertMarkdown(MarkdownInsertItem::horizontalRule);
    EXPECT_NE(editor.view.content(), QStringLiteral("text"));
    // Counted before the undo, as the whole insertion must arrive as one change.
    EXPECT_EQ(editor.changes.size(), 1);
    editor.textView().undo();
    EXPECT_EQ(editor.view.content(), QStringLiteral("text"));
}

TEST(MarkdownEditorCoordinatorTest, SettingsAreFollowedLive)
{
    // Declaration order matters: the editor is destroyed first, then the settings it follows, then
    // the folder holding their file.
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(QStringLiteral("settings.ini")));
    EditorFixture editor(QStringLiteral("text"));
    editor.view.followUserDefaults(defaults);
    EXPECT_TRUE(editor.textView().lineNumbersVisible());

    defaults.setValue(EditorSettingKeys::showLineNumbers, false);
    // Read straight after setValue() with no wait, so the change has to be applied synchronously.
    EXPECT_FALSE(editor.view.configuration().showLineNumbers);
    EXPECT_FALSE(editor.textView().lineNumbersVisible());

    defaults.setValue(EditorSettingKeys::editorThemeRawValue, QStringLiteral("nord"));
    EXPECT_EQ(editor.coordinator().currentTheme, EditorTheme::nord);
    // Set while nord is active, which shows that an unknown name falls back to system instead of
    // leaving the previous theme in place.
    defaults.setValue(EditorSettingKeys::editorThemeRawValue, QStringLiteral("unknown"));
    EXPECT_EQ(editor.coordinator().currentTheme, EditorTheme::system);

    defaults.setValue(EditorSettingKeys::textDirection, QStringLiteral("rtl"));
    EXPECT_EQ(editor.textView().textDirection(), Qt::RightToLeft);
    defaults.setValue(EditorSettingKeys::editorFontSize, 20);
    EXPECT_EQ(editor.textView().font().pointSizeF(), 20);
}

// Whether the editor holds only white space is read from the editor itself
// after an edit (the template picker asks on every key), the editor's marks
// for a carriage return and a paragraph separator counting as white space.
TEST(MarkdownEditorCoordinatorTest, BlankContentIsToldFromTheEditorAfterAnEdit)
{
    const struct
    {
        QString text;
        bool blank;
    } cases[] = {
        {QString(), true},
        {QStringLiteral("   "), true},
        {QStringLiteral(" \n\t\n "), true},
        {QStringLiteral("\r\n \r\n"), true},
        {QStringLiteral(" ") + QChar(QChar::ParagraphSeparator) + QStringLiteral(" "), true},
        {QStringLiteral("  x"), false},
        {QStringLiteral("\r\n\r\n  a\r\n"), false},
        {QString(100000, QLatin1Char(' ')) + QStringLiteral("end"), false},
    };
    for (const auto &c : cases) {
        // Shortened because one case is over 100,000 characters long.
        SCOPED_TRACE(c.text.left(20).toStdString());
        MarkdownEditorView view(MarkdownEditorView::Configuration{}, MarkdownEditorView::Callbacks{});
        // Starting from a non-blank text makes the blank cases fail if the answer comes from the
        // view's outdated copy.
        view.setContent(QStringLiteral("x"));
        // Typed over, as the user would: the view's copy of the text is now behind the editor's.
        QTextCursor all(view.textView()->document());
        all.select(QTextCursor::Document);
        all.insertText(EditorText::toEditor(c.text));
        // Asked before content() and again after it, so the answer must hold whether or not
        // reading the content has refreshed the copy.
        EXPECT_EQ(view.contentIsBlank(), c.blank);
        // Carriage returns and paragraph separators must come back exactly as they were before
        // toEditor().
        EXPECT_EQ(view.content(), c.text);
        EXPECT_EQ(view.contentIsBlank(), c.blank);
    }
}
