#include "platform/HighlightPass.h"

#include "platform/HighlightChunkCache.h"
#include "platform/HighlightEngine.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <mutex>

namespace {

constexpr qsizetype kChunkMinimum = 1024;
constexpr qsizetype kChunkMaximum = 4096;

} // namespace

namespace HighlightPass {

HighlightEngine *engineForThisThread(const HighlightScript &script)
{
    thread_local std::unique_ptr<HighlightEngine> engine;
    thread_local std::optional<size_t> engineScript; // fingerprint of what `engine` runs or failed to run
    if (engineScript == script.fingerprint)
        return engine.get();
    engine = HighlightEngine::start(script.source);
    engineScript = script.fingerprint;
    return engine.get();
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
        // Let queued jobs finish while the application object still exists.
        qAddPostRoutine([] {
            backgroundThread().clear();
            backgroundThread().waitForDone();
        });
    });
    return pool;
}

qsizetype chunkEnd(QStringView text, qsizetype start, qsizetype minimum, qsizetype maximum)
{
    if (text.size() - start <= minimum)
        return text.size();
    const qsizetype blank = text.indexOf(u"\n\n", start + minimum);
    if (blank >= 0 && blank - start < maximum)
        return blank + 1;
    if (start + maximum >= text.size())
        return text.size();
    const qsizetype lineEnd = text.indexOf(u'\n', start + maximum);
    return lineEnd < 0 ? text.size() : lineEnd + 1;
}

std::optional<HighlightScopes> highlight(const HighlightScript &script, const QString &code, const QString &language)
{
    // The engine starts only when the cache cannot serve: a thread whose
    // texts are all known never pays for one.
    HighlightEngine *engine = nullptr;
    auto ensureEngine = [&] {
        if (!engine)
            engine = engineForThisThread(script);
        return engine;
    };

    QStringList texts;
    for (qsizetype start = 0; start < code.size();) {
        const qsizetype end = chunkEnd(code, start, kChunkMinimum, kChunkMaximum);
        texts.append(code.mid(start, end - start));
        start = end;
    }
    if (texts.isEmpty()) {
        if (!ensureEngine() || !engine->knowsLanguage(language))
            return std::nullopt;
        return HighlightScopes();
    }
    HighlightChunkCache &cache = HighlightChunkCache::shared();
    HighlightScopesBuilder builder;
    builder.reserve(code.size());
    QString state;
    for (int i = 0; i < texts.size(); ++i) {
        const HighlightChunkCache::Key key{script.fingerprint, language, state, texts[i]};
        auto chunk = cache.find(key);
        if (!chunk) {
            if (!ensureEngine())
                return std::nullopt;
            chunk = engine->highlightChunk(texts[i], language, state);
            if (!chunk)
                return std::nullopt;
            cache.insert(key, *chunk);
        }
        builder.append(chunk->scopes);
        state = chunk->endState;
    }
    return builder.take();
}

} // namespace HighlightPass
