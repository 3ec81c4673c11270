// Parse + conversion into the program's tree next to a bare cmark-gfm parse
// of the same 1 MB GFM text, so the conversion's own cost can be read off.
#include "BenchSupport.h"
#include "document/MarkdownParser.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

static void BM_RawCmarkGfmParse(benchmark::State &state)
{
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray text = makeGfmText(int(state.range(0)), true);
    for (auto _ : state) {
        cmark_parser *parser = cmark_parser_new(CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART);
        for (const char *name : {"table", "strikethrough", "tasklist"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, text.constData(), size_t(text.size()));
        cmark_node *document = cmark_parser_finish(parser);
        benchmark::DoNotOptimize(document);
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_RawCmarkGfmParse)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// From the editor's QString to a finished MarkdownAST (UTF-8 encoding,
// front-matter check, cmark-gfm parse, conversion, cmark tree release).
static void BM_MarkdownParserParse(benchmark::State &state)
{
    const QByteArray bytes = makeGfmText(int(state.range(0)), true);
    const QString text = QString::fromUtf8(bytes);
    const MarkdownParser parser;
    for (auto _ : state) {
        MarkdownAST ast = parser.parse(text);
        benchmark::DoNotOptimize(ast.nodes.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_MarkdownParserParse)->Arg(1 << 20)->Unit(benchmark::kMillisecond);

// One full walk of the built tree, as every producer does.
static void BM_PlainTextWalk(benchmark::State &state)
{
    const MarkdownAST ast = MarkdownParser().parse(QString::fromUtf8(makeGfmText(int(state.range(0)), true)));
    for (auto _ : state)
        benchmark::DoNotOptimize(MarkdownNode::plainTextOfNodes(ast.nodes));
}
BENCHMARK(BM_PlainTextWalk)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
