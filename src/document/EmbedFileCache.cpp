#include "document/EmbedFileCache.h"

#include "platform/PathSafety.h"

#include <QFile>
#include <QMutexLocker>

#include <sys/stat.h>

EmbedFileCache &EmbedFileCache::shared()
{
    static EmbedFileCache cache;
    return cache;
}

EmbedFileCache::EmbedFileCache(qint64 capacityBytes)
    : m_capacity(capacityBytes)
{
}

std::optional<QByteArray> EmbedFileCache::read(const QString &path)
{
    struct stat status = {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;

    {
        QMutexLocker lock(&m_mutex);
        auto found = m_entries.find(path);
        if (found != m_entries.end()) {
            if (found->identity == AtomicFileWrite::identityOf(status)) {
                found->lastUse = ++m_clock;
                return found->bytes;
            }
            m_total -= footprint(*found);
            m_entries.erase(found);
        }
    }

    // Checked again on the opened file: a named pipe swapped in after the
    // look above must not hang the render. The identity kept is the opened
    // file's, taken before its bytes are read: a write landing meanwhile
    // leaves the file with another, so it is read again next time.
    const std::optional<QByteArray> onDisk = readRegularFile(path, true, &status);
    if (!onDisk)
        return std::nullopt;
    const QByteArray &bytes = *onDisk;

    QMutexLocker lock(&m_mutex);
    ++m_diskReads;
    if (bytes.size() <= m_capacity) {
        // Another thread may have read the same file meanwhile.
        if (auto existing = m_entries.find(path); existing != m_entries.end()) {
            m_total -= footprint(*existing);
            m_entries.erase(existing);
        }
        evictUntilFits(bytes.size());
        m_entries.insert(path, Entry{.identity = AtomicFileWrite::identityOf(status), .bytes = bytes, .lastUse = ++m_clock});
        m_total += bytes.size();
    }
    return bytes;
}

std::optional<QString> EmbedFileCache::readBase64(const QString &path)
{
    const std::optional<QByteArray> bytes = read(path);
    if (!bytes)
        return std::nullopt;
    {
        QMutexLocker lock(&m_mutex);
        const auto found = m_entries.constFind(path);
        if (found != m_entries.constEnd() && found->bytes.isSharedWith(*bytes) && !found->base64.isNull())
            return found->base64;
    }
    const QString base64 = QString::fromLatin1(bytes->toBase64());
    QMutexLocker lock(&m_mutex);
    auto found = m_entries.find(path);
    // Kept only beside the very bytes it was made from.
    if (found != m_entries.end() && found->bytes.isSharedWith(*bytes) && found->base64.isNull()) {
        const qint64 grows = base64.size() * qint64(sizeof(QChar));
        if (m_total + grows <= m_capacity) {
            found->base64 = base64;
            m_total += grows;
        }
    }
    return base64;
}

qint64 EmbedFileCache::footprint(const Entry &entry)
{
    return entry.bytes.size() + entry.base64.size() * qint64(sizeof(QChar));
}

void EmbedFileCache::evictUntilFits(qint64 incoming)
{
    while (!m_entries.isEmpty() && m_total + incoming > m_capacity) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_total -= footprint(*oldest);
        m_entries.erase(oldest);
    }
}

void EmbedFileCache::clear()
{
    QMutexLocker lock(&m_mutex);
    m_entries.clear();
    m_total = 0;
}

int EmbedFileCache::diskReads() const
{
    QMutexLocker lock(&m_mutex);
    return m_diskReads;
}
