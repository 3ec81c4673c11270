#include "document/EmbedFileCache.h"

#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>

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
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    const QDateTime modified = info.lastModified();
    const qint64 size = info.size();

    {
        QMutexLocker lock(&m_mutex);
        auto found = m_entries.find(path);
        if (found != m_entries.end()) {
            if (found->modified == modified && found->size == size) {
                found->lastUse = ++m_clock;
                return found->bytes;
            }
            m_total -= found->bytes.size();
            m_entries.erase(found);
        }
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return std::nullopt;

    QMutexLocker lock(&m_mutex);
    ++m_diskReads;
    if (bytes.size() <= m_capacity) {
        // Another thread may have read the same file meanwhile.
        if (auto existing = m_entries.find(path); existing != m_entries.end()) {
            m_total -= existing->bytes.size();
            m_entries.erase(existing);
        }
        evictUntilFits(bytes.size());
        m_entries.insert(path, Entry{modified, size, bytes, ++m_clock});
        m_total += bytes.size();
    }
    return bytes;
}

void EmbedFileCache::evictUntilFits(qint64 incoming)
{
    while (!m_entries.isEmpty() && m_total + incoming > m_capacity) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->lastUse < oldest->lastUse)
                oldest = it;
        }
        m_total -= oldest->bytes.size();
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
