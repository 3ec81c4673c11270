// renderBody of a 1 MB GFM text (no code blocks) next to cmark-gfm's own HTML
// renderer on the same text: render alone, and parse plus render.
#include "BenchSupport.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>

namespace {

constexpr int options = CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART;

// One cmark-gfm parse with the extensions the program attaches.
struct CmarkDocument
{
    cmark_parser *parser;
    cmark_node *root;

    explicit CmarkDocument(const QByteArray &text)
    {
        cmark_gfm_core_extensions_ensure_registered();
        parser = cmark_parser_new(options);
        for (const char *name : {"table", "strikethrough", "tasklist"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, text.constData(), size_t(text.size()));
        root = cmark_parser_finish(parser);
    }
    ~CmarkDocument()
    {
        cmark_node_free(root);
        cmark_parser_free(parser);
    }
    void renderHtml() const
    {
        char *html = cmark_render_html(root, options, cmark_parser_get_syntax_extensions(parser));
        benchmark::DoNotOptimize(html);
        free(html);
    }
};

QByteArray formulaText(int bytes)
{
    return makeGfmTextWithFormulas(bytes, 2000);
}

QByteArray plainText(int bytes)
{
    return makeGfmText(bytes);
}

// cmark-gfm's own parse and HTML render of the text, next to parse and
// renderBody of the same text.
template <QByteArray (*makeText)(int)>
void rawCmarkParseAndRenderHtml(benchmark::State &state)
{
    const QByteArray text = makeText(int(state.range(0)));
    for (auto _ : state) {
        const CmarkDocument document(text);
        document.renderHtml();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

template <QByteArray (*makeText)(int)>
void parseAndRenderBody(benchmark::State &state)
{
    const QByteArray bytes = makeText(int(state.range(0)));
    const QString text = QString::fromUtf8(bytes);
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    for (auto _ : state) {
        QString html = renderer.renderBody(MarkdownParser().parse(text), ThemeManager::defaultTheme());
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}

template <QByteArray (*makeText)(int)>
void rawCmarkRenderHtmlOnly(benchmark::State &state)
{
    const QByteArray text = makeText(int(state.range(0)));
    const CmarkDocument document(text);
    for (auto _ : state)
        document.renderHtml();
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

template <QByteArray (*makeText)(int)>
void renderBodyOnly(benchmark::State &state)
{
    const QByteArray text = makeText(int(state.range(0)));
    const MarkdownAST ast = MarkdownParser().parse(QString::fromUtf8(text));
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    for (auto _ : state) {
        QString html = renderer.renderBody(ast, ThemeManager::defaultTheme());
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}

} // namespace

static void BM_RawCmarkRenderHtmlOnly(benchmark::State &state)
{
    rawCmarkRenderHtmlOnly<plainText>(state);
}
BENCHMARK(BM_RawCmarkRenderHtmlOnly)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_HTMLRendererRenderBody(benchmark::State &state)
{
    renderBodyOnly<plainText>(state);
}
BENCHMARK(BM_HTMLRendererRenderBody)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// The emitters alone (no post-processing passes), to tell the two costs apart.
static void BM_HTMLRendererEmitOnly(benchmark::State &state)
{
    const QByteArray text = makeGfmText(int(state.range(0)));
    const MarkdownAST ast = MarkdownParser().parse(QString::fromUtf8(text));
    HTMLRenderer renderer(HTMLRenderingOptions::preview());
    for (auto _ : state) {
        QString html = renderer.renderNodes(ast.nodes, ThemeManager::defaultTheme());
        benchmark::DoNotOptimize(html.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_HTMLRendererEmitOnly)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_RawCmarkParseAndRenderHtml(benchmark::State &state)
{
    rawCmarkParseAndRenderHtml<plainText>(state);
}
BENCHMARK(BM_RawCmarkParseAndRenderHtml)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_ParseAndRenderBody(benchmark::State &state)
{
    parseAndRenderBody<plainText>(state);
}
BENCHMARK(BM_ParseAndRenderBody)->Arg(1 << 20)->Unit(benchmark::kMillisecond);


// The 1 MB text with 2,000 formulas: formulas are found in the Markdown source
// before cmark-gfm parses it; this is what that costs against cmark-gfm's own
// work on the same text.
static void BM_RawCmarkRenderHtmlOnlyWithFormulas(benchmark::State &state)
{
    rawCmarkRenderHtmlOnly<formulaText>(state);
}
BENCHMARK(BM_RawCmarkRenderHtmlOnlyWithFormulas)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_HTMLRendererRenderBodyWithFormulas(benchmark::State &state)
{
    renderBodyOnly<formulaText>(state);
}
BENCHMARK(BM_HTMLRendererRenderBodyWithFormulas)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_RawCmarkParseAndRenderHtmlWithFormulas(benchmark::State &state)
{
    rawCmarkParseAndRenderHtml<formulaText>(state);
}
BENCHMARK(BM_RawCmarkParseAndRenderHtmlWithFormulas)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

static void BM_ParseAndRenderBodyWithFormulas(benchmark::State &state)
{
    parseAndRenderBody<formulaText>(state);
}
BENCHMARK(BM_ParseAndRenderBodyWithFormulas)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// One paragraph of 800 KB of display formulas: the formula pass makes every
// element in one sweep over the text, however many formulas there are.
static void BM_ParseAndRenderBodyFormulaParagraph(benchmark::State &state)
{
    const QString formula = QStringLiteral("$$x_1 + y^2$$ ");
    const QString text = formula.repeated(qsizetype(state.range(0)) / formula.size());
    MarkdownParser parser;
    HTMLRenderer renderer;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.renderBody(parser.parse(text), ThemeManager::defaultTheme()));
}
BENCHMARK(BM_ParseAndRenderBodyFormulaParagraph)->Arg(800 * 1024)->Unit(benchmark::kMillisecond);
