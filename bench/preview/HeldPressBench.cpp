// What judging a click before the page hears of it costs the user: a press
// on a link the user sees is held from the page while the link is judged,
// and the release that ends the click until the link under it is known.
// Twenty clicks on a visible link (and, with `on_text`, on plain words),
// each pressed, the button let go once the page has had the press, as a
// user clicks. Times in milliseconds, from the gate's view: how long the
// press waited before the page had it (held_press), how long the release did
// (held_release), and from the release until the link opened (open_after).
// The iteration's manual time is the press held.
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "preview/MarkdownPageRender.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewWebPage.h"

#include "BenchSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMouseEvent>
#include <QVariant>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

QVariant evaluate(QWebEnginePage *page, const QString &script)
{
    auto result = std::make_shared<std::pair<bool, QVariant>>(false, QVariant());
    page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                        [result](const QVariant &value) { *result = {true, value}; });
    waitFor([&] { return result->first; }, 20000);
    return result->second;
}

// When each press and release reached the engine's widget: first as the
// user gave it, then (when held) as the gate handed it on. Installed after
// the gate, it sees each one before the gate does.
class Arrivals : public QObject
{
public:
    QElapsedTimer clock;
    std::vector<qint64> pressTimes;
    std::vector<qint64> releaseTimes;

    Arrivals() { clock.start(); }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            pressTimes.push_back(clock.nsecsElapsed());
        else if (event->type() == QEvent::MouseButtonRelease)
            releaseTimes.push_back(clock.nsecsElapsed());
        return false;
    }
};

// The page has drawn itself and stays as it is across two of its frames.
bool settled(QWebEngineView &view)
{
    QImage last;
    for (int round = 0; round < 200; ++round) {
        evaluate(view.page(), QStringLiteral("window._benchFrames = 0; requestAnimationFrame(function () {"
                                             " requestAnimationFrame(function () { window._benchFrames = 1; }); })"));
        waitFor([&] { return evaluate(view.page(), QStringLiteral("window._benchFrames === 1")).toBool(); }, 20000);
        const QImage now = view.grab().toImage();
        if (!last.isNull() && now == last)
            return true;
        last = now;
    }
    return false;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void BM_HeldPress(benchmark::State &state)
{
    const bool onText = state.range(0) != 0;
    QWebEngineView view;
    view.resize(800, 600);
    view.show();
    PreviewPaneCoordinator coordinator(&view, nullptr);
    coordinator.setScrollPastEnd(false);
    MarkdownPageRequest request;
    request.text = QStringLiteral("<style>.big{font-size:40px}</style>\n\n"
                                  "<div class=\"big\">\n\n[A visible link](https://example.org/shown)\n\n"
                                  "Plain words of the note.\n\n</div>\n");
    request.theme = ThemeManager::defaultTheme();
    bool loaded = false;
    QObject::connect(&coordinator, &PreviewPaneCoordinator::pageLoadFinished, [&](bool ok) { loaded = ok; });
    coordinator.loadHTML(renderMarkdownPage(MarkdownParser(), request).page);
    waitFor([&] { return loaded; }, 60000);
    if (!loaded || !settled(view)) {
        state.SkipWithError("the preview did not load");
        return;
    }
    int opened = 0;
    coordinator.page()->openExternally = [&](const QUrl &) { ++opened; return true; };
    QWidget *engine = view.focusProxy() ? view.focusProxy() : &view;
    Arrivals arrivals;
    engine->installEventFilter(&arrivals);
    const QVariantList middle =
        evaluate(coordinator.page(),
                 QStringLiteral("(function (root) { var e = root.querySelector('%1');"
                                "  var r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];"
                                "})(Reflect.get(Document.prototype, 'documentElement', document))")
                     .arg(onText ? QStringLiteral(".big p:last-child") : QStringLiteral(".big a")))
            .toList();
    if (middle.size() != 2) {
        state.SkipWithError("nothing to click");
        return;
    }
    const QPointF at(middle.at(0).toDouble(), middle.at(1).toDouble());
    evaluate(coordinator.page(),
             QStringLiteral("window._benchPresses = 0; window._benchReleases = 0;"
                            "var listen = Reflect.get(Document.prototype, 'addEventListener', document).bind(document);"
                            "listen('mousedown', function () { window._benchPresses++; }, true);"
                            "listen('mouseup', function () { window._benchReleases++; }, true);"));
    std::vector<double> heldPress, heldRelease, openAfter;
    int presses = 0;
    for (auto _ : state) {
        // The gate's clock stands still for each click, a second after the
        // last: the link has been on screen well over a human's moment, and
        // each click is a click of its own, not the next of a double click.
        const qint64 second = 1000 * (presses + 1);
        coordinator.inputGate()->setClock([second] { return second; });
        arrivals.pressTimes.clear();
        arrivals.releaseTimes.clear();
        const int openedBefore = opened;
        QMouseEvent press(QEvent::MouseButtonPress, at, view.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        press.setTimestamp(ulong(second));
        QCoreApplication::sendEvent(engine, &press);
        ++presses;
        waitFor([&] {
            return evaluate(coordinator.page(), QStringLiteral("window._benchPresses")).toInt() >= presses;
        }, 60000);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        release.setTimestamp(ulong(second) + 20);
        QCoreApplication::sendEvent(engine, &release);
        const qint64 released = arrivals.clock.nsecsElapsed();
        if (!onText) {
            waitFor([&] { return opened > openedBefore; }, 60000);
            openAfter.push_back((arrivals.clock.nsecsElapsed() - released) / 1e6);
        }
        waitFor([&] {
            return evaluate(coordinator.page(), QStringLiteral("window._benchReleases")).toInt() >= presses;
        }, 60000);
        const auto held = [](const std::vector<qint64> &times) {
            return times.size() >= 2 ? (times[1] - times[0]) / 1e6 : 0.0;
        };
        heldPress.push_back(held(arrivals.pressTimes));
        heldRelease.push_back(held(arrivals.releaseTimes));
        state.SetIterationTime(heldPress.back() / 1e3);
        // The page shows the link back before the next click.
        state.PauseTiming();
        settled(view);
        state.ResumeTiming();
    }
    state.counters["held_press_median_ms"] = median(heldPress);
    state.counters["held_press_worst_ms"] = *std::max_element(heldPress.begin(), heldPress.end());
    state.counters["held_release_median_ms"] = median(heldRelease);
    state.counters["held_release_worst_ms"] = *std::max_element(heldRelease.begin(), heldRelease.end());
    if (!openAfter.empty()) {
        state.counters["open_after_release_median_ms"] = median(openAfter);
        state.counters["open_after_release_worst_ms"] = *std::max_element(openAfter.begin(), openAfter.end());
    }
}

BENCHMARK(BM_HeldPress)->ArgName("on_text")->Arg(0)->Arg(1)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
