#pragma once

#include "vault/VaultManager.h"

#include "TestSupport.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QUrl>

// A folder of files a test writes, opened as the shared vault (embedded notes
// are found there) once they are written, and closed again at the end.
struct WrittenVault
{
    QTemporaryDir dir;
    QString root = QDir(dir.path()).canonicalPath();
    VaultManager &vault = VaultManager::shared();

    ~WrittenVault() { vault.closeVault(); }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(root + QLatin1Char('/') + name);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    void open(int timeoutMs)
    {
        vault.openVault(QUrl::fromLocalFile(root));
        waitUntil([&] { return !vault.isScanning(); }, timeoutMs);
    }
};
