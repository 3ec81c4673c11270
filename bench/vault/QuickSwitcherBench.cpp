// The quick switcher over the generated 10,000-note vault: ranking a one- and
// a five-character query with the model update (the list's reset and layout
// included), and typing five characters into the shown switcher. Times are the
// main thread's processor time, which other load on the machine does not
// inflate; the goal is one frame (16 ms) each.
#include "BenchSupport.h"
#include "VaultGenerator.h"

#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/switcher/QuickSwitcherModel.h"
#include "vault/switcher/QuickSwitcherTextField.h"
#include "vault/switcher/QuickSwitcherView.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <time.h>

namespace {

struct SwitcherVault
{
    QTemporaryDir folder;
    QTemporaryDir settings;
    GeneratedVault vault;
    std::unique_ptr<UserDefaults> defaults;
    std::unique_ptr<VaultManager> manager;

    SwitcherVault()
    {
        // Names and folders are what the switcher reads; the notes stay small.
        GeneratedVaultSpec spec;
        spec.totalBytes = 5'000'000;
        vault = generateVault(folder.filePath(QStringLiteral("Vault")), spec);
        defaults = std::make_unique<UserDefaults>(settings.filePath(QStringLiteral("settings.ini")));
        manager = std::make_unique<VaultManager>(defaults.get());
        manager->openVault(QUrl::fromLocalFile(vault.root));
        while (manager->isScanning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    static SwitcherVault &shared()
    {
        return sharedBenchFixture<SwitcherVault>();
    }
};

double threadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Runs what the event loop has queued (the list's delayed layout, painting).
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

// A query, ranked over the vault, with the shown list brought up to date.
void BM_QuickSwitcherRankingWithModelUpdate(benchmark::State &state, const QString query)
{
    SwitcherVault &vault = SwitcherVault::shared();
    QuickSwitcherView view(*vault.manager);
    view.resize(1200, 800);
    view.show();
    settle();
    qint64 rows = 0;
    for (auto _ : state) {
        view.model()->setSearchText(QString());
        settle();
        const double start = threadMs();
        view.model()->setSearchText(query);
        settle();
        state.SetIterationTime((threadMs() - start) / 1e3);
        rows = view.model()->rowCount();
    }
    state.counters["notes"] = double(vault.manager->vaultFiles().size());
    state.counters["rows"] = double(rows);
}
BENCHMARK_CAPTURE(BM_QuickSwitcherRankingWithModelUpdate, oneCharacter, QStringLiteral("a"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickSwitcherRankingWithModelUpdate, fiveCharacters, QStringLiteral("topic"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Five keystrokes into the shown switcher's field, each with everything it
// sets off on the main thread (ranking, list layout, painting); the time is
// per keystroke.
void BM_QuickSwitcherTypingFiveCharacters(benchmark::State &state)
{
    SwitcherVault &vault = SwitcherVault::shared();
    QuickSwitcherView view(*vault.manager);
    view.resize(1200, 800);
    view.show();
    settle();
    const QString typed = QStringLiteral("garde");
    double worst = 0;
    bool first = true;
    for (auto _ : state) {
        view.searchField()->clear();
        settle();
        double total = 0;
        for (const QChar character : typed) {
            const double start = threadMs();
            QTest::keyClick(view.searchField(), character.toLatin1());
            settle();
            const double spent = threadMs() - start;
            total += spent;
            // The first round warms the font, glyph and symbol caches.
            if (!first)
                worst = qMax(worst, spent);
        }
        first = false;
        state.SetIterationTime(total / typed.size() / 1e3);
    }
    state.counters["worstKeystrokeMs"] = worst;
}
BENCHMARK(BM_QuickSwitcherTypingFiveCharacters)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// The ranking alone, without a model or a view.
void BM_QuickSwitcherRankingOnly(benchmark::State &state, const QString query)
{
    SwitcherVault &vault = SwitcherVault::shared();
    QuickSwitcherCandidates candidates;
    candidates.reset(vault.manager->vaultFiles());
    for (auto _ : state)
        benchmark::DoNotOptimize(candidates.rank(query));
}
BENCHMARK_CAPTURE(BM_QuickSwitcherRankingOnly, oneCharacter, QStringLiteral("a"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_QuickSwitcherRankingOnly, fiveCharacters, QStringLiteral("topic"))->Unit(benchmark::kMillisecond);

} // namespace
