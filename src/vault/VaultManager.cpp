#include "vault/VaultManager.h"

#include "platform/Debouncer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/PathSafety.h"
#include "platform/UserDefaults.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QFutureWatcher>
#include <QReadLocker>
#include <QThreadPool>
#include <QWriteLocker>
#include <QtConcurrent/QtConcurrentRun>

#include <time.h>

namespace {

std::shared_ptr<const VaultIndex> emptyIndex()
{
    static const std::shared_ptr<const VaultIndex> empty = [] {
        auto index = std::make_shared<VaultIndex>();
        index->tree = VaultIndexing::emptyRoot();
        return index;
    }();
    return empty;
}

// Processor time of the calling thread: what the main thread spends, however
// busy the machine is.
qint64 threadCpuNs()
{
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

QString cleanFolderPath(const QUrl &folder)
{
    return QDir::cleanPath(folder.toLocalFile());
}

// The scan runs on a pool of its own: it reads the notes in parallel on the
// global pool and waits for them there, and with one processor the global
// pool's only thread would be the scan itself, waiting forever. Never
// destroyed, like the manager that uses it; a scan under way is still waited
// for as the application ends, before the global pool it uses, since nothing
// it touches may go before it.
QThreadPool *scanPool()
{
    static QThreadPool *const pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        qAddPostRoutine([] { scanPool()->waitForDone(); });
        return threads;
    }();
    return pool;
}

} // namespace

VaultManager &VaultManager::shared()
{
    static VaultManager *const instance = [] {
        auto *manager = new VaultManager;
        if (QCoreApplication::instance() && manager->thread() != QCoreApplication::instance()->thread())
            manager->moveToThread(QCoreApplication::instance()->thread());
        manager->setEmbeddingsService(&VaultEmbeddingsService::shared());
        return manager;
    }();
    return *instance;
}

VaultManager::VaultManager(QObject *parent)
    : VaultManager(&UserDefaults::standard(), parent)
{
}

VaultManager::VaultManager(UserDefaults *defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_index(emptyIndex())
{
    // A note saved by one of our own windows may lie in a subfolder, where the
    // folder watch sees nothing; the syntax help promises that saved files
    // update the vault.
    NotificationCenter::defaultCenter().observe(Notifications::documentDidSave, this, [this](const QVariant &object) {
        noteFilesSaved(object.toStringList());
    });
}

VaultManager::~VaultManager() = default;

QString VaultManager::displayName() const
{
    if (!isVaultOpen())
        return tr("No Vault");
    return QFileInfo(m_vaultURL.toLocalFile()).fileName();
}

void VaultManager::markFileEdited(const QUrl &file)
{
    if (m_editedFileURLs.contains(file))
        return;
    m_editedFileURLs.insert(file);
    emit editedFileURLsChanged();
}

void VaultManager::unmarkFileEdited(const QUrl &file)
{
    if (m_editedFileURLs.remove(file))
        emit editedFileURLsChanged();
}

void VaultManager::setVault(const QUrl &folder)
{
    if (m_vaultURL == folder)
        return;
    {
        QWriteLocker lock(&m_lock);
        m_vaultURL = folder;
    }
    emit vaultURLChanged();
}

void VaultManager::openVault(const QUrl &folder)
{
    if (isVaultOpen())
        closeVault();
    if (!canAccess(folder))
        return;
    const QUrl url = QUrl::fromLocalFile(cleanFolderPath(folder));
    if (const std::optional<QByteArray> bookmark = makeBookmark(url)) {
        m_defaults->setValue(bookmarkKey, *bookmark);
        addHistoryEntry(QFileInfo(url.toLocalFile()).fileName(), *bookmark);
    }
    setVault(url);
    scan();
    startWatching(url);
}

bool VaultManager::createNewVault(const QUrl &folder)
{
    if (!folder.isLocalFile() || !VaultWriter::prepareNewVault(folder.toLocalFile()))
        return false;
    openVault(folder);
    return true;
}

VaultWriter::CopyResult VaultManager::copyIntoVault(const QUrl &source, const std::optional<QByteArray> &content)
{
    if (!isVaultOpen())
        return {VaultWriter::CopyResult::noVault, {}};
    if (!source.isLocalFile())
        return {VaultWriter::CopyResult::failed, {}};
    VaultWriter::CopyResult result = VaultWriter::copyIntoFolder(m_vaultURL.toLocalFile(), source.toLocalFile(), content);
    if (result.status == VaultWriter::CopyResult::copied)
        scan();
    return result;
}

void VaultManager::closeVault()
{
    m_savedNotes.clear();
    stopWatching();
    setVault(QUrl());
    replaceIndex(emptyIndex());
    emit filesChanged();
    // The next launch opens no vault.
    m_defaults->remove(bookmarkKey);
    updateEmbeddingsAfterClose();
}

void VaultManager::restoreVaultAtLaunch()
{
    if (!m_defaults->boolValue(exampleVaultInstalledKey, false)) {
        // Set first, so a failed copy is not tried again at every launch.
        m_defaults->setValue(exampleVaultInstalledKey, true);
        installExampleVault();
        // With no vault stored, installing opened, scanned and watched the example
        // vault already; opening it again would walk it a second time.
        if (isVaultOpen())
            return;
    }
    const QVariant stored = m_defaults->value(bookmarkKey);
    if (!stored.isValid())
        return;
    const std::optional<QUrl> folder = resolveBookmark(stored.toByteArray());
    if (!folder || !canAccess(*folder))
        return;
    setVault(*folder);
    scan();
    startWatching(*folder);
}

void VaultManager::setScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    emit isScanningChanged();
}

void VaultManager::scan()
{
    if (!isVaultOpen())
        return;
    setScanning(true);
    // One walk at a time: an older walk finishing after a newer one would
    // otherwise put its stale view of the folder back.
    if (m_scanRunning) {
        m_scanQueued = true;
        return;
    }
    startScan();
}

void VaultManager::startScan()
{
    m_scanRunning = true;
    m_scanQueued = false;
    // The walk reads every note whose stamp changed, the saved ones too.
    m_savedNotes.clear();
    buildIndex([](const QString &rootPath, const std::shared_ptr<const VaultIndex> &previous,
                  qint64 nowNs) { return VaultIndexing::build(rootPath, previous, nowNs); },
               [this](const QString &rootPath, std::shared_ptr<const VaultIndex> index) {
                   finishScan(rootPath, std::move(index));
               });
}

void VaultManager::buildIndex(
    std::function<std::shared_ptr<const VaultIndex>(const QString &, const std::shared_ptr<const VaultIndex> &, qint64)>
        build,
    std::function<void(const QString &, std::shared_ptr<const VaultIndex>)> finished)
{
    const QString rootPath = cleanFolderPath(m_vaultURL);
    const std::shared_ptr<const VaultIndex> previous = m_index;
    const qint64 nowNs = QDateTime::currentMSecsSinceEpoch() * 1'000'000;
    auto *watcher = new QFutureWatcher<std::shared_ptr<const VaultIndex>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [watcher, rootPath, finished = std::move(finished)] {
        watcher->deleteLater();
        finished(rootPath, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run(scanPool(), [rootPath, previous, nowNs, build = std::move(build)] {
        return build(rootPath, previous, nowNs);
    }));
}

void VaultManager::finishScan(const QString &rootPath, std::shared_ptr<const VaultIndex> index)
{
    m_scanRunning = false;
    // A result of a vault that was closed or switched meanwhile is dropped.
    const bool sameVault = isVaultOpen() && cleanFolderPath(m_vaultURL) == rootPath;
    if (sameVault)
        applyScan(std::move(index));
    runNextScan();
}

void VaultManager::runNextScan()
{
    if (m_scanQueued && isVaultOpen()) {
        startScan();
        return;
    }
    m_scanQueued = false;
    // Nothing runs any more: without this a vault closed during its scan would
    // report "Scanning" until the next vault's scan.
    setScanning(false);
    if (!m_savedNotes.isEmpty() && isVaultOpen())
        startReread();
}

void VaultManager::noteFilesSaved(const QStringList &paths)
{
    if (!isVaultOpen())
        return;
    const QString rootPath = cleanFolderPath(m_vaultURL);
    bool inside = false;
    for (const QString &path : paths) {
        const QString clean = QDir::cleanPath(path);
        // A file outside the vault changes nothing in it.
        if (clean == rootPath || !isSameOrBelow(rootPath, clean))
            continue;
        const QString relativePath = clean.mid(rootPath.size() + 1);
        // A file the vault does not list as a note yet (saved under a new
        // name) may have come with its folder: only a walk finds where.
        if (!m_index->notes.contains(relativePath)) {
            scheduleRescan();
            return;
        }
        m_savedNotes.insert(relativePath);
        inside = true;
    }
    if (inside && !m_scanRunning)
        startReread();
}

void VaultManager::startReread()
{
    m_scanRunning = true;
    const QStringList paths(m_savedNotes.cbegin(), m_savedNotes.cend());
    m_savedNotes.clear();
    buildIndex([paths](const QString &, const std::shared_ptr<const VaultIndex> &previous,
                       qint64 nowNs) { return VaultIndexing::withNotesReread(previous, paths, nowNs); },
               [this](const QString &rootPath, std::shared_ptr<const VaultIndex> index) {
                   m_scanRunning = false;
                   if (isVaultOpen() && cleanFolderPath(m_vaultURL) == rootPath) {
                       if (index)
                           applyScan(std::move(index));
                       else
                           scan();
                   }
                   if (!m_scanRunning)
                       runNextScan();
               });
}

void VaultManager::applyScan(std::shared_ptr<const VaultIndex> index)
{
    const qint64 started = threadCpuNs();
    // Only texts of notes changed (a save, or a rescan that found nothing
    // else): the lists built from the tree and the link and tag index stay,
    // and a vault of thousands of notes does not rebuild them after every
    // save.
    const bool sameListing = m_index && index->sameListingAs.lock() == m_index;
    const int notesRead = index->notesRead;
    replaceIndex(std::move(index));
    if (!m_scanQueued)
        setScanning(false);
    if (sameListing) {
        if (notesRead > 0)
            emit notesChanged();
        updateEmbeddingsAfterNotesChanged();
    } else {
        emit filesChanged();
        loadCollapsedFolderPaths();
        updateEmbeddingsAfterScan(m_index->files);
    }
    m_lastApplyNs = threadCpuNs() - started;
}

void VaultManager::replaceIndex(std::shared_ptr<const VaultIndex> index)
{
    std::shared_ptr<const VaultIndex> old;
    {
        QWriteLocker lock(&m_lock);
        old = std::exchange(m_index, std::move(index));
    }
    {
        QMutexLocker lock(&m_embedWalkLock);
        m_embedWalks.clear();
    }
    // Freeing a large vault's lists takes longer than applying the new one:
    // the last reference is dropped on a worker.
    if (old && old.use_count() == 1 && old != emptyIndex())
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
}

void VaultManager::startWatching(const QUrl &folder)
{
    stopWatching();
    auto *watcher = new QFileSystemWatcher(this);
    if (!watcher->addPath(cleanFolderPath(folder))) {
        delete watcher;
        return;
    }
    // Only the folder itself is watched, as the folder event source does:
    // entries added, removed or renamed there, not edits inside files or
    // anything in subfolders.
    connect(watcher, &QFileSystemWatcher::directoryChanged, this, &VaultManager::scheduleRescan);
    m_fileWatcher = watcher;
}

void VaultManager::stopWatching()
{
    delete m_fileWatcher;
    m_fileWatcher = nullptr;
    if (m_rescanDebounce)
        m_rescanDebounce->cancel();
}

void VaultManager::scheduleRescan()
{
    if (!m_rescanDebounce)
        m_rescanDebounce = new Debouncer(rescanDelayMs, this);
    m_rescanDebounce->schedule([this] { scan(); });
}
