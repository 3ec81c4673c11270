// Yardstick for the rendering work: raw cmark-gfm parse + HTML render of a
// 1 MB GFM text with the extensions the program attaches.
#include "BenchSupport.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstdlib>

static void BM_RawCmarkGfmRenderHtml(benchmark::State &state)
{
    // Has to come before the lookups by name below, which find only registered extensions.
    cmark_gfm_core_extensions_ensure_registered();
    const QByteArray text = makeGfmText(int(state.range(0)));
    const int options = CMARK_OPT_SOURCEPOS | CMARK_OPT_SMART;
    for (auto _ : state) {
        cmark_parser *parser = cmark_parser_new(options);
        for (const char *name : {"table", "strikethrough", "tasklist"})
            cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
        cmark_parser_feed(parser, text.constData(), size_t(text.size()));
        cmark_node *document = cmark_parser_finish(parser);
        // The renderer is handed the parser's own extension list, so the parser is freed only
        // after rendering.
        char *html = cmark_render_html(document, options, cmark_parser_get_syntax_extensions(parser));
        benchmark::DoNotOptimize(html);
        free(html);
        cmark_node_free(document);
        cmark_parser_free(parser);
    }
    // Bytes over all iterations, from which the library reports a throughput; the text's real size
    // is used, as it runs a little over the 1 << 20 asked for.
    state.SetBytesProcessed(int64_t(state.iterations()) * text.size());
}
BENCHMARK(BM_RawCmarkGfmRenderHtml)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
