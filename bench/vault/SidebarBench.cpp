// The vault sidebar over a generated 10,000-note vault, every folder
// expanded: applying a rescan (the manager's main-thread apply with the
// sidebar's observers, then the list's next layout and paint) when the tree
// stayed and when a file came or went, and one scroll frame of the list.
// Times are processor time of the main thread, which load on the machine
// does not stretch.
#include "VaultGenerator.h"

#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultSidebarView.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QScrollBar>
#include <QTemporaryDir>

#include <memory>

#include <time.h>

namespace {

qint64 threadNs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

struct SidebarBench
{
    QTemporaryDir folder;
    QTemporaryDir settings;
    GeneratedVault vault;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<VaultManager> manager;
    std::unique_ptr<VaultSidebarView> sidebar;

    SidebarBench()
    {
        vault = generateVault(folder.filePath(QStringLiteral("Vault")));
        defaults = std::make_unique<UserDefaults>(settings.filePath(QStringLiteral("settings.ini")));
        manager = std::make_unique<VaultManager>(defaults.get());
        manager->openVault(QUrl::fromLocalFile(vault.root));
        waitForScan();
        sidebar = std::make_unique<VaultSidebarView>(*manager);
        sidebar->setWindowDocumentLookup([] { return QString(); });
        sidebar->resize(280, 900);
        sidebar->show();
        frame();
    }

    void waitForScan() const
    {
        while (manager->isScanning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    // Lays out what is pending and paints the list once; its processor time.
    qint64 frame() const
    {
        const qint64 start = threadNs();
        QCoreApplication::sendPostedEvents();
        sidebar->fileList()->viewport()->repaint();
        return threadNs() - start;
    }

    static SidebarBench &shared()
    {
        static SidebarBench instance;
        return instance;
    }
};

void report(benchmark::State &state, qint64 maxNs, qint64 totalNs)
{
    state.counters["maxMainThreadMs"] = double(maxNs) / 1e6;
    state.counters["meanMainThreadMs"] = double(totalNs) / 1e6 / double(state.iterations());
}

void BM_SidebarRescanSameTree(benchmark::State &state)
{
    SidebarBench &bench = SidebarBench::shared();
    int variant = 0;
    qint64 maxNs = 0, totalNs = 0;
    for (auto _ : state) {
        rewriteNote(bench.vault, bench.vault.notePaths.at(variant * 41 % bench.vault.notePaths.size()), variant);
        ++variant;
        bench.manager->scan();
        bench.waitForScan();
        const qint64 ns = bench.manager->lastApplyNs() + bench.frame();
        maxNs = qMax(maxNs, ns);
        totalNs += ns;
    }
    report(state, maxNs, totalNs);
    state.counters["rows"] = double(bench.manager->vaultFiles().size());
}
BENCHMARK(BM_SidebarRescanSameTree)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SidebarRescanFileAddedOrRemoved(benchmark::State &state)
{
    SidebarBench &bench = SidebarBench::shared();
    const QString extra = bench.vault.root + QStringLiteral("/") +
                          bench.vault.notePaths.first().section(QLatin1Char('/'), 0, -2) +
                          QStringLiteral("/Bench extra.md");
    qint64 maxNs = 0, totalNs = 0;
    for (auto _ : state) {
        if (QFile::exists(extra)) {
            QFile::remove(extra);
        } else {
            QFile file(extra);
            if (file.open(QIODevice::WriteOnly))
                file.write("# Extra\n");
        }
        bench.manager->scan();
        bench.waitForScan();
        const qint64 ns = bench.manager->lastApplyNs() + bench.frame();
        maxNs = qMax(maxNs, ns);
        totalNs += ns;
    }
    QFile::remove(extra);
    report(state, maxNs, totalNs);
}
BENCHMARK(BM_SidebarRescanFileAddedOrRemoved)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

void BM_SidebarScrollFrame(benchmark::State &state)
{
    SidebarBench &bench = SidebarBench::shared();
    QScrollBar *bar = bench.sidebar->fileList()->verticalScrollBar();
    qint64 maxNs = 0, totalNs = 0;
    int position = 0;
    for (auto _ : state) {
        position = (position + 160) % qMax(1, bar->maximum());
        const qint64 start = threadNs();
        bar->setValue(position);
        bench.sidebar->fileList()->viewport()->repaint();
        const qint64 ns = threadNs() - start;
        maxNs = qMax(maxNs, ns);
        totalNs += ns;
    }
    report(state, maxNs, totalNs);
    state.counters["scrollRange"] = bar->maximum();
}
BENCHMARK(BM_SidebarScrollFrame)->Unit(benchmark::kMicrosecond)->Iterations(200);

} // namespace
