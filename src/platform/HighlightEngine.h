#pragma once

#include "platform/HighlightChunkCache.h"

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <memory>
#include <optional>

// highlight.js loaded into a JavaScript engine. A QJSEngine belongs to the
// thread that made it, so each thread that highlights keeps its own (see
// HighlightPass); one instance is never shared.
//
// Text is highlighted chunk by chunk, each chunk resuming in the grammar
// state where the previous one ended. A state is named by the positions of
// its nested grammar modes in the compiled grammar, e.g. "3.17": the same in
// every engine, so chunks highlighted by one engine can continue in another.
class HighlightEngine
{
public:
    // Evaluates the highlight.js bundle; none when it fails or defines no
    // usable `hljs`.
    static std::unique_ptr<HighlightEngine> start(const QString &script);

    bool knowsLanguage(const QString &language);

    // The scopes of one chunk of text starting in `startState`, and the state
    // it ends in; none for an unknown language or a script error.
    std::optional<HighlightChunkCache::Chunk> highlightChunk(const QString &text, const QString &language,
                                                             const QString &startState);

    // highlight.js's own HTML for `code` in one piece.
    std::optional<QString> highlightHtml(const QString &code, const QString &language);

private:
    HighlightEngine() = default;

    QJSEngine m_engine;
    QJSValue m_knowsLanguage;
    QJSValue m_highlightChunk;
    QJSValue m_highlightWhole;
};
