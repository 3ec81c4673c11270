// Cutting a large document into a deck, and one rating with a large review file.
#include "presentation/SlideDeck.h"
#include "presentation/SpacedRepetitionManager.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// About 1 MB: front matter, then ~2,000 sections with a fenced block every
// tenth, each a question and an answer.
QString largeDocument()
{
    QString text = QStringLiteral("---\ntitle: Deck\nauthor: Someone\n---\n");
    int section = 0;
    // The size is tested only between sections, so the text ends a little above 1,000,000
    // characters, always after a complete section and its separator.
    while (text.size() < 1'000'000) {
        text += QStringLiteral("## Section %1\nWhat does item %1 mean in this long course of notes?\n???\n").arg(section);
        text += QStringLiteral("It means a fair amount of explanation, written out at length. ").repeated(6);
        // Sections 0, 10, 20 and so on get a block. The dashes inside it follow //, so that line
        // is not dashes alone like the one that ends a section.
        if (section % 10 == 0)
            text += QStringLiteral("\n```cpp\n// ---\nint x = %1;\n```\n").arg(section);
        text += QStringLiteral("\n\n---\n\n");
        ++section;
    }
    return text;
}

void BM_ParseDocument(benchmark::State &state)
{
    const QString text = largeDocument();
    const PlayMode mode = state.range(0) ? PlayMode::flashCards : PlayMode::slides;
    for (auto _ : state)
        benchmark::DoNotOptimize(SlideDeck::parseDocument(text, QString(), mode));
    state.SetLabel(mode == PlayMode::slides ? "slides" : "flash cards");
}
BENCHMARK(BM_ParseDocument)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_RateWithTenThousandCards(benchmark::State &state)
{
    QTemporaryDir dir;
    // Only the path is used; no deck.md is written here. The folder is declared before the store
    // and so outlives it.
    const QString document = dir.filePath(QStringLiteral("deck.md"));
    {
        // About 1 MB of stored progress, written once.
        QJsonObject records;
        const CardReviewState seeded{2.5, 6, 2, QDateTime::currentDateTime(), QDateTime::currentDateTime()};
        // The records share one state and differ only in their key, seed0 to seed9999, which the
        // timed loop must match.
        for (int i = 0; i < 10'000; ++i)
            records.insert(QStringLiteral("seed%1").arg(i), seeded.toJson());
        // The end of this block destroys the QFile, which flushes and closes it, so the records
        // are complete on disk before the store is built.
        QFile file(SpacedRepetitionManager::reviewFilePath(document));
        file.open(QIODevice::WriteOnly);
        file.write(QJsonDocument(records).toJson(QJsonDocument::Compact));
    }
    SpacedRepetitionManager store(document);
    int i = 0;
    // The index wraps: 9,999 rates seed9999 and 10,000 rates seed0 again.
    for (auto _ : state)
        benchmark::DoNotOptimize(store.review(QStringLiteral("seed%1").arg(i++ % 10'000), ReviewRating::good));
}
BENCHMARK(BM_RateWithTenThousandCards)->Unit(benchmark::kMillisecond);

} // namespace
