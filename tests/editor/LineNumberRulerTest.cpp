#include "editor/HighlightingTextView.h"
#include "editor/LineNumberRuler.h"

#include "RepaintProbe.h"

#include <QFontMetricsF>
#include <QScrollBar>
#include <QTextBlock>

#include <functional>

#include <gtest/gtest.h>

namespace {
QString linesOf(int count, const QString &lineEnd = QStringLiteral("\n"))
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("line %1").arg(i);
    return lines.join(lineEnd);
}
} // namespace

TEST(LineNumberRulerTest, WidthStepsStartingFrom36)
{
    struct Case
    {
        int lines;
        qreal expected;
    };
    // Each single step of 7.15 points is within the 10-point tolerance, so the
    // ruler widens first at 1,000 lines and next at 100,000.
    const Case cases[] = {{1, 36}, {999, 36}, {1000, 48.6}, {99999, 48.6}, {100000, 62.9}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        qreal thickness = LineNumberRulerMetrics::initialThickness;
        for (int lines : {1, 999, 1000, 10000, 99999, 100000}) {
            if (lines > c.lines)
                break;
            thickness = LineNumberRulerMetrics::nextThickness(thickness, lines, 11);
        }
        EXPECT_NEAR(thickness, c.expected, 1e-9);
    }
    EXPECT_NEAR(LineNumberRulerMetrics::wantedThickness(12345, 11), 55.75, 1e-9);
    EXPECT_NEAR(LineNumberRulerMetrics::wantedThickness(1, 11), 41.45, 1e-9);
}

TEST(LineNumberRulerTest, RulerOfTheTextViewFitsItsWidestNumber)
{
    HighlightingTextView view;
    view.resize(600, 400);
    const LineNumberRuler *ruler = view.lineNumberRuler();
    // "100" was drawn as "l00": the box (thickness less 12) must hold the
    // widest number of the text in the ruler's own font.
    for (int lines : {1, 100, 999, 1000, 9999, 10000}) {
        view.setDocumentText(linesOf(lines));
        const qreal widest = QFontMetricsF(ruler->lineNumberFont(), ruler).horizontalAdvance(QString::number(lines));
        EXPECT_GE(ruler->ruleThickness() - 12, widest) << lines;
        EXPECT_GE(ruler->ruleThickness(), LineNumberRulerMetrics::wantedThickness(lines, 11) - 10) << lines;
    }
    // Fitting the number overrides the tolerance, never the rule's own width.
    EXPECT_NEAR(LineNumberRulerMetrics::nextThickness(36, 100, 11, 9), 41.45, 1e-9);
    EXPECT_NEAR(LineNumberRulerMetrics::nextThickness(36, 100, 11, 7), 36, 1e-9);
    EXPECT_NEAR(LineNumberRulerMetrics::nextThickness(48.6, 100000, 11, 9), 67, 1e-9);
    // CRLF ends count once per line.
    view.setDocumentText(linesOf(999, QStringLiteral("\r\n")));
    EXPECT_EQ(view.document()->blockCount(), 999);
}

TEST(LineNumberRulerTest, VisibleLinesAreNumberedOncePerSourceLine)
{
    HighlightingTextView view;
    view.resize(300, 400);
    view.show();
    // The second line wraps over several visual lines and still gets one number.
    view.setDocumentText(QStringLiteral("first\n") + QString(400, QLatin1Char('w')).replace(QStringLiteral("wwww"), QStringLiteral("www ")) + QStringLiteral("\nthird"));
    const auto lines = view.visibleLineTops();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].number, 1);
    EXPECT_EQ(lines[1].number, 2);
    EXPECT_EQ(lines[2].number, 3);
    EXPECT_LT(lines[0].top, lines[1].top);
    EXPECT_GT(lines[2].top - lines[1].top, 3 * (lines[1].top - lines[0].top));

    view.setDocumentText(QString());
    const auto empty = view.visibleLineTops();
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty[0].number, 1);
}

// Each number stands level with the first line of its source line, as the
// view places the line, wherever the view is scrolled to (the top line shown
// part of a wrapped line or not).
TEST(LineNumberRulerTest, NumbersStandWhereTheViewPlacesTheirLines)
{
    struct View : HighlightingTextView
    {
        using HighlightingTextView::blockBoundingGeometry;
        using HighlightingTextView::contentOffset;
    } view;
    view.resize(300, 400);
    view.show();
    QString text;
    for (int i = 0; i < 120; ++i)
        text += i % 7 == 3 ? QStringLiteral("long ").repeated(40) + QLatin1Char('\n') : QStringLiteral("line %1\n").arg(i);
    view.setDocumentText(text);
    QScrollBar *scroll = view.verticalScrollBar();
    for (const int value : {0, 1, 5, scroll->maximum() / 3, scroll->maximum() / 2 + 1, scroll->maximum()}) {
        scroll->setValue(value);
        const auto lines = view.visibleLineTops();
        ASSERT_FALSE(lines.isEmpty());
        QTextBlock block = view.document()->findBlockByNumber(lines.first().number - 1);
        for (const auto &line : lines) {
            ASSERT_EQ(block.blockNumber() + 1, line.number) << "scrolled to " << value;
            const qreal top = view.blockBoundingGeometry(block).translated(view.contentOffset()).top()
                              + block.layout()->lineAt(0).y();
            EXPECT_DOUBLE_EQ(line.top, top) << "line " << line.number << ", scrolled to " << value;
            block = block.next();
        }
    }
}

TEST(LineNumberRulerTest, EditsRepaintOnlyTheRowsWhoseNumbersChanged)
{
    HighlightingTextView view;
    view.resize(400, 300);
    view.show();
    // Every third line wraps onto a second row, so a line more or less above
    // moves the numbers below it.
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << (i % 3 == 0 ? QStringLiteral("line %1 ").arg(i).repeated(12) : QStringLiteral("line %1").arg(i));
    view.setDocumentText(lines.join(QLatin1Char('\n')));
    settleRepaints();
    LineNumberRuler *ruler = view.lineNumberRuler();
    RepaintedRegion paints;
    ruler->installEventFilter(&paints);
    QTextCursor cursor(view.document()->findBlockByNumber(4));
    cursor.movePosition(QTextCursor::EndOfBlock);
    const auto lineTop = [&](int number) {
        for (const auto &line : view.visibleLineTops())
            if (line.number == number)
                return line.top;
        return qreal(-1);
    };

    struct Step
    {
        const char *what;
        std::function<void()> edit;
        int firstChangedLine; // 0: no row may change
    };
    const Step steps[] = {
        {"typing within line 5", [&] { cursor.insertText(QStringLiteral("x")); }, 0},
        {"a new line after line 5", [&] { cursor.insertText(QStringLiteral("\nnew")); }, 6},
        {"joining it back", [&] { cursor.deletePreviousChar(); cursor.deletePreviousChar(); cursor.deletePreviousChar(); cursor.deletePreviousChar(); }, 6},
        {"line 3 wrapping onto a second row", [&] {
             QTextCursor third(view.document()->findBlockByNumber(2));
             third.movePosition(QTextCursor::EndOfBlock);
             third.insertText(QString(30, QLatin1Char(' ')).replace(QLatin1String(" "), QLatin1String("word ")));
         }, 4},
        {"lines 2 to 4 removed", [&] {
             QTextCursor range(view.document()->findBlockByNumber(1));
             range.setPosition(view.document()->findBlockByNumber(4).position(), QTextCursor::KeepAnchor);
             range.removeSelectedText();
         }, 2},
        {"scrolled down", [&] { view.verticalScrollBar()->setValue(40); }, 1},
        {"typing on the scrolled screen", [&] {
             QTextCursor there(view.document()->findBlockByNumber(view.topVisibleLine()));
             there.insertText(QStringLiteral("abc"));
         }, 0},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        // The first changed number's row, before or after the edit, whichever is higher.
        const qreal topBefore = lineTop(std::max(step.firstChangedLine, 1));
        paints.region = QRegion();
        step.edit();
        settleRepaints();
        const QRegion painted = paints.region;
        EXPECT_TRUE(windowShowsAsDrawn(ruler));
        if (step.firstChangedLine == 0) {
            EXPECT_TRUE(painted.isEmpty()) << painted.boundingRect().height();
        } else if (step.firstChangedLine > 1) {
            const qreal top = std::min(topBefore, lineTop(step.firstChangedLine));
            ASSERT_GE(top, 0);
            EXPECT_GE(painted.boundingRect().top(), top - 8);
            EXPECT_FALSE(painted.isEmpty());
        }
    }
}
