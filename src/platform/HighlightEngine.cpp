#include "platform/HighlightEngine.h"

#include "platform/HighlightMarkup.h"

#include <QCoreApplication>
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
// ordinary one.
//
// Grammar states: highlight.js's `top` is a chain of objects, each made from
// a compiled mode, up to the language itself. Compiled modes are numbered in
// breadth-first order over `contains` and `starts` (the same in every
// engine), and a state is written as its chain's numbers, outermost first,
// joined by "."; "" is the language's start. A mode outside that numbering
// (none is known) gets a "#" name that only this engine understands. Only
// the older call form of highlight() takes a state to continue from.
constexpr auto kFunctions = R"((function () {
    Object.setPrototypeOf(hljs, Object.prototype);
    var grammars = new Map();
    var localStates = [];
    function grammarOf(language) {
        var root = hljs.getLanguage(language);
        var grammar = grammars.get(root);
        if (grammar)
            return grammar;
        if (!root.isCompiled)
            hljs.highlight(language, "", true);
        grammar = { root: root, numbers: new Map([[root, 0]]), modes: [root] };
        for (var i = 0; i < grammar.modes.length; i++) {
            var mode = grammar.modes[i];
            var next = (mode.contains || []).concat(mode.starts ? [mode.starts] : []);
            for (var j = 0; j < next.length; j++) {
                var child = next[j];
                if (child && typeof child === "object" && !grammar.numbers.has(child)) {
                    grammar.numbers.set(child, grammar.modes.length);
                    grammar.modes.push(child);
                }
            }
        }
        grammars.set(root, grammar);
        return grammar;
    }
    function nameOf(grammar, top) {
        var path = [];
        for (var at = top; at && at !== grammar.root; at = at.parent) {
            var number = grammar.numbers.get(Object.getPrototypeOf(at));
            if (number === undefined) {
                localStates.push(top);
                return "#" + (localStates.length - 1);
            }
            path.push(number);
        }
        return path.reverse().join(".");
    }
    function stateOf(grammar, name) {
        if (name === "")
            return undefined;
        if (name.charAt(0) === "#")
            return localStates[Number(name.substring(1))];
        var numbers = name.split(".");
        var top = grammar.root;
        for (var i = 0; i < numbers.length; i++)
            top = Object.create(grammar.modes[Number(numbers[i])], { parent: { value: top } });
        return top;
    }
    return {
        knows: function (language) { return !!hljs.getLanguage(language); },
        chunk: function (code, language, state) {
            if (!hljs.getLanguage(language))
                return null;
            var grammar = grammarOf(language);
            var result = hljs.highlight(language, code, true, stateOf(grammar, state));
            return [result.value, nameOf(grammar, result.top)];
        },
        whole: function (code, language) {
            if (!hljs.getLanguage(language))
                return null;
            return hljs.highlight(code, { language: language, ignoreIllegals: true }).value;
        }
    };
})())";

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
    // A job still running while the program shuts down must not start an
    // engine: QJSEngine aborts the process when the application object is gone.
    if (script.isEmpty() || !QCoreApplication::instance())
        return nullptr;
    static std::once_flag quietCompiler;
    std::call_once(quietCompiler, [] { previousFilter = QLoggingCategory::installFilter(withoutCompilerLint); });

    std::unique_ptr<HighlightEngine> engine(new HighlightEngine);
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

bool HighlightEngine::knowsLanguage(const QString &language)
{
    const QJSValue knows = m_knowsLanguage.call({QJSValue(language)});
    return knows.isBool() && knows.toBool();
}

std::optional<HighlightChunkCache::Chunk> HighlightEngine::highlightChunk(const QString &text, const QString &language,
                                                                          const QString &startState)
{
    const QJSValue result = m_highlightChunk.call({QJSValue(text), QJSValue(language), QJSValue(startState)});
    if (result.isError() || !result.isArray())
        return std::nullopt;
    auto scopes = readHighlightMarkup(result.property(0).toString());
    if (!scopes || scopes->text != text)
        return std::nullopt;
    // The same characters: the chunk shares the caller's copy (the cache keys
    // it by that text) rather than keep one of its own.
    scopes->text = text;
    return HighlightChunkCache::Chunk{std::move(*scopes), result.property(1).toString()};
}

std::optional<QString> HighlightEngine::highlightHtml(const QString &code, const QString &language)
{
    const QJSValue result = m_highlightWhole.call({QJSValue(code), QJSValue(language)});
    if (result.isError() || !result.isString())
        return std::nullopt;
    return result.toString();
}
