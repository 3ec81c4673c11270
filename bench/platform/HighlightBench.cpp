// The code highlighter's costs: starting an engine; whole Markdown documents
// highlighted for the first time (cold chunk cache) and again after a one-
// character edit (the editor's case); one code block; and what a request
// costs the thread that makes it when the work runs in the background.
#include "BenchSupport.h"

#include "platform/CodeHighlighter.h"
#include "platform/HighlightEngine.h"
#include "platform/HighlightPass.h"
#include "platform/HighlightMarkup.h"
#include "platform/HighlightThemeCatalog.h"
#include "platform/Resources.h"

#include <benchmark/benchmark.h>

namespace {

QString script()
{
    return QString::fromUtf8(Resources::read(QStringLiteral("highlight.min"), QStringLiteral("js"),
                                             QStringLiteral("highlight")));
}

QString markdown(int bytes)
{
    return QString::fromUtf8(makeGfmText(bytes, true));
}

QString codeBlock()
{
    QString code;
    while (code.size() < 2048) {
        code += QStringLiteral("def fibonacci(n: int) -> int:\n"
                               "    \"\"\"Return the n-th Fibonacci number.\"\"\"\n"
                               "    a, b = 0, 1  # the first two\n"
                               "    for _ in range(n):\n"
                               "        a, b = b, a + b\n"
                               "    return a\n\n");
    }
    return code;
}

void BM_EngineStart(benchmark::State &state)
{
    const QString source = script();
    for (auto _ : state) {
        auto engine = HighlightEngine::start(source);
        if (!engine)
            state.SkipWithError("engine did not start");
        benchmark::DoNotOptimize(engine.get());
    }
}
BENCHMARK(BM_EngineStart)->Unit(benchmark::kMillisecond);

// A text met for the first time (no chunk of it cached), on a thread whose
// engine has started. Every iteration changes every chunk a little.
void firstPass(benchmark::State &state, const QString &text, const QString &language)
{
    auto highlighter = CodeHighlighter::create();
    highlighter->setTheme(QStringLiteral("atom-one-dark"));
    highlighter->highlight(QStringLiteral("x"), language);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QString fresh = text;
        const QString mark = QStringLiteral("%1").arg(++round, 6, 10, QLatin1Char('0'));
        for (qsizetype at = 0; at < fresh.size(); at += 128)
            fresh.replace(at, mark.size(), mark);
        state.ResumeTiming();
        auto coloured = highlighter->highlight(fresh, language);
        if (!coloured)
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(coloured);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

void BM_MarkdownFirstPass(benchmark::State &state)
{
    firstPass(state, markdown(int(state.range(0))), QStringLiteral("markdown"));
}
BENCHMARK(BM_MarkdownFirstPass)->Arg(10 << 10)->Arg(120 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The editor's case: the whole document again after one typed character.
void BM_MarkdownAfterEdit(benchmark::State &state)
{
    auto highlighter = CodeHighlighter::create();
    highlighter->setTheme(QStringLiteral("atom-one-dark"));
    QString text = markdown(int(state.range(0)));
    highlighter->highlight(text, QStringLiteral("markdown"));
    int typed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        text.insert(text.size() / 3 + (typed++ % 997) * 37, u'x');
        state.ResumeTiming();
        auto coloured = highlighter->highlight(text, QStringLiteral("markdown"));
        if (!coloured)
            state.SkipWithError("no result");
        benchmark::DoNotOptimize(coloured);
    }
}
BENCHMARK(BM_MarkdownAfterEdit)->Arg(10 << 10)->Arg(120 << 10)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

void BM_CodeBlockFirstPass(benchmark::State &state)
{
    firstPass(state, codeBlock(), QStringLiteral("python"));
}
BENCHMARK(BM_CodeBlockFirstPass)->Unit(benchmark::kMillisecond);

// The renderer's case: the same code block in every render.
void BM_CodeBlockAgain(benchmark::State &state)
{
    auto highlighter = CodeHighlighter::create();
    highlighter->setTheme(QStringLiteral("atom-one-dark"));
    const QString code = codeBlock();
    highlighter->highlight(code, QStringLiteral("python"));
    for (auto _ : state)
        benchmark::DoNotOptimize(highlighter->highlight(code, QStringLiteral("python")));
}
BENCHMARK(BM_CodeBlockAgain)->Unit(benchmark::kMicrosecond);

// What asking for a 120 KB highlight in the background costs the asking thread.
void BM_BackgroundRequest120KB(benchmark::State &state)
{
    auto highlighter = CodeHighlighter::create();
    highlighter->setTheme(QStringLiteral("atom-one-dark"));
    const QString text = markdown(120 << 10);
    highlighter->highlightInBackground(text, QStringLiteral("markdown")).waitForFinished();
    for (auto _ : state) {
        auto future = highlighter->highlightInBackground(text, QStringLiteral("markdown"));
        state.PauseTiming();
        future.waitForFinished();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BackgroundRequest120KB)->Unit(benchmark::kMicrosecond);

// Two stages of a 120 KB highlight alone: reading highlight.js's markup back
// and applying the theme.
void BM_Stages120KB(benchmark::State &state)
{
    auto engine = HighlightEngine::start(script());
    const QString text = markdown(120 << 10);
    const QString html = *engine->highlightHtml(text, QStringLiteral("markdown"));
    const HighlightScopes scopes = *readHighlightMarkup(html);
    const HighlightTheme theme = *HighlightThemeCatalog::load(QStringLiteral("atom-one-dark"));
    for (auto _ : state) {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(readHighlightMarkup(html));
        else
            benchmark::DoNotOptimize(theme.apply(scopes));
    }
    state.SetLabel(state.range(0) == 0 ? "read markup" : "apply theme");
}
BENCHMARK(BM_Stages120KB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
