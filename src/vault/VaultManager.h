#pragma once

#include "vault/VaultFile.h"

#include <QObject>
#include <QReadWriteLock>
#include <QUrl>

#include <optional>

// The one shared model of the open vault (a folder of notes). A main-thread
// object. This is its core: the open folder, the scanned file list and tree, and
// the resolution of wikilink targets and embed names to files inside the vault.
// The two resolve operations may also be called from a render thread: they work
// on a copy of the folder and file list taken under a lock.
class VaultManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QUrl vaultURL READ vaultURL NOTIFY vaultURLChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)

public:
    // The process's vault manager, created on first use (it lives on the main
    // thread whichever thread asks first).
    static VaultManager &shared();

    explicit VaultManager(QObject *parent = nullptr);
    ~VaultManager() override;

    QUrl vaultURL() const { return m_vaultURL; }
    bool isScanning() const { return m_isScanning; }
    bool isVaultOpen() const { return m_vaultURL.isValid() && !m_vaultURL.isEmpty(); }
    const QList<VaultFile> &vaultFiles() const { return m_vaultFiles; }
    const VaultFolder &vaultTree() const { return m_vaultTree; }

    // Opens the folder as the vault (closing the open one first) and scans it.
    void openVault(const QUrl &folder);
    void closeVault();

    // Rescans the open vault off the main thread; the result is applied only if
    // the vault is still the same folder when the walk ends.
    void scan();

    struct ScanResult
    {
        VaultFolder tree;
        QList<VaultFile> files;
    };
    // Lists `folder` (below `root`) recursively: hidden entries, "node_modules" and
    // symbolic links to folders are skipped; only the listed extensions are kept.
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
    void filesChanged();

private:
    void setScanning(bool scanning);
    struct Snapshot
    {
        QUrl vaultURL;
        QList<VaultFile> files;
    };
    Snapshot snapshot() const;
    static std::optional<QUrl> resolveWikilink(const Snapshot &vault, const QString &target);

    // Guards m_vaultURL and m_vaultFiles against readers on other threads; they
    // are only written on the main thread.
    mutable QReadWriteLock m_lock;
    QUrl m_vaultURL;
    bool m_isScanning = false;
    QList<VaultFile> m_vaultFiles;
    VaultFolder m_vaultTree;
};
