/*
 * Drives the find and replace bar of a real main window through keys, clicks and direct calls,
 * then checks the results, the highlighted match and the document text. Each test opens a
 * FindWindow over its own text, opens the bar and types a query, which is searched at once. Edits
 * to the document are different: the results keep their old ranges until a delayed refresh, so the
 * tests wait for whatever follows an edit. Some use that gap on purpose, acting on ranges that no
 * longer fit the text to see that they are skipped.
 */
#include "window/FindReplace.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "window/FindPanel.h"
#include "window/MainWindowView.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Owns the window, and its accessors hand out references into it that are good only as long as it
// lives. They dereference without a null check, which is why the constructor waits for the editor
// to exist.
struct FindWindow
{
    std::unique_ptr<MainWindowView> window;

    explicit FindWindow(const QString &text)
        : window(std::make_unique<MainWindowView>(MainWindowView::Document{QString(), text}, WindowSettings{}))
    {
        window->resize(1000, 700);
        window->show();
        window->activateWindow();
        // Focus checks need an active window as well as an editor. This is EXPECT because ASSERT
        // returns a value-less `return`, which gtest does not allow in a constructor.
        EXPECT_TRUE(waitUntil([&] { return window->editorCoordinator() && window->isActiveWindow(); }));
    }

    FindReplace &find() { return *window->findReplace(); }
    WindowState &state() { return *window->state(); }
    MarkdownEditorCoordinator &editor() { return *window->editorCoordinator(); }
    FindPanel &panel() { return *window->findChild<FindPanel *>(); }
    QString text() { return editor().textView()->documentText(); }
    // Empty when no match is highlighted; the highlight is separate from the editor's selection.
    std::optional<TextRange> highlighted() { return editor().currentFindMatchRange; }

    // Replaces the whole query: the field is cleared first, then the keys arrive one by one, as
    // from a user.
    void type(const QString &query)
    {
        QLineEdit *field = panel().searchField();
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, query);
    }
    // Types into the document before `position`, as the user would.
    void typeInDocument(int position, const QString &text) { editor().replaceText({position, 0}, text); }
    // Finds a button of the bar by its exact tooltip, hidden or disabled ones included; null when
    // there is none.
    QToolButton *button(const QString &toolTip)
    {
        for (QToolButton *candidate : panel().findChildren<QToolButton *>())
            if (candidate->toolTip() == toolTip)
                return candidate;
        return nullptr;
    }
};

} // namespace

TEST(FindReplaceTest, TypingSearchesAtOnceAndNavigationWrapsBothWays)
{
    // The matches start at 4, 12 and 22, and differ in case to show that the search ignores it.
    FindWindow w(QStringLiteral("one cat\ntwo Cat\nthree CAT\n"));
    w.find().toggleFind();
    ASSERT_TRUE(waitUntil([&] { return w.panel().searchField()->hasFocus(); }));
    QTest::keyClicks(w.panel().searchField(), QStringLiteral("cat"));

    ASSERT_EQ(w.find().searchResults().size(), 3);
    EXPECT_EQ(w.highlighted(), (TextRange{4, 3}));
    EXPECT_EQ(w.find().counterText(), QStringLiteral("1/3"));
    EXPECT_TRUE(w.find().showResultsList()) << "two or more results open the list";
    EXPECT_TRUE(w.panel().resultsList()->isVisible());
    EXPECT_EQ(w.editor().selectedRange().length, 0) << "the selection stays as it was";

    const auto index = [&] { return w.find().currentSearchIndex(); };
    QTest::keyClick(w.panel().searchField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(index(), 2) << "Shift+Return goes back, wrapping to the last";
    EXPECT_EQ(w.highlighted(), (TextRange{22, 3}));
    QTest::keyClick(w.panel().searchField(), Qt::Key_Return);
    EXPECT_EQ(index(), 0) << "Return goes forward, wrapping to the first";
    // From index 0, two steps forward reach 2 and one step back gives 1, with no wrapping this
    // time.
    w.find().selectNextMatch();
    w.find().selectNextMatch();
    EXPECT_EQ(index(), 2);
    w.find().selectPreviousMatch();
    EXPECT_EQ(index(), 1);
    // Stepping must leave the focus in the field, or the next Return would go elsewhere.
    EXPECT_TRUE(w.panel().searchField()->hasFocus());

    // A row click makes its match current and leaves the list open.
    QListView *list = w.panel().resultsList();
    // Item views take mouse events on their viewport, and visualRect() is in viewport coordinates.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(2, 0)).center());
    EXPECT_EQ(index(), 2);
    EXPECT_TRUE(w.find().showResultsList());

    w.type(QStringLiteral("zebra"));
    EXPECT_TRUE(w.find().searchResults().isEmpty());
    // The label counts only if visible, since one with this text may exist while hidden.
    bool noResultsShown = false;
    for (QLabel *label : w.panel().findChildren<QLabel *>())
        noResultsShown |= label->text() == QStringLiteral("No results") && label->isVisible();
    EXPECT_TRUE(noResultsShown);
}

TEST(FindReplaceTest, AReplaceAfterTypingAboveTheMatchLeavesTheMovedTextAlone)
{
    // The matches are at 0 and 8. Typing "xy" in front moves them to 2 and 10, while the stored
    // range {0, 3} then covers "xyc".
    FindWindow w(QStringLiteral("cat dog cat"));
    w.find().toggleFindReplace();
    w.type(QStringLiteral("cat"));
    w.find().setReplaceText(QStringLiteral("cow"));
    ASSERT_EQ(w.find().searchResults().size(), 2);

    // The results are not searched again at once while the document changes.
    w.typeInDocument(0, QStringLiteral("xy"));
    ASSERT_EQ(w.text(), QStringLiteral("xycat dog cat"));
    w.find().replaceCurrentMatch();
    EXPECT_EQ(w.text(), QStringLiteral("xycat dog cat")) << "the old range now holds other text: skipped";

    // The refresh searches the editor's text again; now the replace fits.
    ASSERT_TRUE(waitUntil([&] { return w.find().searchResults().constFirst().range.location == 2; }));
    w.find().replaceCurrentMatch();
    EXPECT_EQ(w.text(), QStringLiteral("xycow dog cat"));
    ASSERT_TRUE(waitUntil([&] { return w.find().searchResults().size() == 1; }));
    EXPECT_EQ(w.find().currentSearchIndex(), 0);
    // "cow" is as long as "cat", so the remaining match stays at 10.
    EXPECT_EQ(w.highlighted(), (TextRange{10, 3}));

    // Showing a result whose text went highlights nothing.
    w.typeInDocument(10, QStringLiteral("!"));
    // Runs before the refresh: the stored range {10, 3} now covers "!ca", which is not the query.
    w.find().selectCurrentSearchResult();
    EXPECT_FALSE(w.highlighted());
}

TEST(FindReplaceTest, ReplaceAllReportsTheReplacementsMadeAndOneUndoRestoresThem)
{
    // The matches are at 2, 6, 10 and 14. After the "-" goes in at 10, the last two ranges hold
    // "-" and a space, so only the first two are replaced.
    FindWindow w(QStringLiteral("a x\nb x\nc x\nd x"));
    w.find().toggleFindReplace();
    w.type(QStringLiteral("X"));
    ASSERT_EQ(w.find().searchResults().size(), 4);
    w.find().setReplaceText(QStringLiteral("yy"));
    w.typeInDocument(10, QStringLiteral("-")); // "c -x": the last two results no longer fit

    w.find().replaceAllMatches();
    // "yy" is longer than "x", so replacing at 2 must not throw off the match at 6.
    EXPECT_EQ(w.text(), QStringLiteral("a yy\nb yy\nc -x\nd x"));
    EXPECT_EQ(w.find().replaceConfirmation(), QStringLiteral("Replaced 2 instances of \"X\""));
    EXPECT_EQ(w.window->text(), w.text()) << "the document has the new text";
    ASSERT_TRUE(waitUntil([&] { return w.find().searchResults().size() == 2; }));

    // One undo takes back both replacements but keeps the "-", which was typed as an earlier step.
    w.editor().textView()->undo();
    EXPECT_EQ(w.text(), QStringLiteral("a x\nb x\nc -x\nd x"));
    // The confirmation goes without anyone dismissing it, hence the longer wait.
    ASSERT_TRUE(waitUntil([&] { return w.find().replaceConfirmation().isEmpty(); }, 10000));
}

TEST(FindReplaceTest, WhileTheBarIsOpenTheResultsFollowTheText)
{
    FindWindow w(QStringLiteral("cat and cat\nthe cat\n"));
    w.find().toggleFindReplace();
    w.type(QStringLiteral("cat"));
    ASSERT_EQ(w.find().searchResults().size(), 3);
    w.find().setReplaceText(QStringLiteral("dog"));
    w.find().replaceAllMatches();
    ASSERT_TRUE(waitUntil([&] { return w.find().searchResults().isEmpty(); }));

    // The undo brings the matches back, and the bar says so.
    HighlightingTextView *text = w.editor().textView();
    // The shortcut has to reach the text, not the search field that still has the focus.
    text->setFocus();
    QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(w.text(), QStringLiteral("cat and cat\nthe cat\n"));
    EXPECT_TRUE(waitUntil([&] { return w.find().searchResults().size() == 3; }));
    EXPECT_EQ(w.find().counterText(), QStringLiteral("1/3"));

    // Typing one more: found once typing pauses; the caret stays put.
    QTextCursor end = text->textCursor();
    end.movePosition(QTextCursor::End);
    text->setTextCursor(end);
    QTest::keyClicks(text, QStringLiteral("cat"));
    EXPECT_TRUE(waitUntil([&] { return w.find().searchResults().size() == 4; }));
    // The refresh finds the new match without selecting it, so the caret stays an empty selection
    // at the very end.
    EXPECT_EQ(w.editor().selectedRange(), (TextRange{int(w.text().size()), 0}));

    // Closed, the bar follows nothing.
    w.find().closeSearch();
    QTest::keyClicks(text, QStringLiteral(" cat"));
    // Nothing happening cannot be waited for, so this allows twice the refresh delay, in which a
    // refresh still pending would have run.
    QTest::qWait(2 * FindReplace::followTextDelayMs);
    EXPECT_TRUE(w.find().searchResults().isEmpty());
}

TEST(FindReplaceTest, CloseButtonEscapeAndToggleFindClearThePaneBarsButtonDoesNot)
{
    FindWindow w(QStringLiteral("word word"));
    // Usable from either state: toggleFind() would close a bar that is already open, so it is
    // called only when the bar is hidden. A failed ASSERT in here leaves the lambda, not the test.
    const auto openWithQuery = [&] {
        if (!w.state().showSearchBar())
            w.find().toggleFind();
        w.find().openReplaceRow();
        w.type(QStringLiteral("word"));
        ASSERT_TRUE(w.highlighted());
    };
    // `how` names the way of closing, since all three share these checks.
    const auto expectCleared = [&](const char *how) {
        EXPECT_FALSE(w.state().showSearchBar()) << how;
        EXPECT_FALSE(w.state().showReplaceMode()) << how;
        EXPECT_TRUE(w.find().searchText().isEmpty()) << how;
        EXPECT_TRUE(w.find().searchResults().isEmpty()) << how;
        EXPECT_FALSE(w.find().showResultsList()) << how;
        EXPECT_FALSE(w.highlighted()) << how;
    };

    openWithQuery();
    QToolButton *close = w.button(QStringLiteral("Close search (Escape)"));
    ASSERT_NE(close, nullptr);
    close->click();
    expectCleared("close button");

    openWithQuery();
    QTest::keyClick(w.panel().searchField(), Qt::Key_Escape);
    expectCleared("Escape");

    openWithQuery();
    w.window->windowActions()->toggleFind();
    expectCleared("toggleFind");

    // The pane bar's find button only hides the bar; reopening shows it as it was.
    openWithQuery();
    // Setting the state directly skips the clearing that closeSearch() and the toggle do, so
    // query, results and replace row survive.
    w.state().setShowSearchBar(false);
    EXPECT_EQ(w.find().searchText(), QStringLiteral("word"));
    // Escape is the editor's again while the bar is hidden.
    w.editor().textView()->setFocus();
    QTest::keyClick(w.editor().textView(), Qt::Key_Escape);
    EXPECT_EQ(w.find().searchText(), QStringLiteral("word"));
    w.state().setShowSearchBar(true);
    EXPECT_EQ(w.find().searchResults().size(), 2);
    EXPECT_TRUE(w.state().showReplaceMode());
    EXPECT_EQ(w.panel().searchField()->text(), QStringLiteral("word"));
}

TEST(FindReplaceTest, TheBarsTextsAndReplaceRow)
{
    FindWindow w(QStringLiteral("alpha"));
    // From a closed bar, one call opens both the bar and its replace row; later calls flip the row
    // alone.
    w.window->windowActions()->toggleFindReplace();
    EXPECT_TRUE(w.state().showSearchBar());
    EXPECT_TRUE(w.state().showReplaceMode());
    ASSERT_TRUE(waitUntil([&] { return w.panel().searchField()->hasFocus(); }));
    EXPECT_EQ(w.panel().searchField()->placeholderText(), QStringLiteral("Find in document..."));
    EXPECT_EQ(w.panel().replaceField()->placeholderText(), QStringLiteral("Replace with..."));
    for (const char *tip : {"Previous match (Shift+Enter)", "Next match (Enter)", "Show replace (Ctrl+Alt+F)",
                            "Hide replace (Ctrl+Alt+F)", "Replace current match", "Replace all matches"})
        EXPECT_NE(w.button(QString::fromLatin1(tip)), nullptr) << tip;
    EXPECT_FALSE(w.button(QStringLiteral("Replace all matches"))->isEnabled()) << "no results yet";

    w.window->windowActions()->toggleFindReplace();
    EXPECT_FALSE(w.state().showReplaceMode()) << "open bar: the replace row flips";
    w.window->windowActions()->toggleFindReplace();
    EXPECT_TRUE(w.state().showReplaceMode());
    // Bringing the row back in an open bar puts the focus in the replace field, unlike the first
    // opening, which puts it in the search field.
    ASSERT_TRUE(waitUntil([&] { return w.panel().replaceField()->hasFocus(); }));

    // "lp" lies inside "alpha", so a match need not be a whole word.
    w.type(QStringLiteral("lp"));
    EXPECT_EQ(w.find().counterText(), QStringLiteral("1/1"));
    EXPECT_FALSE(w.find().showResultsList()) << "one result leaves the list as it was";
    EXPECT_TRUE(w.button(QStringLiteral("Replace all matches"))->isEnabled());
}

// In a note of one line of a few hundred thousand characters, each row shows
// an excerpt around its match, and replacing one match and then all of them
// changes exactly the matched characters.
TEST(FindReplaceTest, FindAndReplaceInOneVeryLongLineStayExact)
{
    QString line;
    for (int i = 0; i < 12000; ++i)
        line += QStringLiteral("some words %1 and a Cat, ").arg(i);
    FindWindow w(line);
    w.find().toggleFindReplace();
    w.type(QStringLiteral("cat"));
    // The line holds 12000 matches, and the search stops at its limit.
    ASSERT_EQ(w.find().searchResults().size(), FindSearch::maxSearchResults);
    // A copy, because the refresh after the replace below gives the results new ranges.
    const SearchResult second = w.find().searchResults().at(1);
    EXPECT_EQ(second.lineNumber, 1);
    EXPECT_LT(second.lineContent.size(), 100) << "an excerpt, not the line";
    // The location is counted within the excerpt, while `range` is counted within the document.
    EXPECT_EQ(second.lineContent.mid(FindSearch::highlightInLine(second).location, 3), QStringLiteral("Cat"));
    QListView *list = w.panel().resultsList();
    ASSERT_TRUE(waitUntil([&] { return list->isVisible(); }));
    // Paints the rows now, so that drawing excerpts of so long a line is part of the test.
    list->repaint();

    QString expected = line;
    w.find().setReplaceText(QStringLiteral("dog"));
    // Picks the second match, leaving the first one unreplaced ahead of it.
    w.find().selectSearchResult(1);
    w.find().replaceCurrentMatch();
    expected.replace(second.range.location, second.range.length, QStringLiteral("dog"));
    EXPECT_EQ(w.text(), expected);
    ASSERT_TRUE(waitUntil([&] { return w.find().searchResults().at(1).range.location > second.range.location; }));

    // Replace-all takes the first 500 matches, in one undo step.
    w.find().replaceAllMatches();
    // Builds the expected text by hand: the first "Cat", then the ones after the "dog" already
    // there, up to the limit. Each search resumes three characters on, past the word just put in.
    int replaced = 0;
    for (qsizetype at = expected.indexOf(QLatin1String("Cat")); at >= 0 && replaced < FindSearch::maxSearchResults;
         at = expected.indexOf(QLatin1String("Cat"), at + 3), ++replaced)
        expected.replace(at, 3, QStringLiteral("dog"));
    EXPECT_EQ(w.text(), expected);
    w.editor().textView()->undo();
    // The one "dog" left is from the single replace, so the undo took back the whole replace-all
    // and nothing before it.
    EXPECT_EQ(w.text().count(QLatin1String("dog")), 1);
}
