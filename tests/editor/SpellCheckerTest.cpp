/*
 * Tests spell checking from the splitting of one line into words up to the marks on screen. The
 * first tests work on bare strings, where words are returned as a start and a length within the
 * line. The later ones drive a text view in a fixed order: size and show it, set the text, enable
 * the layer, then ask for a check of the visible blocks. The result is read back as the number of
 * Spelling format ranges held for a block. That number can depend on blocks far above, because an
 * open fence or formula reaches downwards.
 */
#include "editor/BlockFormatLayers.h"
#include "editor/HighlightingTextView.h"
#include "editor/SpellCheckLayer.h"
#include "editor/SpellChecker.h"

#include "RepaintProbe.h"
#include "TestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

// Each row pairs a line with the words left for checking, in order and with repeats. Addresses,
// paths, tags, code spans and formulas drop out whole, while text that a reader sees stays: the
// label of a link, the shown half of a double-bracket link, the text between two HTML tags.
TEST(SpellCheckerTest, WordsSkipCodeLikeTokens)
{
    struct Case
    {
        const char *line;
        QStringList words;
    };
    // Dollar signs need the most care. In the "costs" row the stretch from "$5" to "$10" is no
    // formula, so "and" survives. "$ nt$", with a blank after its first sign, is none either, so
    // "nt" is kept. A "$$" that finds no partner takes the rest of its line, which is why "mc" is
    // missing from that row.
    const Case cases[] = {
        {"Hello, world", {"Hello", "world"}},
        {"don't stop", {"don't", "stop"}},
        {"see https://example.com/page now", {"see", "now"}},
        {"var_name x2 #tag @user plain", {"plain"}},
        {"run `lsblk -o nme` now and ``a `b` c`` too", {"run", "now", "and", "too"}},
        {"see <https://exmple.org> or <me@exmple.org> ok", {"see", "or", "ok"}},
        {"www.exmple.org and [lnk](docs/setp.md) go", {"and", "lnk", "go"}},
        {"open ~/Documnts or /usr/shre/dict or C:\\Progrm here", {"open", "or", "or", "here"}},
        {"[[Meetng Notes]] and [[Projct|shown text]]", {"and", "shown", "text"}},
        {"\u0645\u0631\u062D\u0628\u0627 and \u05E9\u05DC\u05D5\u05DD word", {"and", "word"}},
        {"Press Ctrl and save a PNG in tallowPress or iPhone", {"Press", "Ctrl", "and", "save", "a", "in", "or"}},
        {"a <span style=\"colr: red\">red</span> word <br/> and <b>bld</b>", {"a", "red", "word", "and", "bld"}},
        {"if a < b and c > d", {"if", "a", "b", "and", "c", "d"}},
        {"so $$E = mc^2$$ and $\\frac{ab}{cd}$ or $$ mc", {"so", "and", "or"}},
        {"costs $5 and $10 each", {"costs", "and", "each"}},
        {"![cat.png](cat.png) and ![A cat](pics/cat.jpg)", {"and", "A", "cat"}},
        {"[the report](reprt.pdf) or [site](https://x.org \"Home pge\") (sic)", {"the", "report", "or", "site", "sic"}},
        {"open notes.txt, e.g. this, or end.", {"open", "this", "or", "end"}},
        {"a \\$dolr$ sign, `$cd$` $ nt$ ok", {"a", "sign", "nt", "ok"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        QStringList found;
        // The text is cut out again from the offsets, so a start or length that is off by one
        // shows up as a wrong word.
        for (const auto &word : SpellChecker::words(line))
            found << line.mid(word.start, word.length);
        EXPECT_EQ(found, c.words);
    }
}

TEST(SpellCheckerTest, MisspeltWordsAndSuggestions)
{
    SpellChecker checker;
    // Asserted because a checker without its dictionary reports no misspellings, and the failures
    // further down would then hide the real cause.
    ASSERT_TRUE(checker.isAvailable());
    const QString line = QStringLiteral("This sentance has a mispelled word");
    const auto misspelt = checker.misspellings(line);
    // Stops the test on a wrong count, since the next lines index both entries. They come in line
    // order: "sentance" first, then "mispelled".
    ASSERT_EQ(misspelt.size(), 2);
    EXPECT_EQ(line.mid(misspelt[0].start, misspelt[0].length), QStringLiteral("sentance"));
    EXPECT_EQ(line.mid(misspelt[1].start, misspelt[1].length), QStringLiteral("mispelled"));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("sentance")).contains(QStringLiteral("sentence")));
    // "tallowPress" passes without being in a dictionary: a capital inside a word makes the
    // splitter drop it, as the first test shows.
    EXPECT_TRUE(checker.misspellings(QStringLiteral("Press Ctrl+S in tallowPress")).isEmpty());
}

TEST(SpellCheckerTest, MissingDictionaryChecksNothing)
{
    SpellChecker checker(QStringLiteral("/nonexistent.aff"), QStringLiteral("/nonexistent.dic"));
    EXPECT_FALSE(checker.isAvailable());
    // Without a dictionary even a nonsense word counts as correct. Otherwise a failed load would
    // underline the whole text.
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("qwzx")));
    EXPECT_TRUE(checker.misspellings(QStringLiteral("qwzx")).isEmpty());
}

TEST(SpellCheckerTest, FencedCodeIsNotChecked)
{
    HighlightingTextView view;
    view.resize(600, 400);
    view.show();
    view.setDocumentText(QStringLiteral("Prose sentance\n```bash\nsudo aptt instll\n```\nAfter mispelled\n"
                                        "~~~~\ntildee\n```\nstil code\n~~~~\nlast wrongg"));
    view.spellCheck()->setEnabled(true);
    view.spellCheck()->checkVisibleBlocks();
    // One entry for each block, counted from 0. An entry is the number of marked words, so the
    // fence lines themselves must stay at 0 too.
    const int marked[] = {1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    for (int line = 0; line < int(std::size(marked)); ++line) {
        const QTextBlock block = view.document()->findBlockByNumber(line);
        EXPECT_EQ(int(view.formatLayers()->blockFormats(block, BlockFormatLayers::Spelling).size()), marked[line])
            << block.text().toStdString();
    }
}

// A line of tens of thousands of characters is not checked: each key typed
// in it would read and underline the whole line again.
TEST(SpellCheckerTest, ALongLineIsNotChecked)
{
    HighlightingTextView view;
    view.resize(600, 400);
    view.show();
    // The repeated piece is 16 characters long, so the middle line has 16 * 1000 = 16000
    // characters and 2000 misspelt words. None of them may be marked, while the short lines before
    // and after it keep their one mark each.
    view.setDocumentText(QStringLiteral("Prose sentance\n") + QStringLiteral("mispelled wordd ").repeated(1000)
                         + QStringLiteral("\nlast wrongg"));
    view.spellCheck()->setEnabled(true);
    view.spellCheck()->checkVisibleBlocks();
    const int marked[] = {1, 0, 1};
    for (int line = 0; line < int(std::size(marked)); ++line) {
        const QTextBlock block = view.document()->findBlockByNumber(line);
        EXPECT_EQ(int(view.formatLayers()->blockFormats(block, BlockFormatLayers::Spelling).size()), marked[line])
            << line;
    }
}

TEST(SpellCheckerTest, FormulasAreNotChecked)
{
    HighlightingTextView view;
    view.resize(600, 400);
    view.show();
    view.setDocumentText(QStringLiteral("Prose sentance\n$$E = mc^2$$\n$$\nmc qz wrongg\n$$ after mispelled\n"
                                        "Inline $mc^2$ and wrongg\n$$ never closed qz\n\nlast wrongg"));
    view.spellCheck()->setEnabled(true);
    view.spellCheck()->checkVisibleBlocks();
    const int marked[] = {1, 0, 0, 0, 1, 1, 0, 0, 1};
    for (int line = 0; line < int(std::size(marked)); ++line) {
        const QTextBlock block = view.document()->findBlockByNumber(line);
        EXPECT_EQ(int(view.formatLayers()->blockFormats(block, BlockFormatLayers::Spelling).size()), marked[line])
            << block.text().toStdString();
    }
    // The context menu offers nothing for a word inside a formula.
    const int mc = view.document()->findBlockByNumber(3).position();
    // Offset 4 in "mc qz wrongg" is the z of "qz", which would be a misspelling in prose.
    EXPECT_FALSE(view.spellCheck()->misspellingAt(mc + 4).has_value());
    // Offset 9 in "$$ after mispelled" is the m of the misspelt word: two signs, a blank, five
    // letters and another blank come before it.
    EXPECT_TRUE(view.spellCheck()->misspellingAt(view.document()->findBlockByNumber(4).position() + 9).has_value());
}

TEST(SpellCheckerTest, FenceOpenedAboveTheScreenReachesTheLinesOnIt)
{
    // The fence state above the screen is remembered between checks; an edit
    // above the screen must still be seen by the lines on it.
    HighlightingTextView view;
    view.resize(600, 300);
    view.show();
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QStringLiteral("line wrongg\n");
    view.setDocumentText(text);
    view.spellCheck()->setEnabled(true);
    // Scrolled to the end, so that block 299 is on screen and block 0, where the fence will be
    // put, is far above it.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    // This is a handle to the block, not a line number. Once a line is inserted at the top the
    // block has number 300, yet the handle still stands for the same text.
    const QTextBlock last = view.document()->findBlockByNumber(299);
    // Each call runs a new check before it counts, so the result shows the state after the latest
    // edit and not marks left from before.
    const auto marks = [&] {
        view.spellCheck()->checkVisibleBlocks();
        return view.formatLayers()->blockFormats(last, BlockFormatLayers::Spelling).size();
    };
    ASSERT_EQ(marks(), 1);
    EXPECT_EQ(marks(), 1); // checked again from the remembered state

    QTextCursor start(view.document());
    // The fence becomes a block of its own at the top and is not closed anywhere, so it turns all
    // 300 lines below it into code.
    start.insertText(QStringLiteral("```\n"));
    EXPECT_EQ(marks(), 0);
    // The insertion left the cursor behind the new text. It goes back to the start and selects up
    // to the next block, which covers the three backticks and their line break. The text is then
    // as it was, and the mark must return.
    start.movePosition(QTextCursor::Start);
    start.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
    start.removeSelectedText();
    EXPECT_EQ(marks(), 1);
}

TEST(SpellCheckerTest, ScreenIsMarkedOnceTheWordListHasLoaded)
{
    // The word list is read on a worker thread, once for every editor:
    // enabling checking does not wait for it, and the screen of each editor
    // that asked meanwhile (files opened together) is marked once it has
    // arrived.
    HighlightingTextView first;
    HighlightingTextView second;
    // The visible blocks are deliberately not checked by hand here, because that call waits for
    // the word list and would hide whether the marks arrive by themselves.
    for (HighlightingTextView *view : {&first, &second}) {
        view->resize(600, 300);
        view->show();
        view->setDocumentText(QStringLiteral("A sentance on screen\nand anothr one\n"));
        view->spellCheck()->setEnabled(true);
    }
    const auto marked = [](HighlightingTextView &view, int line) {
        return view.formatLayers()->blockFormats(view.document()->findBlockByNumber(line), BlockFormatLayers::Spelling).size();
    };
    EXPECT_EQ(marked(first, 0), 0);
    // Both lines of both views have to be marked. Marking just the first view, or the first line,
    // would leave the wait to run out.
    for (HighlightingTextView *view : {&first, &second})
        EXPECT_TRUE(waitUntil([&] { return marked(*view, 0) == 1 && marked(*view, 1) == 1; }, 20000));
}

namespace {

// Sends one key press for each character, without a release. The key code is taken from the
// upper-case letter because Qt numbers its letter keys that way, while the text keeps its case.
// Repaints are settled after each key, so that several keys are not merged into one paint.
void typeText(QWidget *target, const QString &text)
{
    for (const QChar character : text) {
        QKeyEvent press(QEvent::KeyPress, character.toUpper().unicode(), Qt::NoModifier, QString(character));
        QApplication::sendEvent(target, &press);
        settleRepaints();
    }
}

} // namespace

TEST(SpellCheckerTest, TypingChecksTheTypedBlockAndRepaintsOnlyIt)
{
    HighlightingTextView view;
    view.resize(600, 300);
    view.show();
    QString text;
    // Block 150 opens a fence that stays open: blocks 0 to 149 are prose with one misspelling
    // each, and blocks 151 to 399 are code.
    for (int i = 0; i < 400; ++i)
        text += i == 150 ? QStringLiteral("```\n") : QStringLiteral("line wrongg\n");
    view.setDocumentText(text);
    view.spellCheck()->setEnabled(true);
    // The word list loaded (a check asked for waits for it), so that no late
    // check of the whole screen lands among the keys.
    view.spellCheck()->checkVisibleBlocks();
    view.setFocus();
    const auto marks = [&](int line) {
        return view.formatLayers()->blockFormats(view.document()->findBlockByNumber(line), BlockFormatLayers::Spelling).size();
    };
    // Moving the cursor and centring it repaint the view as well. They are settled before the
    // event filter goes in, so the returned region holds what the typing painted. The filter lives
    // on the stack and is taken out before it goes out of scope.
    const auto typeAtEndOf = [&](int line, const QString &typed) {
        QTextCursor cursor(view.document()->findBlockByNumber(line));
        cursor.movePosition(QTextCursor::EndOfBlock);
        view.setTextCursor(cursor);
        view.centerCursor();
        settleRepaints();
        RepaintedRegion repainted;
        view.viewport()->installEventFilter(&repainted);
        typeText(&view, typed);
        view.viewport()->removeEventFilter(&repainted);
        return repainted.region;
    };

    // Prose: the typed word is marked, the lines around keep their marks, and
    // only the typed line was repainted.
    const QRegion repainted = typeAtEndOf(60, QStringLiteral(" speling"));
    // The block already had "wrongg", and " speling" adds a second mark.
    EXPECT_EQ(marks(60), 2);
    for (int line : {57, 59, 61, 63})
        EXPECT_EQ(marks(line), 1) << line;
    // The cursor still stands at the end of block 60 after typing, so its rectangle gives the
    // typed line. The two bounds below allow one line of slack above and below it.
    const QRect typedLine = view.cursorRect().adjusted(0, -4, 0, 4);
    EXPECT_GE(repainted.boundingRect().top(), typedLine.top() - view.fontMetrics().lineSpacing());
    EXPECT_LE(repainted.boundingRect().bottom(), typedLine.bottom() + view.fontMetrics().lineSpacing());
    EXPECT_TRUE(windowShowsAsDrawn(view.viewport()));

    // Inside a fence opened far above the screen nothing is marked, typed or not.
    typeAtEndOf(300, QStringLiteral(" speling"));
    EXPECT_EQ(marks(300), 0);
    EXPECT_EQ(marks(299), 0);
}

// The lines on screen are checked, down to the last one whose first line
// shows (and the line that meets the screen's bottom edge), and none further
// below: wrapped lines and short ones, the view scrolled to the top of a line
// or into one.
TEST(SpellCheckerTest, TheLinesOnScreenAreCheckedAndNoneBelow)
{
    HighlightingTextView view;
    view.resize(400, 300);
    view.show();
    QString text;
    // Every fifth line, from block 2 on, has 30 * 13 = 390 characters and wraps over several rows
    // in this narrow view. The others fit on one row.
    for (int i = 0; i < 200; ++i)
        text += i % 5 == 2 ? QStringLiteral("wrongg words ").repeated(30) + QLatin1Char('\n') : QStringLiteral("line wrongg\n");
    view.setDocumentText(text);
    view.spellCheck()->setEnabled(true);
    QScrollBar *scroll = view.verticalScrollBar();
    // The values go from the top downwards. Marks from an earlier position may remain, so going
    // back up could find marked lines below the screen and fail the last check.
    for (const int value : {0, 3, scroll->maximum() / 2, scroll->maximum() / 2 + 1}) {
        scroll->setValue(value);
        view.spellCheck()->checkVisibleBlocks();
        const auto lines = view.visibleLineTops();
        ASSERT_FALSE(lines.isEmpty());
        // Visible lines are numbered from 1 and blocks from 0.
        const auto marked = [&](int number) {
            const QTextBlock block = view.document()->findBlockByNumber(number - 1);
            return !view.formatLayers()->blockFormats(block, BlockFormatLayers::Spelling).isEmpty();
        };
        for (const auto &line : lines)
            EXPECT_TRUE(marked(line.number)) << "line " << line.number << ", scrolled to " << value;
        // The line right after the last listed one may meet the bottom edge and be marked, so the
        // first line that must be bare is two further on.
        EXPECT_FALSE(marked(lines.last().number + 2)) << "scrolled to " << value;
    }
}
