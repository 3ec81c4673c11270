// Edit to patched preview page: from handing the text to the document view
// model to the page reporting that its body was patched in place, with the
// render debounce skipped. Split into the render (until the new page is
// published) and the patch (Base64 call, morph and scroll restore in the page).
// The edits go at the document's end, with the preview showing its end (as
// it follows the editor) or its start (the edited part of a long page is then
// parked away from the view). With `edit_in_title`, the edit goes into the
// first heading instead, which the page's title is made of: the page is then
// updated whole (the update of the body that runs whenever the blocks alone
// cannot carry an edit).
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

bool waitFor(const std::function<bool()> &done, int timeoutMs = 60000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

void BM_EditToPatchedPage(benchmark::State &state)
{
    const QString base = QString::fromUtf8(makeGfmText(int(state.range(0)), true));
    DocumentViewModel model(std::make_unique<MarkdownParser>(), std::make_unique<HTMLRenderer>());
    PreviewPaneView pane(PreviewPaneView::Inputs{}, nullptr);
    pane.resize(700, 800);
    pane.show();
    PreviewPaneCoordinator *coordinator = pane.coordinator();

    int pages = 0;
    int patches = 0;
    int loads = 0;
    QObject::connect(&model, &DocumentViewModel::renderedHTMLChanged, &pane, [&] {
        ++pages;
        PreviewPaneView::Inputs inputs;
        inputs.html = model.renderedHTML();
        pane.update(inputs);
    });
    QObject::connect(coordinator, &PreviewPaneCoordinator::pagePatched, &pane, [&] { ++patches; });
    QObject::connect(coordinator, &PreviewPaneCoordinator::pageLoadFinished, &pane, [&] { ++loads; });

    // The first page loads in full; the first edit after it is patched in
    // place like every later one (or, should the page not take the patch,
    // loaded again): either way the page is settled before timing starts.
    int edit = 0;
    for (int i = 0; i < 2; ++i) {
        const int loadsBefore = loads;
        const int patchesBefore = patches;
        model.updateContent(base + QStringLiteral("\n\nWarm-up %1.\n").arg(++edit));
        model.flushPendingRender();
        if (!waitFor([&] {
                return (loads > loadsBefore || patches > patchesBefore) && !coordinator->isLoadingContent();
            })) {
            state.SkipWithError("the preview did not load");
            return;
        }
    }

    if (state.range(1)) {
        coordinator->scrollToPercentage(1.0);
        // Let the runs near the end come back before timing starts.
        waitFor([] { return false; }, 1000);
    }

    double renderMs = 0;
    double patchMs = 0;
    QElapsedTimer timer;
    const bool inTitle = state.range(2) != 0;
    const QString firstHeading = QStringLiteral("## Section 1:");
    for (auto _ : state) {
        const int pagesBefore = pages;
        const int patchesBefore = patches;
        timer.start();
        if (inTitle)
            model.updateContent(QString(base).replace(firstHeading,
                                                      QStringLiteral("## Section 1 (edit %1):").arg(++edit)));
        else
            model.updateContent(base + QStringLiteral("\n\nEdit number %1 with *emphasis*.\n").arg(++edit));
        model.flushPendingRender();
        waitFor([&] { return pages > pagesBefore; });
        const qint64 rendered = timer.nsecsElapsed();
        if (!waitFor([&] { return patches > patchesBefore; })) {
            state.SkipWithError("the page was not patched");
            return;
        }
        const qint64 patched = timer.nsecsElapsed();
        renderMs += rendered / 1e6;
        patchMs += (patched - rendered) / 1e6;
        state.SetIterationTime(patched / 1e9);
    }
    const double edits = double(state.iterations());
    state.counters["render_ms"] = renderMs / edits;
    state.counters["patch_ms"] = patchMs / edits;
    state.counters["page_bytes"] = double(model.renderedHTML().toUtf8().size());
}
BENCHMARK(BM_EditToPatchedPage)
    ->ArgNames({"bytes", "view_at_edit", "edit_in_title"})
    ->Args({100 * 1024, 1, 0})
    ->Args({1024 * 1024, 1, 0})
    ->Args({100 * 1024, 0, 0})
    ->Args({1024 * 1024, 0, 0})
    // Around the size above which the live preview pauses.
    ->Args({2 * 1024 * 1024, 1, 0})
    ->Args({4 * 1024 * 1024, 1, 0})
    ->Args({8 * 1024 * 1024, 1, 0})
    ->Args({100 * 1024, 0, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(3.0);

} // namespace
