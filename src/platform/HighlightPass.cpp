#include "platform/HighlightPass.h"

#include "platform/HighlightChunkCache.h"
#include "platform/HighlightEngine.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <mutex>

namespace {

constexpr qsizetype kChunkMinimum = 128;
constexpr qsizetype kChunkMaximum = 4096;

} // namespace

namespace HighlightPass {

namespace {

thread_local std::unique_ptr<HighlightEngine> threadEngine;
thread_local std::optional<size_t> threadEngineScript; // fingerprint of what `threadEngine` runs or failed to run

// On quit, while the application object still exists: the passes on other
// threads (which hand their code to the background thread) finish and Qt's
// shared pool lets its threads go, each taking its engine with it; then the
// background thread's engine goes on its own thread. Left to the end of the
// program, a thread and its engine would outlive the application, the chunk
// cache and Qt's own state (the JavaScript engine then crashes on the way out).
void releaseEnginesOnQuit()
{
    static std::once_flag once;
    std::call_once(once, [] {
        qAddPostRoutine([] {
            QThreadPool::globalInstance()->waitForDone();
            QThreadPool &thread = backgroundThread();
            thread.clear();
            thread.start([] {
                threadEngine.reset();
                threadEngineScript.reset();
            });
            thread.waitForDone();
            threadEngine.reset(); // the main thread's own, when it highlighted
            threadEngineScript.reset();
        });
    });
}

} // namespace

HighlightEngine *engineForThisThread(const HighlightScript &script)
{
    if (threadEngineScript == script.fingerprint)
        return threadEngine.get();
    // Whatever thread this is (the background thread, one of Qt's shared
    // pool, the main thread), its engine must be gone before the program ends.
    releaseEnginesOnQuit();
    threadEngine = HighlightEngine::start(script.source);
    threadEngineScript = script.fingerprint;
    return threadEngine.get();
}

QThreadPool &backgroundThread()
{
    // It never expires, so its engine lives as long as the program.
    static QThreadPool pool;
    static std::once_flag once;
    std::call_once(once, [] {
        pool.setMaxThreadCount(1);
        pool.setExpiryTimeout(-1);
        pool.setObjectName(QStringLiteral("CodeHighlighter"));
        releaseEnginesOnQuit();
    });
    return pool;
}

bool cutMarked(QStringView text, qsizetype blank)
{
    // FNV-1a over the text before: the same in every run of the program, and
    // mostly different where a document repeats itself (a counter, a name, a
    // link differs).
    quint32 hash = 2166136261u;
    for (qsizetype i = std::max<qsizetype>(0, blank - (chunkLookbehind - 2)); i < blank; ++i)
        hash = (hash ^ text[i].unicode()) * 16777619u;
    return (hash >> 13) % 4 == 0;
}

qsizetype chunkEnd(QStringView text, qsizetype start, qsizetype minimum, qsizetype maximum)
{
    if (text.size() - start <= minimum)
        return text.size();
    for (qsizetype blank = text.indexOf(u"\n\n", start + minimum); blank >= 0 && blank - start < maximum;
         blank = text.indexOf(u"\n\n", blank + 1)) {
        if (cutMarked(text, blank))
            return blank + 1;
    }
    if (start + maximum >= text.size())
        return text.size();
    const qsizetype lineEnd = text.indexOf(u'\n', start + maximum);
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

qsizetype nextChunkEnd(QStringView text, qsizetype start)
{
    return chunkEnd(text, start, kChunkMinimum, kChunkMaximum);
}

namespace {

// The engine starts only when the cache cannot serve: a thread whose texts
// are all known never pays for one.
std::optional<HighlightChunkCache::Chunk> highlightChunkWith(HighlightEngine *&engine, const HighlightScript &script,
                                                             const QString &text, const QString &language,
                                                             const QString &startState)
{
    HighlightChunkCache &cache = HighlightChunkCache::shared();
    const HighlightChunkCache::Key key{script.fingerprint, language, startState, text};
    auto chunk = cache.find(key);
    if (chunk)
        return chunk;
    if (!engine)
        engine = engineForThisThread(script);
    if (!engine)
        return std::nullopt;
    chunk = engine->highlightChunk(text, language, startState);
    if (chunk)
        cache.insert(key, *chunk);
    return chunk;
}

} // namespace

std::optional<HighlightChunkCache::Chunk> highlightChunk(const HighlightScript &script, const QString &text,
                                                         const QString &language, const QString &startState)
{
    HighlightEngine *engine = nullptr;
    return highlightChunkWith(engine, script, text, language, startState);
}

std::optional<HighlightScopes> highlight(const HighlightScript &script, const QString &code, const QString &language)
{
    HighlightEngine *engine = nullptr;
    QStringList texts;
    for (qsizetype start = 0; start < code.size();) {
        const qsizetype end = nextChunkEnd(code, start);
        texts.append(code.mid(start, end - start));
        start = end;
    }
    if (texts.isEmpty()) {
        engine = engineForThisThread(script);
        if (!engine || !engine->knowsLanguage(language))
            return std::nullopt;
        return HighlightScopes();
    }
    HighlightScopesBuilder builder;
    builder.reserve(code.size());
    QString state;
    for (const QString &text : std::as_const(texts)) {
        const auto chunk = highlightChunkWith(engine, script, text, language, state);
        if (!chunk)
            return std::nullopt;
        builder.append(chunk->scopes);
        state = chunk->endState;
    }
    HighlightScopes scopes = builder.take();
    // The chunks add up to the code: its characters are held once, by
    // whoever holds both.
    if (scopes.text == code)
        scopes.text = code;
    return scopes;
}

} // namespace HighlightPass
