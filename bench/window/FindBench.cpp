// Find and replace in a 1 MB document: the search that runs on every key in
// the find field (a query found 10,000 times, capped at 500 results, and a
// query found nowhere, which scans the whole text), replace-all of 500 matches
// in the window's editor, and opening the 500-row list of matches. Also a key
// typed into the find field of a window, with its repaint, in a 3 MB note of
// one line and in a 1 MB note of ordinary lines: the main thread's processor
// time and what the key added to the process's peak resident memory.
#include "BenchSupport.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/FindPanel.h"
#include "window/FindReplace.h"
#include "window/FindSearch.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>


namespace {

constexpr int documentBytes = 1 << 20;

// About 1 MB of Markdown with "Needle" every ~100 characters: 10,000 matches.
const QString &documentText()
{
    static const QString text = [] {
        const QString base = QString::fromUtf8(makeGfmText(documentBytes));
        QString out;
        out.reserve(base.size() + 70000);
        for (qsizetype at = 0; at < base.size(); at += 100) {
            out += QStringView(base).mid(at, 100);
            out += QStringLiteral(" Needle ");
        }
        return out;
    }();
    return text;
}

void BM_FindFrequentQuery(benchmark::State &state)
{
    const QString &text = documentText();
    qsizetype results = 0;
    for (auto _ : state) {
        const QList<SearchResult> found = FindSearch::performSearch(u"needle", text);
        results = found.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["results"] = double(results);
    state.counters["occurrences"] = double(text.count(QStringLiteral("needle"), Qt::CaseInsensitive));
}
BENCHMARK(BM_FindFrequentQuery)->Unit(benchmark::kMillisecond);

void BM_FindRareQuery(benchmark::State &state)
{
    const QString &text = documentText();
    for (auto _ : state) {
        const QList<SearchResult> found = FindSearch::performSearch(u"zebra crossing", text);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindRareQuery)->Unit(benchmark::kMillisecond);

std::unique_ptr<MainWindowView> shownWindow()
{
    auto window = std::make_unique<MainWindowView>(MainWindowView::Document{QString(), documentText()}, WindowSettings{});
    window->resize(1200, 800);
    window->show();
    waitFor([&] { return window->editorCoordinator() != nullptr; });
    window->findReplace()->toggleFindReplace();
    QCoreApplication::processEvents();
    return window;
}

// Main-thread CPU time of the replace-all itself: 500 edits, the one
// hand-over to the document and the preview's model.
void BM_ReplaceAll500(benchmark::State &state)
{
    auto window = shownWindow();
    FindReplace &find = *window->findReplace();
    HighlightingTextView *view = window->editorCoordinator()->textView();
    find.setReplaceText(QStringLiteral("Pin"));
    for (auto _ : state) {
        state.PauseTiming();
        find.setSearchText({});
        find.setSearchText(QStringLiteral("needle"));
        QCoreApplication::processEvents();
        state.ResumeTiming();
        const qint64 start = threadCpuNs();
        find.replaceAllMatches();
        state.SetIterationTime(double(threadCpuNs() - start) / 1e9);
        state.PauseTiming();
        view->undo();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReplaceAll500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// Showing the list of 500 matches and painting it: the stall the user sees.
void BM_OpenResultsList500(benchmark::State &state)
{
    auto window = shownWindow();
    FindReplace &find = *window->findReplace();
    find.setSearchText(QStringLiteral("needle"));
    auto *panel = window->findChild<FindPanel *>();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        if (find.showResultsList())
            find.toggleResultsList();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        find.toggleResultsList();
        panel->resultsList()->repaint();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
    }
}
BENCHMARK(BM_OpenResultsList500)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

// About 3 MB of Markdown on one line: paragraphs with links and emphasis
// joined by spaces.
const QString &oneLineText()
{
    static const QString text = QString::fromUtf8(makeGfmText(3'000'000)).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Argument 0: the 3 MB one-line note; 1: the 1 MB note of ordinary lines. Each
// iteration types the letters of "needle" one by one into the emptied find
// field; the time is the main thread's processor time per key (its search,
// the editor's mark, the list and the repaint), and "peakAddedMB" the most
// any key raised the process's peak resident memory above where it was.
void BM_KeyInFindField(benchmark::State &state)
{
    const bool oneLine = state.range(0) == 0;
    WindowSettings settings;
    settings.viewModeRawValue = QStringLiteral("editor");
    auto window = std::make_unique<MainWindowView>(
        MainWindowView::Document{QString(), oneLine ? oneLineText() : documentText()}, settings);
    window->resize(1200, 800);
    window->show();
    waitFor([&] { return window->editorCoordinator() != nullptr; });
    FindReplace &find = *window->findReplace();
    find.toggleFind();
    auto *panel = window->findChild<FindPanel *>();
    QLineEdit *field = panel->searchField();
    field->setFocus();
    // Let the editor lay the note out and colour it before measuring.
    const qint64 settleUntil = QDateTime::currentMSecsSinceEpoch() + 3000;
    waitFor([&] { return QDateTime::currentMSecsSinceEpoch() > settleUntil; });
    window->repaint();

    static const QString query = QStringLiteral("needle");
    qint64 keys = 0, maxNs = 0;
    long peakAddedKB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        field->clear();
        QCoreApplication::processEvents();
        window->repaint();
        state.ResumeTiming();
        qint64 iterationNs = 0;
        for (const QChar letter : query) {
            resetPeakResident();
            const long before = peakResidentKB();
            const qint64 start = threadCpuNs();
            sendTypedKey(field, letter);
            QCoreApplication::sendPostedEvents();
            window->repaint();
            const qint64 ns = threadCpuNs() - start;
            peakAddedKB = std::max(peakAddedKB, peakResidentKB() - before);
            maxNs = std::max(maxNs, ns);
            iterationNs += ns;
            ++keys;
        }
        state.SetIterationTime(double(iterationNs) / 1e9 / double(query.size()));
    }
    state.counters["maxKeyMs"] = double(maxNs) / 1e6;
    state.counters["peakAddedMB"] = double(peakAddedKB) / 1024.0;
    state.counters["results"] = double(find.searchResults().size());
    window.reset();
    QCoreApplication::processEvents();
}
BENCHMARK(BM_KeyInFindField)->ArgNames({"ordinaryLines"})->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
