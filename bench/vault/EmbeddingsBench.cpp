// The embeddings index of a 10,000-note vault: a full build (with the longest
// stall of the main thread while it runs), a query, and loading and saving the
// index file.

#include "VaultGenerator.h"

#include "vault/embeddings/HashedNgramEmbedder.h"
#include "vault/embeddings/VaultEmbeddingIndex.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <ctime>

namespace {

struct Vault
{
    QTemporaryDir dir;
    GeneratedVault generated;
    QList<VaultFile> files;
};

// The project's generated 10,000-note vault, with notes of about 1.2 kB (one
// or two pieces each), so the index is of the size the format was planned
// for: some 15,000 chunks of 256 components.
Vault &vault()
{
    static Vault *const made = [] {
        auto *v = new Vault;
        GeneratedVaultSpec spec;
        spec.notes = 10'000;
        spec.totalBytes = 12'000'000;
        v->generated = generateVault(QDir(v->dir.path()).filePath(QStringLiteral("Vault")), spec);
        for (const QString &relative : v->generated.notePaths) {
            const QFileInfo info(relative);
            const QString folder = info.path() == u"." ? QString() : info.path();
            v->files.append({QUrl::fromLocalFile(QDir(v->generated.root).filePath(relative)), relative,
                             info.completeBaseName(), folder, info.suffix().toLower()});
        }
        return v;
    }();
    return *made;
}

double threadCpuMs()
{
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

struct Stall
{
    double wallMs = 0; // longest gap between two ticks of a 1 ms timer
    double busyMs = 0; // the most main-thread CPU time spent between two ticks
};

// Runs the event loop until the service is ready, noting how long the main
// thread was held up. On a loaded machine the wall-clock gap includes time the
// thread waited for a core; the CPU time between ticks is what our code spent.
Stall runUntilReady(VaultEmbeddingsService &service)
{
    QElapsedTimer sinceTick;
    sinceTick.start();
    double cpuAtTick = threadCpuMs();
    Stall stall;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        stall.wallMs = std::max(stall.wallMs, double(sinceTick.nsecsElapsed()) / 1e6);
        sinceTick.restart();
        const double cpu = threadCpuMs();
        stall.busyMs = std::max(stall.busyMs, cpu - cpuAtTick);
        cpuAtTick = cpu;
    });
    ticker.start();
    while (service.isLoading() || service.isBuilding() ||
           service.status().kind != VaultEmbeddingsService::Status::Kind::Ready)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return stall;
}

void BM_FullBuild(benchmark::State &state)
{
    Vault &v = vault();
    Stall worst;
    for (auto _ : state) {
        VaultEmbeddingsService service(std::make_shared<HashedNgramEmbedder>());
        service.setVault(v.generated.root, int(v.generated.notePaths.size()));
        while (service.isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        service.rebuildIndex(v.files);
        const Stall stall = runUntilReady(service);
        worst.wallMs = std::max(worst.wallMs, stall.wallMs);
        worst.busyMs = std::max(worst.busyMs, stall.busyMs);
        state.counters["chunks"] = double(service.index()->chunks.size());
    }
    state.counters["main_stall_wall_ms"] = worst.wallMs;
    state.counters["main_stall_cpu_ms"] = worst.busyMs;
}
BENCHMARK(BM_FullBuild)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

std::shared_ptr<const VaultEmbeddingIndex> builtIndex()
{
    static std::shared_ptr<const VaultEmbeddingIndex> index = [] {
        Vault &v = vault();
        VaultEmbeddingsService service(std::make_shared<HashedNgramEmbedder>());
        service.setVault(v.generated.root, int(v.generated.notePaths.size()));
        while (service.isLoading())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        service.rebuildIndex(v.files);
        runUntilReady(service);
        return service.index();
    }();
    return index;
}

void BM_Query(benchmark::State &state)
{
    builtIndex();
    VaultEmbeddingsService service(std::make_shared<HashedNgramEmbedder>());
    service.setVault(vault().generated.root, int(vault().generated.notePaths.size()));
    runUntilReady(service);
    for (auto _ : state) {
        const auto results = service.search(QStringLiteral("harbor lanterns at the ledger"), 5, 0.3f).result();
        benchmark::DoNotOptimize(results);
    }
    state.counters["chunks"] = double(service.index()->chunks.size());
}
BENCHMARK(BM_Query)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndexSave(benchmark::State &state)
{
    const auto index = builtIndex();
    QTemporaryDir dir;
    for (auto _ : state)
        VaultEmbeddingIndexFile::save(*index, dir.path());
    state.counters["file_MB"] = double(QFileInfo(VaultEmbeddingIndexFile::pathIn(dir.path())).size()) / 1e6;
    state.counters["chunks"] = double(index->chunks.size());
}
BENCHMARK(BM_IndexSave)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IndexLoad(benchmark::State &state)
{
    const auto index = builtIndex();
    QTemporaryDir dir;
    VaultEmbeddingIndexFile::save(*index, dir.path());
    for (auto _ : state) {
        auto loaded = VaultEmbeddingIndexFile::load(dir.path(), VaultEmbeddingIndexFile::sizeLimit(10'000));
        benchmark::DoNotOptimize(loaded);
    }
    state.counters["file_MB"] = double(QFileInfo(VaultEmbeddingIndexFile::pathIn(dir.path())).size()) / 1e6;
}
BENCHMARK(BM_IndexLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
