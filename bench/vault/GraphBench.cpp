// The knowledge graph at 2,000 notes with about three links each: one layout
// step, the layout's ticks per second on its worker, how long the main
// thread is kept from its events meanwhile, and one 700 × 500 frame painted;
// and a 5,000-note layout stepped until it rests (the work it takes).
#include "BenchSupport.h"

#include "vault/graph/GraphLayoutRunner.h"
#include "vault/graph/GraphPainter.h"
#include "vault/graph/GraphSimulation.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>

namespace {

constexpr int nodeCount = 2000;
constexpr int edgeCount = 3000; // three edge ends per node

// A seeded graph spread over the floating window's area.
GraphSimulation makeGraph(int nodeCount = ::nodeCount, int edgeCount = ::edgeCount)
{
    QRandomGenerator random(53);
    GraphSimulation simulation;
    for (int i = 0; i < nodeCount; ++i) {
        GraphNode node;
        node.name = QStringLiteral("Note %1").arg(i);
        node.position = QPointF(30 + random.bounded(640.0), 30 + random.bounded(440.0));
        simulation.nodes.append(node);
    }
    QSet<quint64> pairs;
    while (simulation.edges.size() < edgeCount) {
        const int a = int(random.bounded(nodeCount));
        const int b = int(random.bounded(nodeCount));
        if (a == b || pairs.contains(quint64(std::min(a, b)) << 32 | quint64(std::max(a, b))))
            continue;
        pairs.insert(quint64(std::min(a, b)) << 32 | quint64(std::max(a, b)));
        simulation.edges.append({a, b});
        ++simulation.nodes[a].linkCount;
        ++simulation.nodes[b].linkCount;
    }
    simulation.activeNodeIndex = 0;
    return simulation;
}

void BM_GraphLayoutStep(benchmark::State &state)
{
    GraphSimulation simulation = makeGraph();
    for (auto _ : state) {
        simulation.step(700, 500);
        benchmark::DoNotOptimize(simulation.nodes.data());
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GraphLayoutStep)->Unit(benchmark::kMillisecond);

// 5,000 notes with 7,500 links, from a random spread to rest as the worker
// stops it: the steps taken and the processor time they cost.
void BM_GraphLayoutToRest(benchmark::State &state)
{
    for (auto _ : state) {
        GraphSimulation simulation = makeGraph(5000, 7500);
        GraphSettleCounter settle;
        int steps = 0;
        const qint64 cpuStart = threadCpuNs();
        do {
            simulation.step(700, 500);
            ++steps;
        } while (!settle.countTick(simulation));
        state.counters["steps"] = steps;
        state.counters["work_s"] = double(threadCpuNs() - cpuStart) / 1e9;
    }
}
BENCHMARK(BM_GraphLayoutToRest)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The worker at the sidebar's rate (argument 0: 60 a second, a layout this
// large does not settle within the run) and at the floating window's (1: 30 a
// second, never settling); the main thread meanwhile runs its event loop with
// a 1 ms timer: the longest gap between two firings and the main thread's own
// processor time say how free it stayed.
void BM_GraphWorkerTicks(benchmark::State &state)
{
    for (auto _ : state) {
        GraphLayoutRunner runner;
        GraphSimulation simulation = makeGraph();
        simulation.slowOrbit = state.range(0) == 1;
        runner.setGraph(simulation, QSizeF(700, 500));
        runner.start();
        QElapsedTimer clock;
        clock.start();
        qint64 last = 0, longestGap = 0;
        int snapshots = 0;
        QObject::connect(&runner, &GraphLayoutRunner::snapshotReady, [&] {
            ++snapshots;
            benchmark::DoNotOptimize(runner.snapshot().positions.size());
        });
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        probe.setInterval(1);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            longestGap = std::max(longestGap, now - last);
            last = now;
        });
        probe.start();
        const quint64 startTicks = runner.tickCount();
        const qint64 mainCpuStart = threadCpuNs();
        // A plain event loop: the main thread sleeps between its events.
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        state.counters["ticks/s"] = double(runner.tickCount() - startTicks) / seconds;
        state.counters["snapshots/s"] = snapshots / seconds;
        state.counters["main_longest_gap_ms"] = double(longestGap) / 1e6;
        // What the main thread itself spent (taking snapshots, the probe),
        // whatever the load on the machine.
        state.counters["main_cpu_ms_per_s"] = double(threadCpuNs() - mainCpuStart) / 1e6 / seconds;
    }
}
BENCHMARK(BM_GraphWorkerTicks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// A frame of the graph as the user sees it: laid out for 200 ticks (the
// seeded positions are spread at random, with edges across the whole view).
void BM_GraphPaintFrame(benchmark::State &state)
{
    GraphSimulation simulation = makeGraph();
    for (int tick = 0; tick < state.range(0); ++tick)
        simulation.step(700, 500);
    QImage image(700, 500, QImage::Format_ARGB32_Premultiplied);
    GraphScene scene;
    scene.simulation = &simulation;
    scene.size = image.size();
    scene.hoveredNodeIndex = 1;
    // The first frame loads the fonts; it is not what a tick costs.
    {
        QPainter painter(&image);
        GraphPainter::paint(painter, scene);
    }
    for (auto _ : state) {
        QPainter painter(&image);
        GraphPainter::paint(painter, scene);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}
BENCHMARK(BM_GraphPaintFrame)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace
