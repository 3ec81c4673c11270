#include "document/MermaidPage.h"

#include "document/HTMLRenderer.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// JSON text that may stand inside a <script> element: with "<", ">" and "&"
// written as escapes, no source text can close the element early.
QString scriptSafeJSONString(const QString &text)
{
    // A one-element array, since a bare string is no JSON document here.
    QString json = QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact));
    json.replace(QLatin1Char('<'), QLatin1String("\\u003c"));
    json.replace(QLatin1Char('>'), QLatin1String("\\u003e"));
    json.replace(QLatin1Char('&'), QLatin1String("\\u0026"));
    return json;
}

constexpr auto pageHead = R"(<!DOCTYPE html>
<html>
<head>
    <meta charset="UTF-8">
    <style>
        body { margin: 0; padding: 16px; background: white; }
        pre.mermaid { text-align: center; }
        pre.mermaid svg { max-width: 100%; height: auto; }
    </style>
</head>
<body>
    <pre class="mermaid">)";

constexpr auto dataOpening = R"(</pre>
    <script type="application/json" id="diagram-source">)";

constexpr auto pageTail = R"(</script>
    <script>
    (function () {
        var pre = document.querySelector('pre.mermaid');
        if (typeof mermaid === 'undefined') {
            pre.setAttribute('data-render-failed', '');
            return;
        }
        var source = JSON.parse(document.getElementById('diagram-source').textContent)[0];
        mermaid.initialize({
            startOnLoad: false,
            securityLevel: 'strict',
            theme: 'default',
            flowchart: { useMaxWidth: true },
            sequence: { useMaxWidth: true }
        });
        mermaid.render('diagram', source).then(function (result) {
            pre.innerHTML = result.svg;
            pre.setAttribute('data-processed', 'true');
        }, function () {
            pre.setAttribute('data-render-failed', '');
        });
    })();
    </script>
</body>
</html>)";

} // namespace

QString mermaidPageHTML(const QString &source)
{
    return QLatin1String(pageHead) + HTMLRenderer::escapeHTML(source) + QLatin1String(dataOpening)
           + scriptSafeJSONString(source) + QLatin1String(pageTail);
}

QString mermaidReadinessScript()
{
    return QStringLiteral(
        "(function () {"
        " var pre = document.querySelector('pre.mermaid');"
        " if (!pre) return 'pending';"
        " if (pre.hasAttribute('data-render-failed')) return 'failed';"
        " return (pre.querySelector('svg') || pre.hasAttribute('data-processed')) ? 'ready' : 'pending';"
        "})()");
}
