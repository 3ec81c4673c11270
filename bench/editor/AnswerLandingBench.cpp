// How long an AI answer takes to start landing in a large note: the time from
// its first words to the edits that put them into the note.
//
// BM_AnswerStartsLanding: deciding where the answer goes (the block around
// the caret, read from the whole note) and the edits for its first words,
// for a note of 1, 4 and 16 MB with the caret near its start, in its middle
// and at its end.
//
// BM_AnswerStartsLandingAfterBareFences: the same with the caret at the end,
// in a note whose fences have no info string (each line of three backticks
// may open or close one: only the note's start tells).
//
// BM_FirstWordsOfAnswerIntoNote: the same in a shown editor, from the first
// streamed chunk to its edits made (the text read from the editor included),
// for a note of 1 and 4 MB with the caret at its end.
#include "BenchSupport.h"

#include "editor/AIAnswerLanding.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

const QString firstWords = QStringLiteral("The garden plan covers **beds**, paths\n\n");

// Where the caret stands in the note: near its start, in its middle, at its
// end; inside a paragraph's words, as after a click into the text.
int caretIn(const QString &note, int where)
{
    if (where == 2)
        return int(note.size());
    const qsizetype from = where == 0 ? 200 : note.size() / 2;
    return int(note.indexOf(QLatin1String("while so that"), from)) + 6;
}

// Arguments: the note's size in MB; where the caret is (0 start, 1 middle, 2 end).
void BM_AnswerStartsLanding(benchmark::State &state)
{
    const QString note = QString::fromUtf8(makeGfmText(int(state.range(0)) << 20, true));
    const int caret = caretIn(note, int(state.range(1)));
    for (auto _ : state) {
        AIAnswerLanding landing(note, {caret, 0});
        benchmark::DoNotOptimize(landing.take(firstWords));
    }
}
BENCHMARK(BM_AnswerStartsLanding)
    ->ArgsProduct({{1, 4, 16}, {0, 1, 2}})
    ->ArgNames({"MB", "caret"})
    ->Unit(benchmark::kMillisecond);

// Argument: the note's size in MB.
void BM_AnswerStartsLandingAfterBareFences(benchmark::State &state)
{
    const QString note = QString::fromUtf8(makeGfmText(int(state.range(0)) << 20, true))
                             .replace(QLatin1String("```cpp\n"), QLatin1String("```\n"));
    const int caret = int(note.size());
    for (auto _ : state) {
        AIAnswerLanding landing(note, {caret, 0});
        benchmark::DoNotOptimize(landing.take(firstWords));
    }
}
BENCHMARK(BM_AnswerStartsLandingAfterBareFences)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);

// Argument: the note's size in MB.
void BM_FirstWordsOfAnswerIntoNote(benchmark::State &state)
{
    MarkdownEditorView view(MarkdownEditorView::Configuration{}, MarkdownEditorView::Callbacks{});
    view.resize(1000, 800);
    view.show();
    view.setContent(QString::fromUtf8(makeGfmText(int(state.range(0)) << 20, true)));
    MarkdownEditorCoordinator *coordinator = view.coordinator();
    HighlightingTextView *editor = view.textView();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        editor->moveCursor(QTextCursor::End);
        editor->isStreamLocked = true;
        coordinator->isStreamingInsert = true;
        state.ResumeTiming();
        coordinator->streamInsertChunk(firstWords);
        state.PauseTiming();
        coordinator->finishStreamInsert();
        editor->isStreamLocked = false;
        coordinator->undoAIInsertion();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstWordsOfAnswerIntoNote)->Arg(1)->Arg(4)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace
