#include "platform/HighlightEngine.h"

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
// ordinary one. Unknown languages give null instead of throwing.
constexpr auto kHighlight = R"((function () {
    Object.setPrototypeOf(hljs, Object.prototype);
    return function (code, language) {
        if (!hljs.getLanguage(language))
            return null;
        return hljs.highlight(code, { language: language, ignoreIllegals: true }).value;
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
    engine->m_highlight = js.evaluate(QString::fromLatin1(kHighlight));
    if (!engine->m_highlight.isCallable())
        return nullptr;
    return engine;
}

std::optional<QString> HighlightEngine::highlightHtml(const QString &code, const QString &language)
{
    const QJSValue result = m_highlight.call({QJSValue(code), QJSValue(language)});
    if (result.isError() || !result.isString())
        return std::nullopt;
    return result.toString();
}
