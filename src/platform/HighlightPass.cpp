#include "platform/HighlightPass.h"

#include "platform/HighlightChunkCache.h"
#include "platform/HighlightEngine.h"

#include <QFuture>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <mutex>

namespace {

constexpr qsizetype kChunkMinimum = 1024;
constexpr qsizetype kChunkMaximum = 4096;
// Below this many uncached characters a text is not worth splitting up.
constexpr qsizetype kSplitMinimum = 24 * 1024;

QThreadPool &helperThreads()
{
    static QThreadPool pool;
    static std::once_flag once;
    std::call_once(once, [] {
        // Every helper keeps an engine of its own (several megabytes each).
        pool.setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 0, 3));
        pool.setExpiryTimeout(-1);
        pool.setObjectName(QStringLiteral("HighlightHelpers"));
    });
    return pool;
}

// Highlights `texts` into the cache, starting from the grammar's start.
void prefill(const HighlightScript &script, const QString &language, const QStringList &texts)
{
    HighlightEngine *engine = HighlightPass::engineForThisThread(script.source);
    if (!engine)
        return;
    HighlightChunkCache &cache = HighlightChunkCache::shared();
    QString state;
    for (const QString &text : texts) {
        const HighlightChunkCache::Key key{script.fingerprint, language, state, text};
        if (const auto cached = cache.find(key)) {
            state = cached->endState;
            continue;
        }
        const auto chunk = engine->highlightChunk(text, language, state);
        if (!chunk)
            return;
        cache.insert(key, *chunk);
        state = chunk->endState;
    }
}

// Starts helpers on the later parts of a long text the cache does not know;
// gives, per chunk index, the helper job to wait for before that chunk.
QHash<int, QFuture<void>> startHelpers(const HighlightScript &script, const QString &language, const QStringList &texts)
{
    QThreadPool &helpers = helperThreads();
    if (helpers.maxThreadCount() < 1)
        return {};
    HighlightChunkCache &cache = HighlightChunkCache::shared();
    qsizetype unknown = 0, total = 0;
    for (const QString &text : texts) {
        total += text.size();
        if (!cache.contains({script.fingerprint, language, QString(), text}))
            unknown += text.size();
    }
    if (unknown < kSplitMinimum)
        return {};
    // This thread takes the first part; each helper one of the others.
    const int parts = helpers.maxThreadCount() + 1;
    const qsizetype partSize = total / parts + 1;
    QVector<int> starts; // first chunk of each helper's part
    qsizetype reached = 0;
    for (int i = 0; i < texts.size() && starts.size() < parts - 1; ++i) {
        if (reached >= partSize * (starts.size() + 1))
            starts.append(i);
        reached += texts[i].size();
    }
    starts.append(int(texts.size()));
    QHash<int, QFuture<void>> jobs;
    for (int k = 0; k + 1 < starts.size(); ++k) {
        jobs.insert(starts[k], QtConcurrent::run(&helpers, prefill, script, language,
                                                 texts.mid(starts[k], starts[k + 1] - starts[k])));
    }
    return jobs;
}

} // namespace

namespace HighlightPass {

HighlightEngine *engineForThisThread(const QString &script)
{
    thread_local std::unique_ptr<HighlightEngine> engine;
    thread_local QString failedScript;
    if (engine && engine->script() == script)
        return engine.get();
    if (!failedScript.isNull() && failedScript == script)
        return nullptr;
    engine = HighlightEngine::start(script);
    if (!engine)
        failedScript = script;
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
            engine = engineForThisThread(script.source);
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
    QHash<int, QFuture<void>> helpers;
    if (code.size() >= kSplitMinimum && ensureEngine() && engine->knowsLanguage(language))
        helpers = startHelpers(script, language, texts);

    HighlightChunkCache &cache = HighlightChunkCache::shared();
    HighlightScopesBuilder builder;
    builder.reserve(code.size());
    QString state;
    for (int i = 0; i < texts.size(); ++i) {
        if (auto job = helpers.find(i); job != helpers.end())
            job->waitForFinished();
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
