#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// One listed file of the vault.
struct VaultFile
{
    QUrl url;
    QString relativePath; // below the vault folder, "/"-separated, no leading "/"
    QString name;         // without extension for md, markdown, txt, rtf; else the whole file name
    QString folder;       // containing folder below the vault folder; empty at the root
    QString ext;          // lower-cased extension

    bool operator==(const VaultFile &) const = default;
};

// One folder of the vault tree; empty folders below the root are dropped.
struct VaultFolder
{
    QString name;
    QUrl url;
    QList<VaultFile> files;
    QList<VaultFolder> subfolders;

    int totalFileCount() const;
};
