#include "vault/VaultManager.h"

#include <QCoreApplication>
#include <QFutureWatcher>
#include <QReadLocker>
#include <QWriteLocker>
#include <QtConcurrent/QtConcurrentRun>

VaultManager &VaultManager::shared()
{
    static VaultManager *const instance = [] {
        auto *manager = new VaultManager;
        if (QCoreApplication::instance() && manager->thread() != QCoreApplication::instance()->thread())
            manager->moveToThread(QCoreApplication::instance()->thread());
        return manager;
    }();
    return *instance;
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
    {
        QWriteLocker lock(&m_lock);
        m_vaultURL = folder;
    }
    emit vaultURLChanged();
    scan();
}

void VaultManager::closeVault()
{
    const bool wasOpen = isVaultOpen();
    {
        QWriteLocker lock(&m_lock);
        m_vaultURL = QUrl();
        m_vaultFiles.clear();
    }
    if (wasOpen)
        emit vaultURLChanged();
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
        {
            QWriteLocker lock(&m_lock);
            m_vaultFiles = std::move(result.files);
        }
        setScanning(false);
        emit filesChanged();
    });
    watcher->setFuture(QtConcurrent::run([root] { return scanFolder(root, root); }));
}
