// The vault engine on a generated 10,000-note vault of about 50 MB: the first
// scan with its index, a rescan after one note changed (end to end and its
// main-thread part), a backlinks lookup, and embeds only a walk of the vault
// can answer, asked again on a second render.
#include "BenchSupport.h"
#include "VaultGenerator.h"

#include "platform/UserDefaults.h"
#include "vault/VaultIndex.h"
#include "vault/VaultManager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

#include <time.h>

namespace {

struct BenchVault
{
    QTemporaryDir folder;
    QTemporaryDir settings;
    GeneratedVault vault;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<VaultManager> manager;

    BenchVault()
    {
        vault = generateVault(folder.filePath(QStringLiteral("Vault")));
        defaults = std::make_unique<UserDefaults>(settings.filePath(QStringLiteral("settings.ini")));
        manager = std::make_unique<VaultManager>(defaults.get());
        manager->openVault(QUrl::fromLocalFile(vault.root));
        waitForScan();
    }

    void waitForScan() const
    {
        while (manager->isScanning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    static BenchVault &shared()
    {
        return sharedBenchFixture<BenchVault>();
    }
};

qint64 nowNs()
{
    return QDateTime::currentMSecsSinceEpoch() * 1'000'000;
}

void BM_VaultFullScanAndIndex(benchmark::State &state)
{
    BenchVault &bench = BenchVault::shared();
    for (auto _ : state) {
        auto index = VaultIndexing::build(bench.vault.root, nullptr, nowNs());
        benchmark::DoNotOptimize(index);
        state.counters["files"] = double(index->files.size());
        state.counters["tags"] = double(index->links.allTags.size());
        state.counters["backlinkTargets"] = double(index->links.backlinks.size());
    }
    state.counters["MB"] = double(bench.vault.bytes) / 1e6;
}
BENCHMARK(BM_VaultFullScanAndIndex)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Through the manager: from the ask until the index is in place.
void BM_VaultRescanAfterOneNoteChanged(benchmark::State &state)
{
    BenchVault &bench = BenchVault::shared();
    int variant = 0;
    qint64 applyNs = 0;
    qint64 applyTotalNs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rewriteNote(bench.vault, bench.vault.notePaths.at(variant * 37 % bench.vault.notePaths.size()), variant);
        ++variant;
        state.ResumeTiming();
        bench.manager->scan();
        bench.waitForScan();
        applyNs = qMax(applyNs, bench.manager->lastApplyNs());
        applyTotalNs += bench.manager->lastApplyNs();
        if (bench.manager->lastScanNotesRead() < 1)
            state.SkipWithError("the changed note was not read again");
    }
    state.counters["maxApplyMs"] = double(applyNs) / 1e6;
    state.counters["meanApplyMs"] = double(applyTotalNs) / 1e6 / double(state.iterations());
    state.counters["notesRead"] = bench.manager->lastScanNotesRead();
}
BENCHMARK(BM_VaultRescanAfterOneNoteChanged)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The rescan's work alone, off the main thread as a scan does it; cpuMs is
// the processor time of all its threads, which load on the machine does not
// stretch.
void BM_VaultIncrementalBuild(benchmark::State &state)
{
    BenchVault &bench = BenchVault::shared();
    auto previous = VaultIndexing::build(bench.vault.root, nullptr, nowNs() + 10'000'000'000);
    int variant = 1000;
    double cpuMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        rewriteNote(bench.vault, bench.vault.notePaths.at(variant * 53 % bench.vault.notePaths.size()), variant);
        ++variant;
        timespec before;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &before);
        state.ResumeTiming();
        auto index = VaultIndexing::build(bench.vault.root, previous, nowNs());
        state.PauseTiming();
        timespec after;
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &after);
        cpuMs += double(after.tv_sec - before.tv_sec) * 1e3 + double(after.tv_nsec - before.tv_nsec) / 1e6;
        previous = std::move(index);
        state.ResumeTiming();
    }
    state.counters["cpuMs"] = cpuMs / double(state.iterations());
    state.counters["notesRead"] = previous->notesRead;
}
BENCHMARK(BM_VaultIncrementalBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

void BM_VaultBacklinksLookup(benchmark::State &state)
{
    BenchVault &bench = BenchVault::shared();
    const QStringList &names = bench.vault.noteNames;
    int i = 0;
    for (auto _ : state) {
        const QList<VaultFile> linking = bench.manager->backlinks().value(names.at(i++ % names.size()).toLower());
        benchmark::DoNotOptimize(linking);
    }
}
BENCHMARK(BM_VaultBacklinksLookup)->Unit(benchmark::kMicrosecond);

// Ten embeds of names that are nowhere in the vault: the first render walks
// for each, every later render (one per key) asks again.
void BM_VaultTenUnknownEmbedsOnASecondRender(benchmark::State &state)
{
    BenchVault &bench = BenchVault::shared();
    QStringList names;
    for (int i = 0; i < 10; ++i)
        names << QStringLiteral("missing-diagram-%1.png").arg(i);
    QElapsedTimer first;
    first.start();
    for (const QString &name : names)
        benchmark::DoNotOptimize(bench.manager->resolveEmbed(name));
    state.counters["firstRenderMs"] = double(first.nsecsElapsed()) / 1e6;
    for (auto _ : state) {
        for (const QString &name : names)
            benchmark::DoNotOptimize(bench.manager->resolveEmbed(name));
    }
}
BENCHMARK(BM_VaultTenUnknownEmbedsOnASecondRender)->Unit(benchmark::kMicrosecond);

} // namespace
