#include "vault/VaultManager.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace {

const QSet<QString> &listedExtensions()
{
    static const QSet<QString> extensions{
        // text
        QStringLiteral("md"), QStringLiteral("markdown"), QStringLiteral("txt"), QStringLiteral("rtf"),
        // images
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("webp"), QStringLiteral("svg"), QStringLiteral("bmp"), QStringLiteral("heic"),
        // audio
        QStringLiteral("mp3"), QStringLiteral("m4a"), QStringLiteral("wav"), QStringLiteral("aac"),
        QStringLiteral("ogg"), QStringLiteral("flac"),
        // video
        QStringLiteral("mp4"), QStringLiteral("mov"), QStringLiteral("m4v"), QStringLiteral("webm"),
        // data and documents
        QStringLiteral("csv"), QStringLiteral("tsv"), QStringLiteral("pdf")};
    return extensions;
}

bool isTextExtension(const QString &ext)
{
    return ext == QLatin1String("md") || ext == QLatin1String("markdown") || ext == QLatin1String("txt")
        || ext == QLatin1String("rtf");
}

QString folderName(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

int VaultFolder::totalFileCount() const
{
    int count = int(files.size());
    for (const VaultFolder &sub : subfolders)
        count += sub.totalFileCount();
    return count;
}

bool VaultManager::isListedExtension(const QString &ext)
{
    return listedExtensions().contains(ext);
}

VaultManager::ScanResult VaultManager::scanFolder(const QUrl &folder, const QUrl &root)
{
    const QString folderPath = folder.toLocalFile();
    const QString rootPath = root.toLocalFile();
    ScanResult result;
    result.tree.name = folderName(folderPath);
    result.tree.url = folder;

    const QDir dir(folderPath);
    if (!dir.exists())
        return result;
    // Hidden entries are left out by not asking for QDir::Hidden.
    QFileInfoList entries = dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::NoSort);

    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(entries.begin(), entries.end(), [&collator](const QFileInfo &a, const QFileInfo &b) {
        return collator.compare(a.fileName(), b.fileName()) < 0;
    });

    const QString rootPrefix = rootPath + QLatin1Char('/');
    QString relativeFolder = folderPath;
    relativeFolder.remove(rootPath);
    while (relativeFolder.startsWith(QLatin1Char('/')))
        relativeFolder.remove(0, 1);
    while (relativeFolder.endsWith(QLatin1Char('/')))
        relativeFolder.chop(1);

    for (const QFileInfo &entry : std::as_const(entries)) {
        // A link to a folder reports itself, not its target, so it is never walked.
        if (entry.isDir() && !entry.isSymLink()) {
            const QString name = entry.fileName();
            if (name.startsWith(QLatin1Char('.')) || name == QLatin1String("node_modules"))
                continue;
            ScanResult sub = scanFolder(QUrl::fromLocalFile(entry.filePath()), root);
            if (!sub.tree.files.isEmpty() || !sub.tree.subfolders.isEmpty()) {
                result.tree.subfolders.append(sub.tree);
                result.files.append(sub.files);
            }
            continue;
        }
        if (entry.isDir())
            continue;
        const QString ext = entry.suffix().toLower();
        if (!isListedExtension(ext))
            continue;
        VaultFile file;
        file.url = QUrl::fromLocalFile(entry.filePath());
        file.relativePath = entry.filePath().remove(rootPrefix);
        file.name = isTextExtension(ext) ? entry.completeBaseName() : entry.fileName();
        file.folder = relativeFolder;
        file.ext = ext;
        result.tree.files.append(file);
        result.files.append(file);
    }
    return result;
}
