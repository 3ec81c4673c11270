#include "document/MarkdownDocument.h"
#include "editor/BlockFormatLayers.h"
#include "editor/HighlightingTextView.h"

#include "TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTextBlock>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

void press(QWidget *widget, int key, const QString &text = {}, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(widget, &event);
}

// Pasting without a clipboard: the view's own insertion of pasted data.
struct PasteableView : HighlightingTextView
{
    using HighlightingTextView::insertFromMimeData;
};

} // namespace

TEST(HighlightingTextViewTest, DocumentTextRoundTripsUnchanged)
{
    // Line ends and separators a file may carry come back exactly as read.
    const QString cases[] = {
        QStringLiteral("one\r\ntwo\r\n"),
        QStringLiteral("mixed\r\nends\nhere\r\n\r\n"),
        QString::fromUtf8("line\u2028break inside a paragraph\n"),
        QString::fromUtf8("para\u2029graph and old\rmac"),
        QString::fromUtf8("non\u00a0breaking space and \U0001F600 emoji"),
        QString(),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        HighlightingTextView view;
        view.setDocumentText(text);
        EXPECT_EQ(view.documentText(), text);
        // Offsets are the same on both sides.
        EXPECT_EQ(view.document()->characterCount() - 1, text.size());
    }
}

TEST(HighlightingTextViewTest, TypedTabBecomesFourSpaces)
{
    HighlightingTextView view;
    view.setDocumentText(QStringLiteral("ab"));
    QTextCursor cursor = view.textCursor();
    cursor.setPosition(1);
    view.setTextCursor(cursor);
    press(&view, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(view.documentText(), QStringLiteral("a    b"));
    EXPECT_EQ(view.textCursor().position(), 5);
}

TEST(HighlightingTextViewTest, PastedTextKeepsTabsButALoneTabIsFourSpaces)
{
    struct Case
    {
        QString pasted;
        QString expected;
    };
    const Case cases[] = {
        {QStringLiteral("\t"), QStringLiteral("x    ")},
        {QStringLiteral("a\tb"), QStringLiteral("xa\tb")},
        {QStringLiteral("l1\r\nl2"), QStringLiteral("xl1\r\nl2")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pasted.toStdString());
        PasteableView view;
        view.setDocumentText(QStringLiteral("x"));
        view.moveCursor(QTextCursor::End);
        QMimeData data;
        data.setText(c.pasted);
        view.insertFromMimeData(&data);
        EXPECT_EQ(view.documentText(), c.expected);
    }
}

TEST(HighlightingTextViewTest, TypingAtTheEndOfACrlfLineKeepsTheLineEnd)
{
    HighlightingTextView view;
    view.setDocumentText(QStringLiteral("ab\r\ncd"));
    view.moveCursor(QTextCursor::Start);
    view.moveCursor(QTextCursor::EndOfLine);
    press(&view, Qt::Key_X, QStringLiteral("X"));
    EXPECT_EQ(view.documentText(), QStringLiteral("abX\r\ncd"));

    // Backspace at the start of the next line removes the whole line end.
    view.moveCursor(QTextCursor::Down);
    view.moveCursor(QTextCursor::StartOfLine);
    press(&view, Qt::Key_Backspace);
    EXPECT_EQ(view.documentText(), QStringLiteral("abXcd"));
}

TEST(HighlightingTextViewTest, StreamLockDropsKeys)
{
    HighlightingTextView view;
    view.setDocumentText(QStringLiteral("abc"));
    view.isStreamLocked = true;
    press(&view, Qt::Key_Z, QStringLiteral("z"));
    press(&view, Qt::Key_Tab, QStringLiteral("\t"));
    EXPECT_EQ(view.documentText(), QStringLiteral("abc"));
    view.isStreamLocked = false;
    press(&view, Qt::Key_Z, QStringLiteral("z"));
    EXPECT_EQ(view.documentText().size(), 4);
}

TEST(HighlightingTextViewTest, ColouringNeverEntersTheUndoHistory)
{
    HighlightingTextView view;
    view.setDocumentText(QStringLiteral("# Title\nbody"));
    ASSERT_FALSE(view.document()->isUndoAvailable());
    QTextCharFormat red;
    red.setForeground(Qt::red);
    const QTextBlock block = view.document()->firstBlock();
    view.formatLayers()->setBlockFormats(block, BlockFormatLayers::Highlighting, {{0, 7, red}});
    view.formatLayers()->markDirty(0, view.document()->characterCount());
    EXPECT_FALSE(view.document()->isUndoAvailable());
    EXPECT_EQ(view.document()->firstBlock().layout()->formats().size(), 1);
}

TEST(HighlightingTextViewTest, ColoursFollowTypingInsideTheirLine)
{
    HighlightingTextView view;
    view.setDocumentText(QStringLiteral("ab cd"));
    QTextCharFormat red;
    red.setForeground(Qt::red);
    BlockFormatLayers *layers = view.formatLayers();
    const QTextBlock block = view.document()->firstBlock();
    layers->setBlockFormats(block, BlockFormatLayers::Highlighting, {{0, 2, red}, {3, 2, red}});
    layers->markDirty(0, view.document()->characterCount());
    QTextCursor cursor(view.document());
    cursor.setPosition(2);
    cursor.insertText(QStringLiteral("XY")); // typed at the end of "ab": joins it
    const auto ranges = layers->blockFormats(view.document()->firstBlock(), BlockFormatLayers::Highlighting);
    ASSERT_EQ(ranges.size(), 2);
    EXPECT_EQ(ranges[0].start, 0);
    EXPECT_EQ(ranges[0].length, 4);
    EXPECT_EQ(ranges[1].start, 5);
    EXPECT_EQ(ranges[1].length, 2);
}

TEST(HighlightingTextViewTest, ScrollPastEndAddsRoomBelowTheText)
{
    HighlightingTextView view;
    view.resize(400, 300);
    view.show();
    QStringList lines;
    for (int i = 0; i < 200; ++i)
        lines << QStringLiteral("line");
    view.setDocumentText(lines.join(QLatin1Char('\n')));
    QApplication::processEvents();
    const int natural = view.scrollMaximumWithoutPadding();
    ASSERT_GT(natural, 0);
    view.setScrollPastEndSpace(300);
    EXPECT_GT(view.verticalScrollBar()->maximum(), natural);
    EXPECT_EQ(view.scrollMaximumWithoutPadding(), natural);
    view.setScrollPastEndSpace(0);
    EXPECT_EQ(view.verticalScrollBar()->maximum(), natural);
}

namespace {

// How many pixels of a grabbed area are close to a colour.
int pixelsNear(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = std::max(0, area.top()); y <= std::min(image.height() - 1, area.bottom()); ++y) {
        for (int x = std::max(0, area.left()); x <= std::min(image.width() - 1, area.right()); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
                && std::abs(pixel.blue() - colour.blue()) < 40)
                ++count;
        }
    }
    return count;
}

} // namespace

TEST(HighlightingTextViewTest, SelectionKeepsTheTextColours)
{
    HighlightingTextView view;
    view.resize(400, 200);
    view.setEditorColors(Qt::black, Qt::white, Qt::red);
    view.setDocumentText(QStringLiteral("MMMMMMMM MMMMMMMM"));
    QTextCharFormat cyan;
    cyan.setForeground(QColor(0, 255, 255));
    view.formatLayers()->setBlockFormats(view.document()->firstBlock(), BlockFormatLayers::Highlighting,
                                         {{0, 8, cyan}});
    view.show();

    QTextCursor cursor = view.textCursor();
    cursor.setPosition(0);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    view.setTextCursor(cursor);
    QTextCursor word(view.document());
    word.setPosition(0);
    const QRect start = view.cursorRect(word);
    word.setPosition(8);
    const QRect wordArea(start.left(), start.top(), view.cursorRect(word).left() - start.left(), start.height());
    const QImage selected = view.viewport()->grab().toImage();
    EXPECT_GT(pixelsNear(selected, wordArea, QColor(0, 255, 255)), 20);
    EXPECT_EQ(pixelsNear(selected, wordArea, Qt::white), 0);

    EXPECT_EQ(view.caretColor(), QColor(Qt::red));
}

// A long line keeps what laying it out worked out and is drawn without
// shaping, whatever colours are laid over it and as it is typed into; short
// lines are left as they are. Its height follows what is typed.
TEST(HighlightingTextViewTest, ALongLineIsLaidOutWithoutShapingAndKeepsItsWork)
{
    HighlightingTextView view;
    view.resize(400, 300);
    QString longLine;
    while (longLine.size() <= 20000)
        longLine += QStringLiteral("word ");
    view.setDocumentText(QStringLiteral("short\n") + longLine);
    view.show();
    QApplication::processEvents();
    const auto plainFace = [](const QTextBlock &block) {
        const auto formats = block.layout()->formats();
        return !formats.isEmpty() && formats.first().start == 0 && formats.first().length == block.length() - 1
            && formats.first().format.fontStyleStrategy() == QFont::PreferNoShaping;
    };
    const QTextBlock shortBlock = view.document()->firstBlock();
    EXPECT_FALSE(plainFace(shortBlock));
    EXPECT_FALSE(shortBlock.layout()->cacheEnabled());

    QTextCharFormat red;
    red.setForeground(Qt::red);
    view.formatLayers()->setBlockFormats(view.document()->lastBlock(), BlockFormatLayers::Highlighting, {{0, 4, red}});
    view.formatLayers()->markDirty(0, view.document()->characterCount());
    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    const int linesBefore = view.document()->lastBlock().layout()->lineCount();
    const qreal heightBefore = view.document()->documentLayout()->documentSize().height();
    for (int i = 0; i < 200; ++i)
        cursor.insertText(QStringLiteral("typed "));
    const QTextBlock longBlock = view.document()->lastBlock();
    EXPECT_TRUE(plainFace(longBlock));
    EXPECT_TRUE(longBlock.layout()->cacheEnabled());
    EXPECT_EQ(longBlock.layout()->formats().size(), 2);
    EXPECT_GT(longBlock.layout()->lineCount(), linesBefore);
    EXPECT_EQ(longBlock.lineCount(), longBlock.layout()->lineCount());
    EXPECT_GT(view.document()->documentLayout()->documentSize().height(), heightBefore);
    EXPECT_EQ(view.documentText(), QStringLiteral("short\n") + longLine + QStringLiteral("typed ").repeated(200));
}

TEST(HighlightingTextViewTest, PastingAClipboardThatHoldsNothingChangesNothing)
{
    // A clipboard no program owns offers data of no format at all; Qt's own
    // insertion reads its first format and crashed the program.
    HighlightingTextView view;
    view.setDocumentText(QStringLiteral("kept"));
    view.moveCursor(QTextCursor::End);
    QApplication::clipboard()->setMimeData(new QMimeData);
    press(&view, Qt::Key_V, {}, Qt::ControlModifier);
    press(&view, Qt::Key_Insert, {}, Qt::ShiftModifier);
    EXPECT_EQ(view.documentText(), QStringLiteral("kept"));

    QApplication::clipboard()->setText(QStringLiteral(" and pasted"));
    press(&view, Qt::Key_V, {}, Qt::ControlModifier);
    EXPECT_EQ(view.documentText(), QStringLiteral("kept and pasted"));
}

// A line of megabytes (a paragraph never broken) is laid out once the view is
// painted, at its own width with the scroll bar it needs, not before at the
// width of a view not yet shown; its text comes back byte for byte after
// typing (at its end and in its middle, with a backspace) and undoing,
// written to a file as it was read.
TEST(HighlightingTextViewTest, AHugeLineWaitsForTheFirstPaintAndItsFileRoundTripsByteForByte)
{
    QByteArray bytes;
    const QByteArray words[] = {"the ", "quick ", "brown ", "fox ", "\xc3\xa9t\xc3\xa9 ", "*jumps* ", "`over` ", "\xf0\x9f\x98\x80 "};
    for (int i = 0; bytes.size() < 3000000; ++i)
        bytes += words[(i * 7 + i / 3) % std::size(words)];
    // Cut after a word: a character's bytes stay whole.
    bytes.truncate(bytes.lastIndexOf(' ', 3000000));
    const auto document = MarkdownDocument::fromData(bytes);
    ASSERT_TRUE(std::holds_alternative<MarkdownDocument>(document));
    const QString text = std::get<MarkdownDocument>(document).content;

    HighlightingTextView view;
    view.resize(500, 400);
    view.setDocumentText(text);
    const QTextBlock line = view.document()->firstBlock();
    EXPECT_EQ(line.layout()->lineCount(), 0) << "laid out before the view was shown";
    view.show();
    ASSERT_TRUE(waitUntil([&] { return line.layout()->lineCount() > 0; }, 60000));
    EXPECT_EQ(line.lineCount(), line.layout()->lineCount());
    EXPECT_TRUE(view.verticalScrollBar()->isVisible());
    EXPECT_LE(line.layout()->boundingRect().width(), view.viewport()->width());

    QTextCursor cursor(view.document());
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("x"));
    cursor.deletePreviousChar();
    view.document()->undo();
    view.document()->undo();
    view.document()->redo();
    view.document()->redo();
    ASSERT_TRUE(view.documentText() == text);
    // Keys typed at its end, queued as fast typing queues them, and undone.
    view.moveCursor(QTextCursor::End);
    for (const QString &key : {QStringLiteral("t"), QStringLiteral("y"), QStringLiteral("p")})
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_T, Qt::NoModifier, key));
    ASSERT_TRUE(waitUntil([&] { return view.documentText().endsWith(QLatin1String("typ")); }, 60000));
    view.document()->undo();
    ASSERT_TRUE(view.documentText() == text);
    // And in its middle, after a word, with a backspace; each run undone.
    QTextCursor middle = view.textCursor();
    const int wordEnd = int(text.indexOf(QLatin1Char(' '), text.size() / 2)) + 1;
    middle.setPosition(wordEnd);
    view.setTextCursor(middle);
    for (const QString &key : {QStringLiteral("m"), QStringLiteral("i"), QStringLiteral("d")})
        QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_M, Qt::NoModifier, key));
    QCoreApplication::postEvent(&view, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
    ASSERT_TRUE(waitUntil([&] { return view.documentText().size() == text.size() + 2; }, 60000));
    ASSERT_TRUE(view.documentText() == text.left(wordEnd) + QStringLiteral("mi") + text.mid(wordEnd));
    view.document()->undo();
    view.document()->undo();
    ASSERT_TRUE(view.documentText() == text);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("line.md"));
    MarkdownDocument written = std::get<MarkdownDocument>(document);
    written.content = view.documentText();
    ASSERT_FALSE(written.write(path).has_value());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll() == bytes);
}

// Keys that queue up while a line of hundreds of thousands of characters is
// laid out go in together, each run of typed text as one edit, in the order
// typed: what any other key does comes between the runs it falls between, and
// the text and its undo steps come out as they do when the same keys are
// typed one at a time into a short line.
TEST(HighlightingTextViewTest, KeysQueuedInAHugeLineGoInTogetherInTheOrderTyped)
{
    QString words;
    while (words.size() < 600000)
        words += QStringLiteral("quick brown fox ");
    const struct
    {
        int key;
        QString text;
    } keys[] = {{Qt::Key_A, QStringLiteral("a")}, {Qt::Key_B, QStringLiteral("b")}, {Qt::Key_Left, {}},
                {Qt::Key_C, QStringLiteral("c")}, {Qt::Key_D, QStringLiteral("D")}, {Qt::Key_End, {}},
                {Qt::Key_Space, QStringLiteral(" ")}, {Qt::Key_Backspace, {}}, {Qt::Key_E, QStringLiteral("e")}};
    // The keys go to the window, which hands them to the view with the focus.
    const auto typeQueued = [&](HighlightingTextView &view, const QString &start) {
        view.resize(500, 400);
        view.show();
        view.activateWindow();
        view.setFocus();
        EXPECT_TRUE(waitUntil([&] { return QApplication::focusWidget() == &view; }, 10000));
        view.setDocumentText(start);
        view.moveCursor(QTextCursor::End);
        QSignalSpy edits(view.document(), &QTextDocument::contentsChange);
        for (const auto &key : keys)
            QCoreApplication::postEvent(view.windowHandle(), new QKeyEvent(QEvent::KeyPress, key.key, Qt::NoModifier, key.text));
        QCoreApplication::processEvents();
        EXPECT_TRUE(waitUntil([&] { return view.documentText().endsWith(QLatin1String("acDbe")); }, 30000));
        return edits.size();
    };

    HighlightingTextView huge;
    const qsizetype hugeEdits = typeQueued(huge, words);
    HighlightingTextView shortLine;
    const qsizetype shortEdits = typeQueued(shortLine, QStringLiteral("quick brown fox "));

    ASSERT_TRUE(huge.documentText() == words + QStringLiteral("acDbe"));
    EXPECT_EQ(shortLine.documentText(), QStringLiteral("quick brown fox acDbe"));
    // "ab", "cD", " ", the backspace and "e" against one edit a key.
    EXPECT_EQ(hugeEdits, 5);
    EXPECT_EQ(shortEdits, 7);
    EXPECT_EQ(huge.document()->availableUndoSteps(), shortLine.document()->availableUndoSteps());
    while (huge.document()->isUndoAvailable())
        huge.undo();
    EXPECT_TRUE(huge.documentText() == words);
}
