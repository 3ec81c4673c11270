#include "preview/WrittenImages.h"

#include "platform/PathSafety.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <sys/stat.h>

namespace {

struct Seen
{
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    QByteArray digest;
};

// The file as it is now; none when it is gone or no longer a plain file
// (a symbolic link put in its place is never followed).
std::optional<Seen> look(const QString &path)
{
    struct stat info {};
    const std::optional<QByteArray> bytes = readRegularFile(path, false, &info);
    if (!bytes)
        return std::nullopt;
    return Seen{qint64(info.st_size), qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
                QCryptographicHash::hash(*bytes, QCryptographicHash::Sha256)};
}

} // namespace

void WrittenImages::add(const QString &path, bool createdFolder)
{
    const std::optional<Seen> seen = look(path);
    if (!seen)
        return;
    m_files.append({path, seen->size, seen->modifiedNanoseconds, seen->digest});
    const QString folder = QFileInfo(path).absolutePath();
    if (createdFolder && !m_createdFolders.contains(folder))
        m_createdFolders.append(folder);
}

bool WrittenImages::isNamedIn(const QString &text, const QString &fileName)
{
    return text.contains(fileName)
           || text.contains(QString::fromLatin1(QUrl::toPercentEncoding(fileName)), Qt::CaseInsensitive);
}

bool WrittenImages::stillAsWritten(const Written &file)
{
    const std::optional<Seen> seen = look(file.path);
    return seen && seen->size == file.size && seen->modifiedNanoseconds == file.modifiedNanoseconds
           && seen->digest == file.digest;
}

QStringList WrittenImages::removeUnnamed(const QString &savedText)
{
    QStringList removed;
    for (const Written &file : std::as_const(m_files)) {
        if (isNamedIn(savedText, QFileInfo(file.path).fileName()) || !stillAsWritten(file))
            continue;
        if (QFile::remove(file.path))
            removed.append(file.path);
    }
    // rmdir(2) removes a folder only when it is empty: one that holds
    // anything, the user's own files included, stays.
    for (const QString &folder : std::as_const(m_createdFolders)) {
        if (QDir().rmdir(folder))
            removed.append(folder);
    }
    m_files.clear();
    m_createdFolders.clear();
    return removed;
}
