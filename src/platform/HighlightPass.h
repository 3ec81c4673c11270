#pragma once

#include "platform/HighlightChunkCache.h"
#include "platform/HighlightScopes.h"

#include <QHash>
#include <QString>
#include <QStringView>

#include <optional>

class HighlightEngine;
class QThreadPool;

// The highlight.js bundle, with a fingerprint that keeps chunks of
// different bundles apart in the cache.
struct HighlightScript
{
    QString source;
    size_t fingerprint = 0;

    explicit HighlightScript(QString text = {}) : source(std::move(text)), fingerprint(qHash(source)) {}
};

// One highlight of a whole text, in chunks of whole lines (HighlightEngine).
// Two reasons for chunks: Qt's engine slows down quadratically on one long
// string (every regular-expression match counts the whole string again
// towards its next garbage collection), and chunks recur: a chunk met again
// in the same grammar state comes from the shared HighlightChunkCache, so
// highlighting an edited document again costs about one chunk, whichever
// thread highlighted it before.
//
// (Splitting a new text among threads does not pay: each part would have to
// guess the grammar state it starts in, and in Markdown an unclosed "_" or
// "*" keeps highlight.js in emphasis across paragraphs, so guesses fail.)
namespace HighlightPass {

// The scopes of `code` in `language`; none when the engine cannot start, the
// language is unknown or a chunk fails.
std::optional<HighlightScopes> highlight(const HighlightScript &script, const QString &code, const QString &language);

// One chunk of a longer text in `language`, resumed in `startState` (empty:
// the language's start), from the shared cache when it is there; with the
// state it ends in. A text highlighted chunk by chunk from the start, cut
// where nextChunkEnd() cuts, gets exactly what highlight() gives it whole.
std::optional<HighlightChunkCache::Chunk> highlightChunk(const HighlightScript &script, const QString &text,
                                                         const QString &language, const QString &startState);

// Where highlight() ends the chunk that starts at `start`.
qsizetype nextChunkEnd(QStringView text, qsizetype start);

// The calling thread's engine for `script`, started on first use and kept
// for the thread's life; null when it cannot start (not retried).
HighlightEngine *engineForThisThread(const HighlightScript &script);

// The one long-lived thread for highlighting in the background.
QThreadPool &backgroundThread();

// Where the chunk that starts at `start` ends: after the first marked blank
// line (cutMarked()) at least `minimum` characters on, else after the first
// line end at least `maximum` characters on, else at the end of the text.
// Whether a blank line is marked depends on the text just before it only, so after
// an edit the chunks from the edit on end again where they ended before (a
// chunk's end hangs on its start only through the minimum, kept small), and
// those after come from the cache.
qsizetype chunkEnd(QStringView text, qsizetype start, qsizetype minimum, qsizetype maximum);

// Whether a chunk may end at the blank line "\n\n" at `blank`: about one in
// four, by the text just before it.
bool cutMarked(QStringView text, qsizetype blank);

// How far after and before a chunk's end chunkEnd() reads to place it.
constexpr qsizetype chunkLookahead = 2;
constexpr qsizetype chunkLookbehind = 66;

} // namespace HighlightPass
