#pragma once

#include "vault/VaultFile.h"
#include "vault/VaultIndex.h"
#include "vault/VaultWriter.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

class Debouncer;
class QFileSystemWatcher;
class UserDefaults;
class VaultEmbeddingsService;

// The one shared model of the open vault (a folder of notes), a main-thread
// object: the open folder, the recent vaults, the scanned tree, file list and
// link and tag index, the folder watch, the files with unsaved edits, and the
// resolution of wikilink targets and embed names to files inside the vault.
// The two resolve operations may also be called from a render thread: they
// read an immutable index taken under a lock.
class VaultManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl vaultURL READ vaultURL NOTIFY vaultURLChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)

public:
    static inline const QString bookmarkKey = QStringLiteral("tallowpress.vaultBookmark");
    static inline const QString historyKey = QStringLiteral("tallowpress.vaultHistory");
    static inline const QString exampleVaultInstalledKey = QStringLiteral("exampleVaultInstalledV2");
    static inline const QString collapsedFolderPathsKey = QStringLiteral("vaultCollapsedFolderPaths");
    static inline const QString exampleVaultFolderName = QStringLiteral("tallowPress Example Vault");
    static constexpr int rescanDelayMs = 500;
    static constexpr int maxHistoryEntries = 10;

    // A recently opened vault: the folder's name when it was opened and its
    // bookmark (here the canonical folder path as UTF-8 bytes).
    struct VaultHistoryEntry
    {
        QString name;
        QByteArray bookmark;

        bool operator==(const VaultHistoryEntry &) const = default;
    };

    // The process's vault manager, created on first use (it lives on the main
    // thread whichever thread asks first). The application start runs
    // restoreVaultAtLaunch() on it once.
    static VaultManager &shared();

    // A manager over the standard settings store, or over `defaults` (tests).
    explicit VaultManager(QObject *parent = nullptr);
    explicit VaultManager(UserDefaults *defaults, QObject *parent = nullptr);
    ~VaultManager() override;

    // The embeddings index that follows this vault after each scan and when it
    // closes: the shared manager feeds the shared service; another manager
    // feeds the one it is given, or none.
    void setEmbeddingsService(VaultEmbeddingsService *service);

    QUrl vaultURL() const { return m_vaultURL; }
    bool isScanning() const { return m_isScanning; }
    bool isVaultOpen() const { return !m_vaultURL.isEmpty(); }
    // The open vault folder's name; "No Vault" when none is open.
    QString displayName() const;

    // The last applied scan (main thread).
    const VaultFolder &vaultTree() const { return m_index->tree; }
    const QList<VaultFile> &vaultFiles() const { return m_index->files; }
    const QHash<QString, QSet<QString>> &forwardLinks() const { return m_index->links.forwardLinks; }
    const QHash<QString, QList<VaultFile>> &backlinks() const { return m_index->links.backlinks; }
    const QHash<QString, QList<VaultFile>> &tagIndex() const { return m_index->links.tagIndex; }
    const QHash<QString, QSet<QString>> &fileTags() const { return m_index->links.fileTags; }
    const QStringList &allTags() const { return m_index->links.allTags; }
    // The last applied scan as a whole, never changed once built: workers
    // (the sidebar's search) may read it while the next is applied.
    std::shared_ptr<const VaultIndex> index() const { return m_index; }
    // How many notes the last applied scan read from disk (the others kept
    // what an earlier scan read).
    int lastScanNotesRead() const { return m_index->notesRead; }
    // Main-thread processor time the last applied scan took to put in place,
    // observers included (benchmarks).
    qint64 lastApplyNs() const { return m_lastApplyNs; }

    // Files with unsaved edits in some window.
    const QSet<QUrl> &editedFileURLs() const { return m_editedFileURLs; }
    void markFileEdited(const QUrl &file);
    // Called by the window when its document is clean again.
    void unmarkFileEdited(const QUrl &file);

    // Opens the folder as the vault (closing the open one first), remembers it
    // for the next launch and in the recent vaults, scans and watches it.
    void openVault(const QUrl &folder);
    void closeVault();
    // Reopens the vault stored at the last session's end; the application start
    // runs it once.
    void restoreVaultAtLaunch();

    // Recent vaults, newest first, at most ten; read from the settings each time.
    QList<VaultHistoryEntry> vaultHistory() const;
    void addHistoryEntry(const QString &name, const QByteArray &bookmark);
    void removeHistoryEntry(const QString &name);

    // Makes `folder` a new vault (Welcome.md written unless one is there) and
    // opens it; false, with the open vault left open, when it cannot be made.
    bool createNewVault(const QUrl &folder);
    // Copies a document into the open vault's folder and rescans; a failure
    // or refusal changes nothing.
    VaultWriter::CopyResult copyIntoVault(const QUrl &source, const std::optional<QByteArray> &content = std::nullopt);

    // The example vault: installed (copied from the resources into the user's
    // data folder) once, at the first launch; restored to a pristine copy on
    // demand. Restoring deletes whatever was added or changed there and asks
    // nothing: the menu asks first with confirmRestoreExampleVault().
    void installExampleVault();
    void restoreExampleVault();
    // The example vault's source (in the resources) and the data folder it is
    // copied into; tests point them elsewhere.
    QString exampleVaultSource() const;
    QString exampleVaultDataLocation() const;
    QString exampleVaultDestination() const;
    void setExampleVaultLocations(const QString &source, const QString &dataLocation);
    // Deletes the ".DS_Store" files below `folder` (the other download marks
    // of a copied bundle do not exist here).
    static void stripDownloadAttributes(const QUrl &folder);

    // Which vault folders the sidebar shows collapsed, by key ("/" + the path
    // below the vault), for the whole process and stored in the settings.
    static bool isFolderExpanded(const QString &key);
    static void toggleFolderExpanded(const QString &key);
    static void loadCollapsedFolderPaths();
    static void collapseExampleFolders();

    // A bookmark of the folder (its canonical path), none when it does not exist.
    static std::optional<QByteArray> makeBookmark(const QUrl &folder);
    // The folder a bookmark names; none when it names no existing folder.
    static std::optional<QUrl> resolveBookmark(const QByteArray &bookmark);
    // Access to a vault folder: it exists and is a readable, searchable folder.
    static bool canAccess(const QUrl &folder);

    // Rescans the open vault off the main thread. At most one scan runs; asks
    // that come in meanwhile run as one scan after it. The result is applied
    // only if the vault is still the same folder when the scan ends.
    void scan();

    // Watches the vault folder; a change there rescans after rescanDelayMs.
    void startWatching(const QUrl &folder);
    void stopWatching();
    void scheduleRescan();
    // The pending rescan's timer, if watching (tests flush it).
    Debouncer *rescanDebouncer() const { return m_rescanDebounce; }

    struct ScanResult
    {
        VaultFolder tree;
        QList<VaultFile> files;
    };
    // Lists `folder` (below `root`) recursively: hidden entries, "node_modules" and
    // symbolic links to folders are not walked; only the listed extensions are kept.
    static ScanResult scanFolder(const QUrl &folder, const QUrl &root);
    // True for the 25 extensions a scan lists (lower-case).
    static bool isListedExtension(const QString &ext);

    // The note a [[target]] names, or none. Never a file outside the vault.
    std::optional<QUrl> resolveWikilink(const QString &target) const;
    // The file an ![[name]] names, or none (also without an open vault). Never a
    // file outside the vault.
    std::optional<QUrl> resolveEmbed(const QString &name) const;

signals:
    void vaultURLChanged();
    void isScanningChanged();
    // The tree, the file list and the link and tag index were replaced.
    void filesChanged();
    // Texts of notes changed (read again after a save, or by a rescan), while
    // the tree, the file list and the link and tag index stayed as they were.
    void notesChanged();
    void editedFileURLsChanged();

private:
    void setScanning(bool scanning);
    void setVault(const QUrl &folder);
    void startScan();
    void finishScan(const QString &rootPath, std::shared_ptr<const VaultIndex> index);
    void applyScan(std::shared_ptr<const VaultIndex> index);
    // After a scan or a reread: the walk asked for meanwhile, else the saved
    // notes waiting to be read again.
    void runNextScan();
    // Our own windows wrote these files (absolute paths): the notes of the
    // vault among them are read again, alone; a file outside the vault
    // changes nothing, and one the vault does not list yet asks for a walk.
    void noteFilesSaved(const QStringList &paths);
    void startReread();
    // Runs `build` on the scan pool with the vault's folder, the index now
    // and the time, and hands its index to `finished` on the main thread.
    void buildIndex(std::function<std::shared_ptr<const VaultIndex>(const QString &,
                                                                    const std::shared_ptr<const VaultIndex> &, qint64)>
                        build,
                    std::function<void(const QString &, std::shared_ptr<const VaultIndex>)> finished);
    void replaceIndex(std::shared_ptr<const VaultIndex> index);
    void storeHistory(const QList<VaultHistoryEntry> &history);
    void openExampleVault(const QString &destination);
    void rememberExampleVault(const QString &destination);
    // Tells the embeddings index about each applied scan and about closing.
    void updateEmbeddingsAfterScan(const QList<VaultFile> &files);
    void updateEmbeddingsAfterNotesChanged();
    void updateEmbeddingsAfterClose();

    struct Snapshot
    {
        QUrl vaultURL;
        std::shared_ptr<const VaultIndex> index;
    };
    Snapshot snapshot() const;
    static std::optional<QUrl> resolveWikilink(const Snapshot &vault, const QString &target);

    UserDefaults *m_defaults;
    QPointer<VaultEmbeddingsService> m_embeddings;
    // Guards m_vaultURL and m_index against readers on other threads; they are
    // only written on the main thread.
    mutable QReadWriteLock m_lock;
    QUrl m_vaultURL;
    std::shared_ptr<const VaultIndex> m_index;
    bool m_isScanning = false;
    bool m_scanRunning = false;
    bool m_scanQueued = false;
    // Notes saved by our windows (paths below the vault) to read again once
    // the running scan or reread is done.
    QSet<QString> m_savedNotes;
    qint64 m_lastApplyNs = 0;
    QSet<QUrl> m_editedFileURLs;
    QFileSystemWatcher *m_fileWatcher = nullptr;
    QString m_exampleSource;       // empty: from the resources
    QString m_exampleDataLocation; // empty: the user's data folder
    Debouncer *m_rescanDebounce = nullptr;

    // Embed names the renderer asked for that only a walk of the vault could
    // answer, kept until the next applied scan: it asks again after every key.
    mutable QMutex m_embedWalkLock;
    mutable QHash<QString, std::optional<QUrl>> m_embedWalks;
};
