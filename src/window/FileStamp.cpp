#include "window/FileStamp.h"

#include "platform/PathSafety.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace {

QDateTime modifiedOf(const struct stat &info)
{
    const qint64 ms = qint64(info.st_mtim.tv_sec) * 1000 + info.st_mtim.tv_nsec / 1'000'000;
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

QString linkTargetOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return {};
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

} // namespace

FileStamp FileStamp::of(const QString &path)
{
    FileStamp stamp;
    stamp.linkTarget = linkTargetOf(path);
    // Opened without blocking and checked once open: a named pipe or a device
    // put in the file's place would otherwise hang the window for good. Such
    // a file counts as the document's file deleted or replaced.
    struct stat info = {};
    const std::optional<QByteArray> bytes = readRegularFile(path, true, &info);
    if (!bytes) {
        // A regular file this user may not read is still there, known by its
        // time and size (stat only, no open).
        const QFileInfo file(path);
        if (file.isFile()) {
            stamp.exists = true;
            stamp.modified = file.lastModified();
            stamp.size = file.size();
        }
        return stamp;
    }
    stamp.exists = true;
    stamp.modified = modifiedOf(info);
    stamp.size = bytes->size();
    stamp.hash = hashOf(*bytes);
    // Read before the bytes: a write that lands while they are read leaves
    // the file with another identity than this.
    stamp.identity = AtomicFileWrite::identityOf(info);
    return stamp;
}

FileStamp FileStamp::ofWritten(const QString &path, const QByteArray &hash)
{
    FileStamp stamp;
    stamp.linkTarget = linkTargetOf(path);
    struct stat info = {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return stamp;
    stamp.exists = true;
    stamp.modified = modifiedOf(info);
    stamp.size = info.st_size;
    stamp.hash = hash;
    stamp.identity = AtomicFileWrite::identityOf(info);
    return stamp;
}

bool FileStamp::untouchedAt(const QString &path) const
{
    return exists && identity && AtomicFileWrite::identityOf(path) == identity && linkTargetOf(path) == linkTarget;
}

bool FileStamp::holdsSameAs(const FileStamp &other) const
{
    if (exists != other.exists || linkTarget != other.linkTarget || size != other.size || hash != other.hash)
        return false;
    return !exists || !hash.isEmpty() || modified == other.modified;
}

QByteArray FileStamp::hashOf(QByteArrayView bytes)
{
    // Two halves under different seeds, each a whole hash of the bytes.
    const std::array<quint64, 2> halves{quint64(qHashBits(bytes.data(), size_t(bytes.size()), 0x9e3779b97f4a7c15ULL)),
                                        quint64(qHashBits(bytes.data(), size_t(bytes.size()), 0xc2b2ae3d27d4eb4fULL))};
    return QByteArray(reinterpret_cast<const char *>(halves.data()), sizeof(halves));
}
