#pragma once

#include "platform/HighlightScopes.h"

#include <QHash>
#include <QMutex>
#include <QString>

#include <optional>

// Highlighted chunks, shared by the engines of all threads. A chunk's colours
// depend on its text, its language and the grammar state it starts in; every
// engine names grammar states alike (HighlightEngine), so a chunk that one
// thread highlighted serves every other. Names starting with "#" are states
// only their own engine knows; chunks that start or end in one are not kept.
class HighlightChunkCache
{
public:
    struct Key
    {
        size_t script = 0; // fingerprint of the highlight.js bundle
        QString language;
        QString startState; // empty: the language's start
        QString text;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.script, key.language, key.startState, key.text);
        }
    };
    struct Chunk
    {
        HighlightScopes scopes;
        QString endState;
    };

    explicit HighlightChunkCache(qsizetype generationSize) : m_generationSize(generationSize) {}

    std::optional<Chunk> find(const Key &key);
    void insert(const Key &key, const Chunk &chunk);
    bool contains(const Key &key);

    static bool isShared(const QString &state) { return !state.startsWith(QLatin1Char('#')); }

    // The cache of the whole program.
    static HighlightChunkCache &shared();

private:
    void insertLocked(const Key &key, const Chunk &chunk);

    const qsizetype m_generationSize; // characters of chunk text per generation
    QMutex m_mutex;
    // Two generations: chunks used since the last turnover, and before it;
    // whatever is not used for a whole generation is dropped.
    QHash<Key, Chunk> m_recent;
    QHash<Key, Chunk> m_older;
    qsizetype m_recentSize = 0;
};
