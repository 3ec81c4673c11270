// The vault sidebar over a generated 10,000-note vault, every folder
// expanded: applying a rescan (the manager's main-thread apply with the
// sidebar's observers, then the list's next layout and paint) when the tree
// stayed and when a file came or went, and one scroll frame of the list.
// Times are processor time of the main thread, which load on the machine
// does not stretch. Also: a one-word search with its excerpts over the whole
// vault, the main thread's share of a keystroke in the search field, the
// flow layout of 2,000 tag pills, a note saved by one of our windows, and a
// note another program changed on disk.
#include "BenchSupport.h"
#include "VaultGenerator.h"

#include "platform/Debouncer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"
#include "style/FlowLayout.h"
#include "vault/VaultIndex.h"
#include "vault/VaultManager.h"
#include "vault/VaultSearch.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "vault/sidebar/VaultSearchBar.h"

#include <benchmark/benchmark.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileSystemWatcher>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QSaveFile>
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
        // Shown, exposed and painted, its graph built and laid out for a
        // while: what a user's first change on disk meets.
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 2000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        frame();
    }

    void waitForScan() const
    {
        while (manager->isScanning())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }

    // Lays out what is pending and paints the list once; its processor time.
    __attribute__((noinline)) qint64 frame() const
    {
        const qint64 start = threadNs();
        QCoreApplication::sendPostedEvents();
        sidebar->fileList()->viewport()->repaint();
        return threadNs() - start;
    }

    static SidebarBench &shared()
    {
        return sharedBenchFixture<SidebarBench>();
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
    qint64 maxNs = 0, totalNs = 0, maxApplyNs = 0, maxFrameNs = 0;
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
        const qint64 applyNs = bench.manager->lastApplyNs();
        const qint64 frameNs = bench.frame();
        maxApplyNs = qMax(maxApplyNs, applyNs);
        maxFrameNs = qMax(maxFrameNs, frameNs);
        maxNs = qMax(maxNs, applyNs + frameNs);
        totalNs += applyNs + frameNs;
    }
    QFile::remove(extra);
    report(state, maxNs, totalNs);
    state.counters["maxApplyMs"] = double(maxApplyNs) / 1e6;
    state.counters["maxFrameMs"] = double(maxFrameNs) / 1e6;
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

// Wall time of the search on its workers, every result with its excerpt:
// a topic word (many notes), a common word (nearly every note) and a word
// no note has (every text read to its end).
void BM_SidebarSearchOneWord(benchmark::State &state)
{
    SidebarBench &bench = SidebarBench::shared();
    static const char *const words[] = {"garden", "water", "zyzzyva"};
    const QString query = QString::fromLatin1(words[state.range(0)]);
    const std::shared_ptr<const VaultIndex> index = bench.manager->index();
    qsizetype results = 0, excerpts = 0;
    for (auto _ : state) {
        const QList<VaultSearchResult> found = VaultSearch::search(*index, query);
        results = found.size();
        excerpts = std::count_if(found.begin(), found.end(), [](const VaultSearchResult &r) { return r.snippet; });
        benchmark::DoNotOptimize(found);
    }
    state.SetLabel(query.toStdString());
    state.counters["results"] = double(results);
    state.counters["excerpts"] = double(excerpts);
}
BENCHMARK(BM_SidebarSearchOneWord)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// One typed character: the field's edit and the sidebar starting the search
// (the search itself runs on workers), then, separately, the list taking a
// search's results.
void BM_SidebarSearchKeystroke(benchmark::State &state)
{
    SidebarBench &bench = SidebarBench::shared();
    QLineEdit *field = bench.sidebar->searchBar()->field();
    const QString word = QStringLiteral("garden");
    qint64 maxKeyNs = 0, totalKeyNs = 0, maxApplyNs = 0, totalApplyNs = 0;
    for (auto _ : state) {
        field->clear();
        for (const QChar c : word) {
            const qint64 keyStart = threadNs();
            field->insert(QString(c));
            const qint64 key = threadNs() - keyStart;
            maxKeyNs = qMax(maxKeyNs, key);
            totalKeyNs += key;
        }
        while (bench.sidebar->isSearching())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // What the list does when a search's results come: take them and draw.
        const QList<VaultSearchResult> results = bench.sidebar->searchResults();
        const qint64 start = threadNs();
        bench.sidebar->fileList()->showResults(results);
        const qint64 apply = threadNs() - start + bench.frame();
        maxApplyNs = qMax(maxApplyNs, apply);
        totalApplyNs += apply;
    }
    field->clear();
    state.counters["maxKeystrokeMs"] = double(maxKeyNs) / 1e6;
    state.counters["meanKeystrokeMs"] = double(totalKeyNs) / 1e6 / double(state.iterations() * word.size());
    state.counters["maxResultsFrameMs"] = double(maxApplyNs) / 1e6;
    state.counters["results"] = double(bench.sidebar->searchResults().size());
}
BENCHMARK(BM_SidebarSearchKeystroke)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_FlowLayoutOf2000Pills(benchmark::State &state)
{
    QList<QSize> sizes;
    for (int i = 0; i < 2000; ++i)
        sizes.append(QSize(40 + (i * 37) % 60, 18));
    for (auto _ : state) {
        FlowLayout::Arrangement arranged = FlowLayout::arrangeSubviews(256, sizes, 4);
        benchmark::DoNotOptimize(arranged);
    }
}
BENCHMARK(BM_FlowLayoutOf2000Pills)->Unit(benchmark::kMicrosecond);

// A note saved as auto-save writes it (a new file put in its place), its
// text changed and its links and tags not: the main thread's processor time
// of the save's notification, what the vault then applies and the list's
// next frame, until the vault has the new text. Argument 0: a note in a
// subfolder; 1: a note at the vault's top level, where the folder watch sees
// the file put in place and a rescan follows.
void BM_SidebarNoteSaved(benchmark::State &state)
{
    SidebarBench &bench = SidebarBench::shared();
    const bool topLevel = state.range(0) == 1;
    const QString relativePath = topLevel ? QStringLiteral("Saved at the top.md") : bench.vault.notePaths.at(77);
    const QString path = bench.vault.root + QLatin1Char('/') + relativePath;
    QByteArray text;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll();
    }
    if (text.isEmpty())
        text = "# Saved at the top\n\nSome words about the garden.\n";
    const auto write = [&] {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
    };
    if (topLevel) {
        write();
        bench.manager->scan();
        bench.waitForScan();
    }
    Debouncer *rescan = bench.manager->rescanDebouncer();
    int texts = 0, files = 0;
    QObject counter;
    QObject::connect(bench.manager.get(), &VaultManager::notesChanged, &counter, [&] { ++texts; });
    QObject::connect(bench.manager.get(), &VaultManager::filesChanged, &counter, [&] { ++files; });
    qint64 maxNs = 0, totalNs = 0;
    int variant = 0;
    for (auto _ : state) {
        text += "Typed a little more, " + QByteArray::number(++variant) + " words.\n";
        if (!write()) {
            state.SkipWithError("cannot write the note");
            return;
        }
        const int before = texts + files;
        qint64 ns = 0;
        qint64 start = threadNs();
        NotificationCenter::defaultCenter().post(Notifications::documentDidSave, QStringList{path});
        ns += threadNs() - start;
        while (texts + files == before)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        ns += bench.manager->lastApplyNs();
        if (topLevel) {
            // The folder watch's rescan, as it comes after its delay.
            const qint64 lastApply = bench.manager->lastApplyNs();
            while (!(rescan && rescan->isPending()) && !bench.manager->isScanning()
                   && bench.manager->lastApplyNs() == lastApply) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
                rescan = bench.manager->rescanDebouncer();
            }
            start = threadNs();
            if (rescan && rescan->isPending())
                rescan->flush();
            ns += threadNs() - start;
            bench.waitForScan();
            ns += bench.manager->lastApplyNs();
        }
        ns += bench.frame();
        maxNs = qMax(maxNs, ns);
        totalNs += ns;
    }
    report(state, maxNs, totalNs);
    state.counters["filesChanged"] = double(files);
    state.counters["notesChanged"] = double(texts);
    if (topLevel)
        QFile::remove(path);
}
BENCHMARK(BM_SidebarNoteSaved)->ArgNames({"topLevel"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// The main thread's busy stretches in processor time, which does not advance
// while its event loop sleeps: from each sleep to the next, the work of one
// wake-up. The longest is what a frame may wait for.
struct BusyStretches
{
    qint64 longestNs = 0;
    qint64 totalNs = 0;
    qint64 markNs = threadNs();
    QMetaObject::Connection asleep;

    BusyStretches()
    {
        asleep = QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                                  [this] { end(); });
    }
    ~BusyStretches() { QObject::disconnect(asleep); }
    void end()
    {
        const qint64 now = threadNs();
        add(now - markNs);
        markNs = now;
    }
    void add(qint64 ns)
    {
        longestNs = qMax(longestNs, ns);
        totalNs += ns;
    }
};

// Runs the event loop, asleep between events, until `done` holds after one
// of `signal`'s emissions.
template <typename Sender, typename Signal>
void sleepUntil(Sender *sender, Signal signal, const std::function<bool()> &done)
{
    if (done())
        return;
    QEventLoop loop;
    QObject::connect(sender, signal, &loop, [&] {
        if (done())
            loop.quit();
    }, Qt::QueuedConnection);
    loop.exec();
}

// A note changed on disk by another program, put in place as editors save
// (a new file renamed over the old one), while the vault is open with every
// folder expanded. The main thread's processor time from the folder watch's
// event until the vault, the sidebar (list, tags, backlinks, graph) and the
// list's next frame have taken it: the longest single busy stretch, which a
// frame would wait for, and the total. The rescan's 0.5 s wait is cut short;
// the walk runs on its worker meanwhile. Argument topLevel 1: a note at the
// vault's top level, whose folder the watch sees; 0: a note in a subfolder,
// which no event announces, taken up by the next rescan (run here as the
// watch's handler runs it). Argument links 1: the change adds a link and a
// tag and takes the last change's away, so the link and tag index change
// too; 0: only the text changed.
void BM_SidebarNoteChangedOnDisk(benchmark::State &state)
{
    SidebarBench &bench = SidebarBench::shared();
    const bool topLevel = state.range(0) == 1;
    const bool links = state.range(1) == 1;
    const QString relativePath = topLevel ? QStringLiteral("Changed elsewhere.md") : bench.vault.notePaths.at(123);
    const QString path = bench.vault.root + QLatin1Char('/') + relativePath;
    QByteArray base;
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            base = file.readAll();
    }
    if (base.isEmpty())
        base = "# Changed elsewhere\n\nSome words about the garden, see [[Garden]]. #garden\n";
    QByteArray text = base;
    const auto write = [&](const QByteArray &bytes) {
        QSaveFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    };
    if (topLevel) {
        write(text);
        bench.manager->scan();
        bench.waitForScan();
    }
    auto *watcher = bench.manager->findChild<QFileSystemWatcher *>();
    if (!watcher) {
        state.SkipWithError("the vault folder is not watched");
        return;
    }
    int applied = 0, filesChanged = 0;
    QObject counter;
    QObject::connect(bench.manager.get(), &VaultManager::notesChanged, &counter, [&] { ++applied; });
    QObject::connect(bench.manager.get(), &VaultManager::filesChanged, &counter, [&] { ++applied; ++filesChanged; });
    qint64 longestNs = 0, longestTotalNs = 0, sumTotalNs = 0, maxApplyNs = 0, maxFrameNs = 0;
    int variant = 0;
    for (auto _ : state) {
        ++variant;
        // Each change takes the last one's line back: with links, one link
        // and one tag go and others come.
        const QByteArray number = QByteArray::number(variant);
        text = base
            + (links ? "Edited elsewhere, see [[Elsewhere " + number + "]] #elsewhere" + number + "\n"
                     : "Edited elsewhere, " + number + " more words.\n");
        bool event = false;
        QMetaObject::Connection seen =
            QObject::connect(watcher, &QFileSystemWatcher::directoryChanged, &counter, [&] { event = true; });
        if (!write(text)) {
            state.SkipWithError("cannot write the note");
            return;
        }
        const int before = applied;
        BusyStretches busy;
        if (topLevel)
            sleepUntil(watcher, &QFileSystemWatcher::directoryChanged, [&] { return event; });
        else
            bench.manager->scheduleRescan();
        QObject::disconnect(seen);
        if (Debouncer *rescan = bench.manager->rescanDebouncer(); rescan && rescan->isPending())
            rescan->flush();
        sleepUntil(bench.manager.get(), &VaultManager::isScanningChanged,
                   [&] { return applied > before && !bench.manager->isScanning(); });
        QCoreApplication::processEvents();
        busy.end();
        const qint64 frameNs = bench.frame();
        busy.add(frameNs);
        maxApplyNs = qMax(maxApplyNs, bench.manager->lastApplyNs());
        maxFrameNs = qMax(maxFrameNs, frameNs);
        longestNs = qMax(longestNs, busy.longestNs);
        longestTotalNs = qMax(longestTotalNs, busy.totalNs);
        sumTotalNs += busy.totalNs;
    }
    state.counters["maxStretchMs"] = double(longestNs) / 1e6;
    state.counters["maxMainThreadMs"] = double(longestTotalNs) / 1e6;
    state.counters["meanMainThreadMs"] = double(sumTotalNs) / 1e6 / double(state.iterations());
    state.counters["filesChanged"] = double(filesChanged);
    state.counters["applied"] = double(applied);
    state.counters["maxApplyMs"] = double(maxApplyNs) / 1e6;
    state.counters["maxFrameMs"] = double(maxFrameNs) / 1e6;
    state.counters["tags"] = double(bench.manager->allTags().size());
    if (topLevel)
        QFile::remove(path);
    else
        write(base);
    bench.manager->scan();
    bench.waitForScan();
}
BENCHMARK(BM_SidebarNoteChangedOnDisk)
    ->ArgNames({"topLevel", "links"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(30);

} // namespace
