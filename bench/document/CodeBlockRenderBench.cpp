// A 100 KB document with 50 fenced code blocks rendered as the live preview
// renders it: with colouring, without colouring (the difference is the
// highlighting share), and with code that changes every time (no highlighter
// cache hits, as right after opening a document).
#include "BenchSupport.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include <benchmark/benchmark.h>

namespace {

QString codeBlock(int index, int variant)
{
    const char *languages[] = {"python", "js", "cpp", "bash", "json"};
    QString code = QStringLiteral("```%1\n").arg(QLatin1String(languages[index % 5]));
    for (int line = 0; line < 12; ++line)
        code += QStringLiteral("value_%1_%2 = compute(%3, \"text %4\")  # step %5\n")
                    .arg(index).arg(line).arg(line * 7).arg(variant).arg(line);
    code += QStringLiteral("```\n\n");
    return code;
}

// About 100 KB: 50 sections of prose, each followed by one code block.
QString document(int variant)
{
    const QString prose = QString::fromUtf8(makeGfmText(1200));
    QString text;
    for (int i = 0; i < 50; ++i)
        text += prose + QStringLiteral("\n\n") + codeBlock(i, variant);
    return text;
}

void run(benchmark::State &state, bool highlight, bool changingCode)
{
    HTMLRenderingOptions options = HTMLRenderingOptions::preview();
    options.enableSyntaxHighlighting = highlight;
    HTMLRenderer renderer(options);
    const DocumentTheme &theme = ThemeManager::defaultTheme();
    MarkdownAST ast = MarkdownParser().parse(document(0));
    renderer.render(ast, theme);   // starts the highlighter
    int variant = 0;
    for (auto _ : state) {
        if (changingCode) {
            state.PauseTiming();
            ast = MarkdownParser().parse(document(++variant));
            state.ResumeTiming();
        }
        QString html = renderer.render(ast, theme);
        benchmark::DoNotOptimize(html.data());
    }
    state.counters["documentKB"] = double(document(0).toUtf8().size()) / 1024.0;
}

} // namespace

static void BM_Render100KB50CodeBlocks(benchmark::State &state) { run(state, true, false); }
BENCHMARK(BM_Render100KB50CodeBlocks)->Unit(benchmark::kMillisecond);

static void BM_Render100KB50CodeBlocksNoHighlighting(benchmark::State &state) { run(state, false, false); }
BENCHMARK(BM_Render100KB50CodeBlocksNoHighlighting)->Unit(benchmark::kMillisecond);

static void BM_Render100KB50ChangedCodeBlocks(benchmark::State &state) { run(state, true, true); }
BENCHMARK(BM_Render100KB50ChangedCodeBlocks)->Unit(benchmark::kMillisecond);
