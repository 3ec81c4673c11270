#pragma once

#include <QJSEngine>
#include <QJSValue>
#include <QString>

#include <memory>
#include <optional>

// highlight.js loaded into a JavaScript engine. A QJSEngine belongs to the
// thread that made it, so each thread that highlights keeps its own
// (CodeHighlighter arranges that); one instance is never shared.
class HighlightEngine
{
public:
    // Evaluates the highlight.js bundle; none when it fails or defines no
    // usable `hljs`.
    static std::unique_ptr<HighlightEngine> start(const QString &script);

    // highlight.js's HTML for `code` in `language` (illegal input tolerated),
    // or none for a language it does not know or a script error.
    std::optional<QString> highlightHtml(const QString &code, const QString &language);

    const QString &script() const { return m_script; }

private:
    HighlightEngine() = default;

    QJSEngine m_engine;
    QJSValue m_highlight;
    QString m_script;
};
