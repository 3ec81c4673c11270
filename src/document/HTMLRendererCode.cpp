// Code blocks: diagrams, display math and program code.
#include "document/HTMLRenderer.h"

namespace {

void appendSourceLineAttribute(QString &out, const std::optional<int> &line)
{
    if (!line)
        return;
    out += QLatin1String(" data-source-line=\"");
    out += QString::number(*line);
    out += QLatin1Char('"');
}

QString trimLineBreaks(const QString &code)
{
    qsizetype start = 0;
    qsizetype end = code.size();
    auto isBreak = [](QChar c) { return c == QLatin1Char('\n') || c == QLatin1Char('\r'); };
    while (start < end && isBreak(code.at(start)))
        ++start;
    while (end > start && isBreak(code.at(end - 1)))
        --end;
    return code.mid(start, end - start);
}

// Mermaid reads its "%%{init: … }%%" directive from one line only.
QString joinInitDirective(const QString &code)
{
    const qsizetype start = code.indexOf(QLatin1String("%%{init:"));
    if (start < 0)
        return code;
    const qsizetype close = code.indexOf(QLatin1String("}%%"), start + 8);
    if (close < 0)
        return code;
    const qsizetype end = close + 3;
    QString directive = code.mid(start, end - start);
    directive.replace(QLatin1Char('\n'), QLatin1Char(' '));
    directive.remove(QLatin1Char('\r'));
    directive.replace(QLatin1String("  "), QLatin1String(" "));
    return code.left(start) + directive + code.mid(end);
}

} // namespace

void HTMLRenderer::appendCodeBlock(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    Q_UNUSED(theme);
    const QString code = trimLineBreaks(node.text);
    const QString lowered = node.language ? node.language->toLower() : QString();

    if (node.language && lowered == QLatin1String("mermaid")) {
        // Diagram sources keep their quotes: Mermaid reads labels in them.
        QString diagram = joinInitDirective(code);
        diagram.replace(QLatin1Char('&'), QLatin1String("&amp;"));
        diagram.replace(QLatin1Char('<'), QLatin1String("&lt;"));
        diagram.replace(QLatin1Char('>'), QLatin1String("&gt;"));
        out += QLatin1String("<pre class=\"mermaid\"");
        appendSourceLineAttribute(out, node.sourceLine);
        out += QLatin1Char('>');
        out += diagram;
        out += QLatin1String("</pre>\n");
        return;
    }
    if (node.language && lowered == QLatin1String("math")) {
        out += QLatin1String("<div class=\"math-display\"");
        appendSourceLineAttribute(out, node.sourceLine);
        out += QLatin1Char('>');
        appendEscaped(out, code);
        out += QLatin1String("</div>\n");
        return;
    }
    out += QLatin1String("<pre");
    appendSourceLineAttribute(out, node.sourceLine);
    if (node.language && m_options.enableSyntaxHighlighting && !node.language->isEmpty()) {
        const QString language = escapeHTML(*node.language);
        out += QLatin1String("><code class=\"language-");
        out += language;
        out += QLatin1String("\" data-language=\"");
        out += language;
        out += QLatin1String("\">");
    } else {
        out += QLatin1String("><code>");
    }
    appendEscaped(out, code);
    out += QLatin1String("</code></pre>\n");
}
