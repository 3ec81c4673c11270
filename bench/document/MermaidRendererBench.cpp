// Time to turn one diagram into PNG data off screen: the first diagram also
// starts the web engine; later ones find it running. Most of a render is the
// fixed waits for Mermaid to draw (at least 0.9 s).
#include "document/MermaidRenderer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

const QString flowchart = QStringLiteral("graph TD\n  A[Start] --> B{Ready?}\n  B -->|yes| C[Done]\n  B -->|no| A");
const QString sequence = QStringLiteral(
    "sequenceDiagram\n  Alice->>Bob: Hello\n  Bob-->>Alice: Hi\n  Alice->>Carol: Ping\n  Carol-->>Alice: Pong");

void renderOnce(benchmark::State &state, const QString &source)
{
    bool finished = false;
    bool rendered = false;
    QObject context;
    MermaidRenderer::renderPNG(source, 800, &context, [&](std::optional<QByteArray> png) {
        finished = true;
        rendered = png.has_value();
    });
    QElapsedTimer bound;
    bound.start();
    while (!finished && bound.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!rendered)
        state.SkipWithError("diagram not rendered");
}

void BM_MermaidFirstDiagram(benchmark::State &state)
{
    for (auto _ : state)
        renderOnce(state, flowchart);
}

void BM_MermaidLaterFlowchart(benchmark::State &state)
{
    for (auto _ : state)
        renderOnce(state, flowchart);
}

void BM_MermaidLaterSequenceDiagram(benchmark::State &state)
{
    for (auto _ : state)
        renderOnce(state, sequence);
}

} // namespace

// Registered first so that it runs while the engine is still cold.
BENCHMARK(BM_MermaidFirstDiagram)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MermaidLaterFlowchart)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MermaidLaterSequenceDiagram)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
