#pragma once

#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>

// A temporary vault folder with helpers to fill it, and a settings store of
// its own, so tests never share state through the user's settings.
class TempVault
{
public:
    TempVault()
        : defaults(std::make_unique<UserDefaults>(settingsDir.filePath(QStringLiteral("settings.ini"))))
    {
        QDir().mkpath(root());
    }

    QString root() const { return QDir(dir.path()).filePath(QStringLiteral("vault")); }
    QUrl url() const { return QUrl::fromLocalFile(root()); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }

    // Writes a file below the vault, with its folders; `ageSeconds` back-dates
    // its modification time so a rescan may trust it.
    bool write(const QString &relative, const QByteArray &content, int ageSeconds = 60) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(content) != content.size())
            return false;
        out.close();
        return age(relative, ageSeconds);
    }

    bool age(const QString &relative, int ageSeconds) const
    {
        QFile file(path(relative));
        if (!file.open(QIODevice::ReadWrite))
            return false;
        return file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds), QFileDevice::FileModificationTime);
    }

    QTemporaryDir dir;
    QTemporaryDir settingsDir;
    std::unique_ptr<UserDefaults> defaults;
};
