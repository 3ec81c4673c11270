/*
 * Assembles the HTML page that MermaidRenderJob loads and supplies the scripts it then evaluates
 * there. The diagram source goes in twice, HTML-escaped in the pre and as JSON. The job polls
 * readiness first and asks for the height only once the page is ready.
 */
#include "document/MermaidPage.h"

#include "document/HTMLRenderer.h"
#include "platform/PageAssets.h"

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

} // namespace

QString mermaidPageHTML(const QString &source)
{
    const QString style = PageAssets::text(QLatin1StringView("mermaid-page.css"));
    const QString script = PageAssets::text(QLatin1StringView("mermaid-page.js"));
    if (style.isEmpty() || script.isEmpty())
        return {};
    // Only the script asset passes through filled(), so a diagram containing the text SECURE_KEYS
    // stays as written.
    return QLatin1String("<!DOCTYPE html>\n<html>\n<head>\n    <meta charset=\"UTF-8\">\n    <style>\n") + style
        + QLatin1String("\n    </style>\n</head>\n<body>\n    <pre class=\"mermaid\">")
        + HTMLRenderer::escapeHTML(source)
        + QLatin1String("</pre>\n    <script type=\"application/json\" id=\"diagram-source\">")
        + scriptSafeJSONString(source) + QLatin1String("</script>\n    <script>\n")
        + PageAssets::filled(script, {{QLatin1StringView("SECURE_KEYS"), diagramSecureKeys()}})
        + QLatin1String("\n    </script>\n</body>\n</html>");
}

QString diagramSecureKeys()
{
    return QStringLiteral("['secure', 'securityLevel', 'startOnLoad', 'maxTextSize', 'maxEdges', 'themeCSS', "
                          "'fontFamily', 'altFontFamily']");
}

QString mermaidReadinessScript()
{
    // The render job treats any answer but "ready" or "failed" as pending and gives up at the
    // 25th.
    return PageAssets::text(QLatin1StringView("mermaid-readiness.js"));
}

QString mermaidPageHeightScript()
{
    // Without a positive number the job keeps its initial height of 600.
    return PageAssets::text(QLatin1StringView("mermaid-page-height.js"));
}
