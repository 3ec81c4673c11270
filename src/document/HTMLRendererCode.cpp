// Code blocks: diagrams, display math and program code.
#include "document/HTMLRenderer.h"

#include "document/CodeLanguage.h"
#include "document/ThemeColor.h"
#include "platform/CodeHighlighter.h"

#include <QHash>

#include <algorithm>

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

// The info string up to its first white space, as a class attribute splits it.
QString firstWord(const QString &info)
{
    const auto space = std::find_if(info.cbegin(), info.cend(), [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r')
            || c == QLatin1Char('\f');
    });
    return info.left(space - info.cbegin());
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

QString HTMLRenderer::colorHexString(const QColor &color)
{
    const QColor rgb = color.toRgb();
    if (!rgb.isValid())
        return QStringLiteral("#000000");
    // Each component times 255 with the fraction cut off; the tiny allowance
    // keeps colours made from whole bytes exact despite binary fractions.
    const auto byte = [](float component) {
        return qBound(0, int(double(component) * 255.0 + 1e-6), 255);
    };
    return QStringLiteral("#%1%2%3")
        .arg(byte(rgb.redF()), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb.greenF()), 2, 16, QLatin1Char('0'))
        .arg(byte(rgb.blueF()), 2, 16, QLatin1Char('0'));
}

QString HTMLRenderer::highlighterThemeName(const DocumentTheme &theme)
{
    return ThemeColor::isDarkForCode(theme.codeBackgroundColor, theme.backgroundColor)
               ? QStringLiteral("atom-one-dark")
               : QStringLiteral("atom-one-light");
}

std::optional<QString> HTMLRenderer::highlightCode(const QString &code, const QString &language,
                                                   const DocumentTheme &theme)
{
    const QString themeName = highlighterThemeName(theme);
    if (!m_cachedHighlighter || m_cachedHighlighterTheme != themeName) {
        std::unique_ptr<CodeHighlighter> highlighter = CodeHighlighter::create();
        if (!highlighter)
            return std::nullopt;
        highlighter->setTheme(themeName);
        m_cachedHighlighter = std::move(highlighter);
        m_cachedHighlighterTheme = themeName;
    }
    const std::optional<HighlightedText> coloured = m_cachedHighlighter->highlight(code, normalizeCodeLanguage(language));
    if (!coloured)
        return std::nullopt;
    // Colours are written into the page as inline styles, never through the
    // highlighter's own HTML: the page needs no highlighter style sheet. Each
    // is shaded where it would not read on the code's box (the highlighter's
    // faint comments on a tinted box); a set has few colours, each worked out
    // once.
    QHash<QRgb, QString> shades;
    QString html;
    html.reserve(code.size() * 2);
    for (const HighlightRun &run : coloured->runs) {
        const QStringView text = QStringView(coloured->text).mid(run.start, run.length);
        if (!run.foreground.isValid()) {
            appendEscaped(html, text);
            continue;
        }
        auto shade = shades.find(run.foreground.rgba());
        if (shade == shades.end())
            shade = shades.insert(run.foreground.rgba(),
                                  ThemeColor::readableShade(theme.codeBackgroundColor, colorHexString(run.foreground)));
        html += QLatin1String("<span style=\"color:");
        html += *shade;
        html += QLatin1String("\">");
        appendEscaped(html, text);
        html += QLatin1String("</span>");
    }
    return html;
}

void HTMLRenderer::appendCodeBlock(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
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
        const std::optional<QString> coloured = highlightCode(code, *node.language, theme);
        out += coloured ? QLatin1String("><code class=\"hljs language-") : QLatin1String("><code class=\"language-");
        // Only the info string's first word names the language: the words
        // after it would be classes of their own, the page's own among them.
        out += escapeHTML(firstWord(*node.language));
        out += QLatin1String("\" data-language=\"");
        out += language;
        out += QLatin1String("\">");
        if (coloured)
            out += *coloured;
        else
            appendEscaped(out, code);
    } else {
        out += QLatin1String("><code>");
        appendEscaped(out, code);
    }
    out += QLatin1String("</code></pre>\n");
}
