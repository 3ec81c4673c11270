#include "editor/BlockRepaintLayout.h"
#include "editor/MarkdownEditorView.h"
#include "window/FindPanel.h"

#include "ShownDocumentWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QStyleHints>
#include <QTextBlock>

namespace {

bool waiting(HighlightingTextView *text)
{
    const auto *layout = qobject_cast<BlockRepaintLayout *>(text->document()->documentLayout());
    return layout && layout->waitingBlock().isValid();
}

// The editor's caret in its theme colour, drawn where the caret stands now in
// a picture of the viewport as a user would see it. A huge line whose
// layout waits has the caret's place asked as an input method asks it
// (asked of the text cursor, the line would be laid out).
bool caretShown(HighlightingTextView *text)
{
    const QImage picture = text->viewport()->grab().toImage();
    const qreal scale = picture.devicePixelRatio();
    const QRect caret = waiting(text)
                            ? text->inputMethodQuery(Qt::ImCursorRectangle).toRect().translated(-text->viewport()->pos())
                            : text->cursorRect();
    const QRect area(QPoint(int(caret.left() * scale), int(caret.top() * scale)),
                     QPoint(int(caret.right() * scale), int(caret.bottom() * scale)));
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (picture.valid(x, y) && picture.pixel(x, y) == text->caretColor().rgb())
                return true;
        }
    }
    return false;
}

QString hugeLine()
{
    static const char *const words[] = {"some", "plain", "words", "without", "marks", "typed", "on", "one", "line"};
    QString line;
    while (line.size() < 600000)
        line += QLatin1String(words[(line.size() * 7 / 5) % std::size(words)]) + QLatin1Char(' ');
    return line;
}

struct CaretCase
{
    const char *name;
    QString text;
    // A typed key leaves the line waiting to be laid out.
    bool typedLineWaits;
};

void PrintTo(const CaretCase &row, std::ostream *out)
{
    *out << row.name;
}

class EditorCaretWiringTest : public ::testing::TestWithParam<CaretCase>
{
};

} // namespace

// The caret shows in the theme's caret colour right after a click, a key
// and an arrow, blinks while the user pauses (in a huge line, without the
// line typed into being laid out), and is gone once the focus has gone to
// the find field.
TEST_P(EditorCaretWiringTest, TheCaretShowsAfterEveryClickKeyAndMoveUntilTheFocusLeaves)
{
    ShownDocumentWindow shown;
    HighlightingTextView *text = shown.view->editorCoordinator()->textView();
    shown.view->editor()->setContent(GetParam().text);
    ASSERT_TRUE(waitUntil([&] { return text->document()->firstBlock().layout()->lineCount() > 0; }, 60000));
    ASSERT_TRUE(text->caretColor().isValid());

    QTextCursor inFirstLine(text->document());
    inFirstLine.setPosition(12);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(inFirstLine).center());
    ASSERT_TRUE(text->hasFocus());
    EXPECT_TRUE(caretShown(text)) << "after a click";

    const int length = text->document()->characterCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_W);
    // Typed into a huge line, the key goes in once the keys behind it are in.
    ASSERT_TRUE(waitUntil([&] { return text->document()->characterCount() > length; }, 30000));
    EXPECT_EQ(waiting(text), GetParam().typedLineWaits);
    EXPECT_TRUE(caretShown(text)) << "after a key";
    EXPECT_TRUE(waitUntil([&] { return !caretShown(text); }, 30000)) << "blinking off while the user pauses";
    EXPECT_TRUE(waitUntil([&] { return caretShown(text); }, 30000)) << "and on again";
    EXPECT_EQ(waiting(text), GetParam().typedLineWaits) << "drawing or blinking the caret laid the line out";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    ASSERT_EQ(text->textCursor().position(), 12);
    EXPECT_TRUE(caretShown(text)) << "after an arrow";

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
    auto *find = shown.view->findChild<FindPanel *>();
    ASSERT_NE(find, nullptr);
    ASSERT_TRUE(waitUntil([&] { return find->searchField()->hasFocus(); }));
    // Pictures across more than a whole blink.
    const int flashTime = std::max(QGuiApplication::styleHints()->cursorFlashTime(), 100);
    QElapsedTimer clock;
    clock.start();
    int frames = 0;
    bool shownAfterFocusLeft = false;
    while (clock.elapsed() < flashTime * 3 / 2 || frames < 3) {
        shownAfterFocusLeft = shownAfterFocusLeft || caretShown(text);
        ++frames;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_FALSE(shownAfterFocusLeft) << "once the focus has left the editor";
}

INSTANTIATE_TEST_SUITE_P(Lines, EditorCaretWiringTest,
                         ::testing::Values(CaretCase{"ShortLines", QStringLiteral("Some plain words on a line.\nAnother line.\n"), false},
                                           CaretCase{"HugeLine", hugeLine(), true}),
                         [](const ::testing::TestParamInfo<CaretCase> &info) { return std::string(info.param.name); });
