// A key typed at the end of a long note that embeds three other notes (one
// near its start, one in its middle, one in its last section), against the
// same note without its embeds: the render of the preview's page after the
// key, as the render thread makes it (the page kept between keys).
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "preview/IncrementalPageRender.h"
#include "vault/VaultManager.h"

#include "BenchSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The notes embedded, in a vault of their own, open while it lives.
struct EmbeddedNotes
{
    QTemporaryDir dir;

    EmbeddedNotes()
    {
        const QByteArray body = makeGfmText(4 * 1024, true);
        for (const char *name : {"Alpha", "Beta", "Gamma"}) {
            QFile file(QDir(dir.path()).filePath(QString::fromLatin1(name) + QStringLiteral(".md")));
            if (file.open(QIODevice::WriteOnly))
                file.write("# " + QByteArray(name) + "\n\n" + body);
        }
        VaultManager::shared().openVault(QUrl::fromLocalFile(dir.path()));
        waitFor([] { return !VaultManager::shared().isScanning(); });
    }
    ~EmbeddedNotes() { VaultManager::shared().closeVault(); }
};

// The note: its sections with the embeds after the first section, after the
// middle one and in the last one.
QString noteText(int bytes, bool embeds)
{
    const QString text = QString::fromUtf8(makeGfmText(bytes, true));
    if (!embeds)
        return text;
    const QLatin1String section("## Section ");
    const qsizetype second = text.indexOf(section, 1);
    const qsizetype middle = text.indexOf(section, text.size() / 2);
    const qsizetype last = text.lastIndexOf(section);
    return text.left(second) + QStringLiteral("![[Alpha]]\n\n") + text.mid(second, middle - second)
        + QStringLiteral("![[Beta]]\n\n") + text.mid(middle, last - middle) + QStringLiteral("![[Gamma]]\n\n")
        + text.mid(last);
}

void BM_KeyAtTheEndOfANoteWithEmbeds(benchmark::State &state)
{
    const bool embeds = state.range(1) != 0;
    EmbeddedNotes notes;
    const MarkdownParser parser;
    IncrementalPageRender pages;
    MarkdownPageRequest request;
    request.theme = ThemeManager::defaultTheme();
    request.documentBaseURL = QUrl::fromLocalFile(notes.dir.path());
    request.text = noteText(int(state.range(0)), embeds) + QStringLiteral("\nTyping at the end");
    pages.render(parser, request);
    if (embeds && !pages.render(parser, request).page.contains(QLatin1String("\"embed3_alpha\""))) {
        state.SkipWithError("the embeds did not show");
        return;
    }
    qint64 cpuNs = 0;
    int whole = 0;
    for (auto _ : state) {
        request.text += QLatin1Char(request.text.size() % 7 == 0 ? ' ' : 'a');
        const qint64 before = threadCpuNs();
        const MarkdownPageResult result = pages.render(parser, request);
        cpuNs += threadCpuNs() - before;
        benchmark::DoNotOptimize(result.page.size());
        whole += pages.lastKind() == IncrementalPageRender::Kind::whole;
    }
    state.counters["cpu_ms_per_key"] = double(cpuNs) / 1e6 / double(state.iterations());
    state.counters["whole_renders"] = whole;
}
BENCHMARK(BM_KeyAtTheEndOfANoteWithEmbeds)
    ->ArgNames({"bytes", "embeds"})
    ->Args({1024 * 1024, 0})
    ->Args({1024 * 1024, 3})
    ->Unit(benchmark::kMillisecond);

} // namespace
