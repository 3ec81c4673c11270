// Moving to the next slide in a shown presentation: from `next` to the new
// page loaded, with its math typeset and any diagram drawn. The fade's fixed
// 0.15 s before the render is left out (the timer is fired at once).
#include "presentation/PresentationState.h"
#include "presentation/view/PresentationModeView.h"
#include "presentation/view/PresentationWebView.h"

#include "BenchSupport.h"

#include <QElapsedTimer>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QString deckOf(int kind)
{
    QString text;
    for (int i = 0; i < 3; ++i) {
        text += QStringLiteral("\n---\n\n## Slide %1\n\nSome words about point %1, with *emphasis* and a list:\n\n"
                               "- first\n- second\n\n").arg(i);
        // One arg call fills both places of %1, and i + 1 keeps the upper bound above zero: slide
        // 0 integrates from 0 to 1, slide 2 from 0 to 3.
        if (kind == 1)
            text += QStringLiteral("$$\\int_0^%1 x^2\\,dx = \\frac{%1^3}{3}$$\n\nand $e^{i\\pi} + 1 = 0$ inline.\n\n").arg(i + 1);
        if (kind == 2)
            text += QStringLiteral("```mermaid\ngraph TD\n  A%1[Start] --> B%1{Choice}\n  B%1 -->|yes| C%1[Do]\n"
                                   "  B%1 -->|no| D%1[Skip]\n```\n\n").arg(i);
    }
    return text;
}

// One poll of the wait in advance: false means ask again. Without a diagram, a finished load is
// enough; otherwise the page itself is asked whether the SVG exists.
bool pageReady(PresentationWebView *web, const QString &fragment)
{
    if (web->isLoadingPage())
        return false;
    if (!SlidePage::hasDiagram(fragment))
        return true;
    // -1 means no answer yet, 0 no drawing, 1 drawn. The callback shares ownership of the value,
    // so an answer that arrives after this function has returned still writes to live memory.
    auto drawn = std::make_shared<int>(-1);
    web->page()->runJavaScript(QStringLiteral("document.querySelector('.mermaid svg') !== null"),
                               QWebEngineScript::ApplicationWorld,
                               [drawn](const QVariant &value) { *drawn = value.toBool() ? 1 : 0; });
    waitFor([&] { return *drawn >= 0; }, 10000);
    return *drawn == 1;
}

void BM_SlideSwitch(benchmark::State &state)
{
    const int kind = int(state.range(0));
    PresentationInputs inputs;
    inputs.markdownContent = deckOf(kind);
    PresentationModeView view(inputs);
    view.resize(1280, 800);
    view.show();
    PresentationState *presentation = view.state();
    PresentationWebView *web = view.webView();
    // Not loading is also true of a view that has not been given a page, hence the test for a URL
    // as well.
    waitFor([&] { return !web->expectedURL().isEmpty() && !web->isLoadingPage(); });

    const auto advance = [&]() -> bool {
        presentation->next();
        presentation->fadeTimerFired();
        bool ready = false;
        // The fragment is read again at each poll, and ready keeps the last result, so a wait that
        // runs out returns false.
        waitFor([&] { return (ready = pageReady(web, presentation->renderedFragment())); }, 60000);
        return ready;
    };
    // Warm-up: the engine's first pages, and every library once.
    for (int i = 0; i < 4; ++i)
        advance();

    QElapsedTimer timer;
    std::vector<double> times;
    for (auto _ : state) {
        // With four items, index 3 makes this untimed step to the title slide, and the timed step
        // then goes to index 1.
        state.PauseTiming();
        // The title slide (first) is plain whatever the deck: stepped over.
        if (presentation->actualIndex() == presentation->itemCount() - 1)
            advance();
        state.ResumeTiming();
        timer.start();
        if (!advance()) {
            state.SkipWithError("the slide did not show");
            return;
        }
        const qint64 elapsed = timer.nsecsElapsed();
        // The same reading in two units: 20,000,000 ns is stored as 20 ms for the counters and
        // reported as 0.02 s, since manual time is given in seconds.
        times.push_back(elapsed / 1e6);
        state.SetIterationTime(elapsed / 1e9);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        // With 30 sorted times these are indexes 15 and 27, the upper of the two middle values and
        // the 28th smallest.
        state.counters["median_ms"] = times[times.size() / 2];
        state.counters["p90_ms"] = times[times.size() * 9 / 10];
    }
    state.SetLabel(kind == 0 ? "plain" : kind == 1 ? "math" : "diagram");
}
BENCHMARK(BM_SlideSwitch)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(30);

} // namespace
