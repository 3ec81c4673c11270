/*
 * Keeps highlighted chunks in two hash tables under one mutex: a hit in the older table moves to
 * the recent one, and when the recent one is full it replaces the older, dropping what was left
 * there.
 */
#include "platform/HighlightChunkCache.h"

std::optional<HighlightChunkCache::Chunk> HighlightChunkCache::find(const Key &key)
{
    QMutexLocker lock(&m_mutex);
    if (auto recent = m_recent.constFind(key); recent != m_recent.cend())
        return recent.value();
    auto older = m_older.find(key);
    if (older == m_older.end())
        return std::nullopt;
    // Copy and erase before inserting: insertLocked may replace the whole of m_older, this entry
    // included.
    const Chunk chunk = older.value();
    m_older.erase(older);
    insertLocked(key, chunk);
    return chunk;
}

bool HighlightChunkCache::contains(const Key &key)
{
    QMutexLocker lock(&m_mutex);
    return m_recent.contains(key) || m_older.contains(key);
}

void HighlightChunkCache::insert(const Key &key, const Chunk &chunk)
{
    if (!isShared(key.startState) || !isShared(chunk.endState))
        return;
    QMutexLocker lock(&m_mutex);
    // Inserting a key again would count its text's length twice.
    if (!m_recent.contains(key))
        insertLocked(key, chunk);
}

void HighlightChunkCache::insertLocked(const Key &key, const Chunk &chunk)
{
    if (m_recentSize + key.text.size() > m_generationSize) {
        m_older = std::move(m_recent);
        m_recent.clear();
        m_recentSize = 0;
    }
    m_recentSize += key.text.size();
    m_recent.insert(key, chunk);
}

HighlightChunkCache &HighlightChunkCache::shared()
{
    static HighlightChunkCache cache(2 * 1024 * 1024);
    return cache;
}
