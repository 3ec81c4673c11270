// What the line-number ruler and the spell check cost per key typed at the end
// of a 1 MB document: main-thread CPU per key with each of them on or off, and
// how much of the ruler and of the text was repainted per key (in rows of pixels).
#include "BenchSupport.h"

#include "editor/HighlightingTextView.h"
#include "editor/LineNumberRuler.h"
#include "editor/MarkdownEditorView.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPaintEvent>

#include <benchmark/benchmark.h>

namespace {

class PaintedRows : public QObject
{
public:
    qint64 rows = 0;
    qint64 paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            rows += static_cast<QPaintEvent *>(event)->region().boundingRect().height();
            ++paints;
        }
        return false;
    }
};

void typeKey(QWidget *target, QChar character)
{
    const int key = character == QLatin1Char('\n') ? int(Qt::Key_Return) : int(character.toUpper().unicode());
    const QString text = character == QLatin1Char('\n') ? QStringLiteral("\r") : QString(character);
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &release);
}

// Arguments: ruler shown, spelling checked, a line break every that many keys
// (0: none).
void BM_KeyAtEndOf1MBDocument(benchmark::State &state)
{
    MarkdownEditorView::Configuration configuration;
    configuration.showLineNumbers = state.range(0) != 0;
    configuration.spellCheckEnabled = state.range(1) != 0;
    const int lineBreakEvery = int(state.range(2));
    MarkdownEditorView view(configuration, MarkdownEditorView::Callbacks{});
    view.resize(1000, 800);
    view.show();
    view.setContent(QString::fromUtf8(makeGfmText(1 << 20, true)));
    HighlightingTextView *textView = view.textView();
    textView->setFocus();
    textView->moveCursor(QTextCursor::End);
    textView->ensureCursorVisible();
    QCoreApplication::processEvents();

    PaintedRows painted;
    textView->lineNumberRuler()->installEventFilter(&painted);
    PaintedRows text;
    textView->viewport()->installEventFilter(&text);
    static const QString words = QStringLiteral("the quick brown fox jumps over teh lazy dog ");
    qint64 cpuNs = 0;
    int keys = 0;
    for (auto _ : state) {
        const QChar character = lineBreakEvery > 0 && keys % lineBreakEvery == lineBreakEvery - 1
            ? QLatin1Char('\n') : words.at(keys % words.size());
        ++keys;
        const qint64 start = threadCpuNs();
        typeKey(textView, character);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        cpuNs += threadCpuNs() - start;
    }
    state.counters["cpu_ms_per_key"] = double(cpuNs) / 1e6 / double(keys);
    state.counters["ruler_rows_per_key"] = double(painted.rows) / double(keys);
    state.counters["ruler_paints_per_key"] = double(painted.paints) / double(keys);
    state.counters["text_rows_per_key"] = double(text.rows) / double(keys);
}
BENCHMARK(BM_KeyAtEndOf1MBDocument)
    ->ArgNames({"ruler", "spell", "breakEvery"})
    ->Args({0, 0, 0})
    ->Args({1, 0, 0})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({1, 1, 20})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

} // namespace
