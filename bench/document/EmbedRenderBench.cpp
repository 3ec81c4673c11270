// The post-processing passes over a large page, and a page with 20 embeds of
// vault files rendered the first time (nothing cached) and again (as on every
// keystroke while the note is edited).
#include "BenchSupport.h"

#include "document/EmbedFileCache.h"
#include "document/EmbedRenderer.h"
#include "document/HTMLPostProcessor.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "vault/VaultManager.h"

#include <benchmark/benchmark.h>
#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdlib>

namespace {

// WriteOnly empties an existing file first, so the path ends up holding exactly these bytes. If
// the open fails, nothing is written and the setup carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// The generator restarts from the same seed on each call, so equal sizes give equal bytes: runs
// are comparable, and the five images share one content.
QByteArray randomBytes(int size)
{
    // The bytes can stay uninitialized here because the loop below overwrites each of them.
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char &c : bytes)
        c = char(generator.bounded(256));
    return bytes;
}

// A vault of 20 embeddable files (images, CSV tables, notes, PDFs, text), opened
// in the shared vault manager, and a document that embeds each of them once.
struct EmbedVault
{
    // Deletes the directory when destroyed, so it has to live as long as the vault opened on it is
    // rendered from.
    QTemporaryDir folder;
    MarkdownAST document;

    // The files are written before the vault is opened, so that its scan finds them all. The names
    // add up to 5 × 3 + 3 + 2 = 20 embeds.
    EmbedVault()
    {
        QByteArray csv = "name,value,comment\n";
        for (int i = 0; i < 2000; ++i)
            csv += "row" + QByteArray::number(i) + "," + QByteArray::number(i * 3) + ",some text\n";
        const QByteArray note = makeGfmText(4096) + "\n\nA #tag and [[a link]].\n";
        QStringList names;
        for (int i = 0; i < 5; ++i) {
            names << QStringLiteral("image%1.png").arg(i) << QStringLiteral("table%1.csv").arg(i)
                  << QStringLiteral("Note%1").arg(i);
            // Each round appends three names, so the image is third from the end and the table
            // second. With i = 1 the list holds six, and these are indexes 3 and 4. The note is
            // embedded without its extension, so its path is spelled out below.
            writeFile(folder.filePath(names.at(names.size() - 3)), randomBytes(300 * 1024));
            writeFile(folder.filePath(names.at(names.size() - 2)), csv);
            writeFile(folder.filePath(QStringLiteral("Note%1.md").arg(i)), note);
        }
        for (int i = 0; i < 3; ++i) {
            names << QStringLiteral("paper%1.pdf").arg(i);
            writeFile(folder.filePath(names.last()), "%PDF-1.4\n" + randomBytes(500 * 1024));
        }
        for (int i = 0; i < 2; ++i) {
            names << QStringLiteral("log%1.txt").arg(i);
            writeFile(folder.filePath(names.last()), csv);
        }
        QString markdown;
        for (const QString &name : names)
            markdown += QStringLiteral("Some words before the embed.\n\n![[%1]]\n\n").arg(name);
        document = MarkdownParser().parse(markdown);

        VaultManager &vault = VaultManager::shared();
        vault.openVault(QUrl::fromLocalFile(folder.path()));
        // Running the event loop lets the scan progress and deliver its results; rendering must
        // not start before it ends.
        while (vault.isScanning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // Builds a new renderer per call, so only state outside it, such as the shared file cache, can
    // make a later call cheaper.
    QString render() const
    {
        HTMLRenderer renderer(HTMLRenderingOptions::preview());
        return renderer.renderBody(document, ThemeManager::defaultTheme());
    }
};

EmbedVault &embedVault()
{
    // Built on the first call and then shared by both embed benchmarks, which call this before
    // their timed loops to keep the setup out of the results.
    static EmbedVault vault;
    return vault;
}

void BM_RenderWith20Embeds_First(benchmark::State &state)
{
    EmbedVault &vault = embedVault();
    for (auto _ : state) {
        // Clearing inside the loop makes each iteration a first render; the clearing itself is
        // timed too.
        EmbedFileCache::shared().clear();
        benchmark::DoNotOptimize(vault.render());
    }
}
BENCHMARK(BM_RenderWith20Embeds_First)->Unit(benchmark::kMillisecond);

void BM_RenderWith20Embeds_Second(benchmark::State &state)
{
    EmbedVault &vault = embedVault();
    // Untimed render that fills the caches, so that the first iteration is already a repeat.
    vault.render();
    for (auto _ : state)
        benchmark::DoNotOptimize(vault.render());
}
BENCHMARK(BM_RenderWith20Embeds_Second)->Unit(benchmark::kMillisecond);

// cmark's HTML of a 1 MB text with code, sprinkled with math, tags and wikilinks.
QString largeFragment()
{
    cmark_gfm_core_extensions_ensure_registered();
    QByteArray text = makeGfmText(1 << 20, true);
    // Puts the sentence at each blank line. The text grows, hence the cut back to 1 MB afterwards.
    text.replace("\n\n", "\n\nSee $x^2$ and [[Some Note|alias]] with #topic/sub and #fff.\n\n");
    text.truncate(1 << 20);
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "tasklist"})
        cmark_parser_attach_syntax_extension(parser, cmark_find_syntax_extension(name));
    cmark_parser_feed(parser, text.constData(), size_t(text.size()));
    cmark_node *document = cmark_parser_finish(parser);
    // The extension list belongs to the parser, so the parser is freed only after rendering.
    char *html = cmark_render_html(document, CMARK_OPT_DEFAULT, cmark_parser_get_syntax_extensions(parser));
    const QString fragment = QString::fromUtf8(html);
    free(html);
    cmark_node_free(document);
    cmark_parser_free(parser);
    return fragment;
}

void BM_PostProcess1MB(benchmark::State &state)
{
    const QString fragment = largeFragment();
    const EmbedRenderer noVault(nullptr, {}, {}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLPostProcessor::postProcess(fragment, noVault));
    // A QString holds two bytes per UTF-16 unit, so 1,000 units count as 2,000 bytes.
    state.SetBytesProcessed(int64_t(state.iterations()) * fragment.size() * 2);
    // Each sprinkled sentence gives one inline math, one wikilink and one tag.
    state.counters["sentences"] = double(fragment.count(QLatin1String("[[Some Note|alias]]")));
}
BENCHMARK(BM_PostProcess1MB)->Unit(benchmark::kMillisecond);

void BM_PostProcessPlain1MB(benchmark::State &state)
{
    // No marker characters at all: every pass should step aside at once.
    QString fragment;
    // 2^19 UTF-16 units are 1 MB in memory; the last paragraph may run slightly over.
    while (fragment.size() < (1 << 19))
        fragment += QStringLiteral("<p>Plain words in a paragraph without any markers.</p>\n");
    const EmbedRenderer noVault(nullptr, {}, {}, {});
    for (auto _ : state)
        benchmark::DoNotOptimize(HTMLPostProcessor::postProcess(fragment, noVault));
}
BENCHMARK(BM_PostProcessPlain1MB)->Unit(benchmark::kMillisecond);

} // namespace
