#include "platform/HighlightEngine.h"

#include "platform/HighlightMarkup.h"

#include <QLoggingCategory>

#include <mutex>

namespace {

// What highlight.js 10.7 needs of its host that Qt's engine lacks or does
// differently:
// - a `console`, where it reports deprecations and grammar problems (of no
//   use to the user);
// - the engine takes `__proto__: null` in an object literal as an ordinary
//   property, so the bundle's freezing loop meets a null "mode"; asking for
//   the property names of null must give none instead of throwing.
constexpr auto kPrelude = R"(
var console = { log: function () {}, info: function () {}, warn: function () {},
                error: function () {}, debug: function () {} };
(function () {
    var names = Object.getOwnPropertyNames;
    Object.getOwnPropertyNames = function (o) { return o === null || o === undefined ? [] : names(o); };
})();
)";

// The same quirk copies that null into hljs's prototype; give it back the
// ordinary one. Grammar states that a chunk ends in are handed to C++ as
// numbers (0: the language's start) and back as the next chunk's start; only
// the older call form of highlight() takes such a continuation.
constexpr auto kFunctions = R"((function () {
    Object.setPrototypeOf(hljs, Object.prototype);
    var states = [undefined];
    var numbers = new Map();
    function numberOf(state) {
        if (!state)
            return 0;
        var number = numbers.get(state);
        if (number === undefined) {
            number = states.length;
            states.push(state);
            numbers.set(state, number);
        }
        return number;
    }
    return {
        knows: function (language) { return !!hljs.getLanguage(language); },
        chunk: function (code, language, state) {
            var result = hljs.highlight(language, code, true, states[state]);
            return [result.value, numberOf(result.top)];
        },
        whole: function (code, language) {
            return hljs.highlight(code, { language: language, ignoreIllegals: true }).value;
        }
    };
})())";

constexpr qsizetype kChunkMinimum = 1024;
constexpr qsizetype kChunkMaximum = 4096;
// Characters of chunk text kept per generation of the cache.
constexpr qsizetype kCacheGeneration = 2 * 1024 * 1024;

// The engine's compiler lints the minified bundle ("used before its
// declaration") on every start; those lines say nothing about our program.
QLoggingCategory::CategoryFilter previousFilter = nullptr;
void withoutCompilerLint(QLoggingCategory *category)
{
    if (qstrcmp(category->categoryName(), "qt.qml.compiler") == 0)
        category->setEnabled(QtWarningMsg, false);
    else if (previousFilter)
        previousFilter(category);
}

} // namespace

std::unique_ptr<HighlightEngine> HighlightEngine::start(const QString &script)
{
    if (script.isEmpty())
        return nullptr;
    static std::once_flag quietCompiler;
    std::call_once(quietCompiler, [] { previousFilter = QLoggingCategory::installFilter(withoutCompilerLint); });

    std::unique_ptr<HighlightEngine> engine(new HighlightEngine);
    engine->m_script = script;
    QJSEngine &js = engine->m_engine;
    if (js.evaluate(QString::fromLatin1(kPrelude)).isError())
        return nullptr;
    const QJSValue loaded = js.evaluate(script, QStringLiteral("highlight.min.js"));
    if (loaded.isError() || !js.globalObject().property(QStringLiteral("hljs")).isObject())
        return nullptr;
    const QJSValue functions = js.evaluate(QString::fromLatin1(kFunctions));
    engine->m_knowsLanguage = functions.property(QStringLiteral("knows"));
    engine->m_highlightChunk = functions.property(QStringLiteral("chunk"));
    engine->m_highlightWhole = functions.property(QStringLiteral("whole"));
    if (!engine->m_knowsLanguage.isCallable() || !engine->m_highlightChunk.isCallable()
        || !engine->m_highlightWhole.isCallable())
        return nullptr;
    return engine;
}

qsizetype HighlightEngine::chunkEnd(QStringView text, qsizetype start, qsizetype minimum, qsizetype maximum)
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

const HighlightEngine::Chunk *HighlightEngine::chunk(const QString &text, const QString &language, int startState)
{
    const ChunkKey key{language, startState, text};
    if (auto recent = m_recent.constFind(key); recent != m_recent.cend())
        return &recent.value();
    std::optional<Chunk> found;
    if (auto older = m_older.find(key); older != m_older.end()) {
        found = std::move(older.value());
        m_older.erase(older);
    }
    if (!found) {
        const QJSValue result = m_highlightChunk.call({QJSValue(text), QJSValue(language), QJSValue(startState)});
        if (result.isError() || !result.isArray())
            return nullptr;
        auto scopes = readHighlightMarkup(result.property(0).toString());
        if (!scopes || scopes->text != text)
            return nullptr;
        found = Chunk{std::move(*scopes), result.property(1).toInt()};
    }
    if (m_recentSize + text.size() > kCacheGeneration) {
        m_older = std::move(m_recent);
        m_recent.clear();
        m_recentSize = 0;
    }
    m_recentSize += text.size();
    return &m_recent.insert(key, std::move(*found)).value();
}

std::optional<HighlightScopes> HighlightEngine::highlight(const QString &code, const QString &language)
{
    const QJSValue knows = m_knowsLanguage.call({QJSValue(language)});
    if (!knows.isBool() || !knows.toBool())
        return std::nullopt;
    HighlightScopesBuilder builder;
    builder.reserve(code.size());
    int state = 0;
    for (qsizetype start = 0; start < code.size();) {
        const qsizetype end = chunkEnd(code, start, kChunkMinimum, kChunkMaximum);
        const Chunk *piece = chunk(code.mid(start, end - start), language, state);
        if (!piece)
            return std::nullopt;
        builder.append(piece->scopes);
        state = piece->endState;
        start = end;
    }
    return builder.take();
}

std::optional<QString> HighlightEngine::highlightHtml(const QString &code, const QString &language)
{
    const QJSValue knows = m_knowsLanguage.call({QJSValue(language)});
    if (!knows.isBool() || !knows.toBool())
        return std::nullopt;
    const QJSValue result = m_highlightWhole.call({QJSValue(code), QJSValue(language)});
    if (result.isError() || !result.isString())
        return std::nullopt;
    return result.toString();
}
