#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>
#include <QUrl>

// One listed file of the vault. Its identity is `relativePath`.
struct VaultFile
{
    QUrl url;
    QString relativePath; // below the vault folder, "/"-separated, no leading "/"
    QString name;         // without extension for md, markdown, txt, rtf; else the whole file name
    QString folder;       // containing folder below the vault folder; empty at the root
    QString ext;          // lower-cased extension

    // The symbol name shown for the file.
    QString iconName() const;

    bool operator==(const VaultFile &) const = default;
};

size_t qHash(const VaultFile &file, size_t seed = 0);

// The drag format of a vault file row that names the file itself: its
// `relativePath`, UTF-8. The drag's text stays the file's wikilink, which is
// what a text field takes; a target that takes files reads this instead and
// finds the file inside the open vault.
inline const QString vaultFileMimeType = QStringLiteral("application/x-tallowpress-vault-file");

// One folder of the vault tree; empty folders below the root are dropped,
// unless they could not be read (the sidebar shows why notes are missing).
struct VaultFolder
{
    QString name;
    QUrl url;
    QList<VaultFile> files;
    QList<VaultFolder> subfolders;
    bool readable = true; // false: the walk was denied its listing

    int totalFileCount() const;

    bool operator==(const VaultFolder &) const = default;
};
