#pragma once

#include "platform/HighlightScopes.h"

#include <QHash>
#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <memory>
#include <optional>

// highlight.js loaded into a JavaScript engine. A QJSEngine belongs to the
// thread that made it, so each thread that highlights keeps its own
// (CodeHighlighter arranges that); one instance is never shared.
//
// Long texts are highlighted in chunks of whole lines, each resuming in the
// grammar state where the previous one ended, so the result is the same as
// for the text in one piece (a token may merely be split in two at a chunk
// boundary). Two reasons: Qt's engine slows down quadratically on one long
// string (every regular-expression match re-counts the whole string towards
// its garbage-collection trigger), and chunks recur: a chunk met again in the
// same state is taken from a cache instead of highlighted, so re-highlighting
// an edited document costs about one chunk.
class HighlightEngine
{
public:
    // Evaluates the highlight.js bundle; none when it fails or defines no
    // usable `hljs`.
    static std::unique_ptr<HighlightEngine> start(const QString &script);

    // The token scopes of `code` in `language` (illegal input tolerated), or
    // none for a language highlight.js does not know or a script error.
    std::optional<HighlightScopes> highlight(const QString &code, const QString &language);

    // highlight.js's own HTML for `code` in one piece, without chunks or cache.
    std::optional<QString> highlightHtml(const QString &code, const QString &language);

    const QString &script() const { return m_script; }

    // Where the chunk that starts at `start` ends: after the first blank line
    // at least `minimum` characters on, else after the first line end at least
    // `maximum` characters on, else at the end of the text. The cut depends
    // on the text near it only, so an edit moves no boundary beyond its chunk.
    static qsizetype chunkEnd(QStringView text, qsizetype start, qsizetype minimum, qsizetype maximum);

private:
    struct ChunkKey
    {
        QString language;
        int startState = 0;
        QString text;
        friend bool operator==(const ChunkKey &, const ChunkKey &) = default;
        friend size_t qHash(const ChunkKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.language, key.startState, key.text);
        }
    };
    struct Chunk
    {
        HighlightScopes scopes;
        int endState = 0;
    };

    HighlightEngine() = default;
    const Chunk *chunk(const QString &text, const QString &language, int startState);

    QJSEngine m_engine;
    QJSValue m_knowsLanguage;
    QJSValue m_highlightChunk;
    QJSValue m_highlightWhole;
    QString m_script;
    // Two generations: chunks used since the last turnover, and before it.
    QHash<ChunkKey, Chunk> m_recent;
    QHash<ChunkKey, Chunk> m_older;
    qsizetype m_recentSize = 0;
};
