#include "vault/VaultManager.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

VaultManager &VaultManager::shared()
{
    static VaultManager instance;
    return instance;
}

VaultManager::VaultManager(QObject *parent)
    : QObject(parent)
{
    m_vaultTree.url = QUrl::fromLocalFile(QStringLiteral("/"));
}

VaultManager::~VaultManager() = default;

void VaultManager::openVault(const QUrl &folder)
{
    if (isVaultOpen())
        closeVault();
    m_vaultURL = folder;
    emit vaultURLChanged();
    scan();
}

void VaultManager::closeVault()
{
    if (isVaultOpen()) {
        m_vaultURL = QUrl();
        emit vaultURLChanged();
    }
    m_vaultFiles.clear();
    m_vaultTree = VaultFolder{};
    m_vaultTree.url = QUrl::fromLocalFile(QStringLiteral("/"));
    emit filesChanged();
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
    const QUrl root = m_vaultURL;
    auto *watcher = new QFutureWatcher<ScanResult>(this);
    connect(watcher, &QFutureWatcher<ScanResult>::finished, this, [this, watcher, root] {
        watcher->deleteLater();
        // A result of a vault that was closed or switched meanwhile is dropped.
        if (!isVaultOpen() || m_vaultURL.toLocalFile() != root.toLocalFile())
            return;
        ScanResult result = watcher->result();
        m_vaultTree = std::move(result.tree);
        m_vaultFiles = std::move(result.files);
        setScanning(false);
        emit filesChanged();
    });
    watcher->setFuture(QtConcurrent::run([root] { return scanFolder(root, root); }));
}
