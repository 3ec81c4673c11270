/*
 * Gives vault files their symbol name and hash, and counts the files of a folder tree. The symbol
 * comes from a table built once, at the first call, and keyed by lower-case extension.
 */
#include "vault/VaultFile.h"

#include <QHash>

QString VaultFile::iconName() const
{
    static const QHash<QString, QString> icons = [] {
        QHash<QString, QString> table;
        for (const char *e : {"md", "markdown", "rtf"})
            table.insert(QLatin1String(e), QStringLiteral("doc.text"));
        table.insert(QStringLiteral("txt"), QStringLiteral("doc.plaintext"));
        for (const char *e : {"png", "jpg", "jpeg", "gif", "webp", "svg", "bmp", "heic"})
            table.insert(QLatin1String(e), QStringLiteral("photo"));
        for (const char *e : {"mp3", "m4a", "wav", "aac", "ogg", "flac"})
            table.insert(QLatin1String(e), QStringLiteral("waveform"));
        for (const char *e : {"mp4", "mov", "m4v", "webm"})
            table.insert(QLatin1String(e), QStringLiteral("film"));
        table.insert(QStringLiteral("pdf"), QStringLiteral("doc.richtext"));
        for (const char *e : {"csv", "tsv"})
            table.insert(QLatin1String(e), QStringLiteral("tablecells"));
        return table;
    }();
    // "md" gives "doc.text"; an extension outside the table, or none, gives "doc".
    return icons.value(ext, QStringLiteral("doc"));
}

size_t qHash(const VaultFile &file, size_t seed)
{
    // Covers the same five fields the defaulted operator== compares, so equal files hash equally;
    // a new field belongs here only if equality sees it too.
    return qHashMulti(seed, file.url, file.relativePath, file.name, file.folder, file.ext);
}

// Recounted through the whole subtree at each call: 2 files here, 3 in a subfolder and 1 below
// that give 6.
int VaultFolder::totalFileCount() const
{
    int count = int(files.size());
    for (const VaultFolder &sub : subfolders)
        count += sub.totalFileCount();
    return count;
}
