/*
 * Turns a note's text into the small HTML fragment of a hover card and keeps finished fragments in
 * a cache. `renderHoverPreview` uses the full parser and renderer; if they throw,
 * `renderSimpleMarkdown` goes through the text line by line, with `simpleLine` choosing the block
 * markup and `formatInlineMarkdown` the markup inside it. `HoverPreviewCache` stands apart from
 * the rendering: a caller takes a stamp of the file, asks `find`, and hands a newly made fragment
 * to `insert` with that stamp.
 */
#include "preview/HoverPreview.h"

#include "document/ThemeManager.h"

#include "document/DocumentTheme.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "platform/TextTrim.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <exception>

namespace HoverPreview {

namespace {

constexpr int MaxRenderedLines = 30;

QString mermaidPlaceholder()
{
    return QStringLiteral(
        "<div style=\"padding:6px 12px;background:rgba(96,173,238,0.08);border:1px solid rgba(96,173,238,0.2);"
        "border-radius:6px;font-size:11px;color:rgba(96,173,238,0.7);text-align:center;margin:4px 0;\">"
        "&#x1F4CA; Mermaid Diagram</div>");
}

QString replaceDiagrams(QString html)
{
    // The lazy middle part stops at the first closing div or pre tag, so two diagrams in one note
    // give two placeholders and the text between them stays.
    static const QRegularExpression diagram(
        QStringLiteral(R"(<(?:div|pre)[^>]*class="mermaid"[^>]*>[\s\S]*?</(?:div|pre)>)"));
    return html.replace(diagram, mermaidPlaceholder());
}

QString heading(const QString &style, const QString &rest)
{
    return QLatin1String("<h3") + style + QLatin1Char('>') + formatInlineMarkdown(rest) + QLatin1String("</h3>");
}

QString paragraph(const QString &opening, const QString &rest)
{
    return opening + formatInlineMarkdown(rest) + QLatin1String("</p>");
}

QString leadingSpacesRemoved(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char(' '))
        ++i;
    return text.mid(i).toString();
}

// Expects a line already trimmed and not empty. It sees one line at a time and knows nothing of
// its neighbours, so the order of the tests alone decides what a line is.
QString simpleLine(const QString &line)
{
    auto startsWith = [&line](const char *prefix) { return line.startsWith(QLatin1String(prefix)); };
    // Longest run first: "##### Plan" fails at 6, matches at 5 and leaves "Plan", whereas testing
    // 4 first would leave "# Plan". No space is needed after these marks, unlike the shorter
    // headings below.
    for (int marks = 6; marks >= 4; --marks) {
        if (line.startsWith(QString(marks, QLatin1Char('#'))))
            return heading(QStringLiteral(" style='font-size:12px'"), leadingSpacesRemoved(QStringView(line).mid(marks)));
    }
    if (startsWith("### "))
        return heading(QStringLiteral(" style='font-size:13px'"), line.mid(4));
    if (startsWith("## "))
        return heading(QString(), line.mid(3));
    if (startsWith("# "))
        return heading(QStringLiteral(" style='font-size:15px'"), line.mid(2));
    if (line == QLatin1String("---") || line == QLatin1String("***") || line == QLatin1String("___"))
        return QStringLiteral("<hr style='border:none;border-top:1px solid rgba(255,255,255,0.08);margin:4px 0'>");
    // Task items must be tested before plain bullets, because "- [x] " also starts with "- ".
    if (startsWith("- [x] ") || startsWith("- [X] "))
        return paragraph(QStringLiteral("<p style='margin:2px 0'>&#9745; "), line.mid(6));
    if (startsWith("- [ ] "))
        return paragraph(QStringLiteral("<p style='margin:2px 0'>&#9744; "), line.mid(6));
    if (startsWith("- ") || startsWith("* ") || startsWith("+ "))
        return paragraph(QStringLiteral("<p style='margin:2px 0'>&bull; "), line.mid(2));
    if (startsWith("> ")) {
        const QString rest = line.mid(2);
        if (rest.startsWith(QLatin1String("[!"))) {
            // For "[!note] Title" the bracket closes at 6, so the type is the 4 characters from 2,
            // "note"; the title is not shown. Without a closing bracket the type stays empty.
            const qsizetype close = rest.indexOf(QLatin1Char(']'), 2);
            const QString type = close >= 0 ? rest.mid(2, close - 2) : QString();
            return QLatin1String("<p style='margin:2px 0;opacity:0.6;font-style:italic'>&#9432; ") + escapeHTML(type)
                + QLatin1String("</p>");
        }
        return paragraph(QStringLiteral("<p style='margin:2px 0;padding-left:8px;border-left:2px solid "
                                        "rgba(255,255,255,0.15);opacity:0.7'>"),
                         rest);
    }
    if (startsWith("```")) {
        const QString language = trimSpacesAndTabs(QStringView(line).mid(3));
        // A bare fence yields nothing, whether it opens or closes a block.
        if (language.isEmpty())
            return {};
        return QLatin1String("<p style='margin:2px 0;opacity:0.3;font-size:10px'>[") + escapeHTML(language)
            + QLatin1String(" block]</p>");
    }
    return paragraph(QStringLiteral("<p>"), line);
}

} // namespace

QString fileNotFoundHTML()
{
    return QStringLiteral("<em style='opacity:0.5'>File not found</em>");
}

const DocumentTheme &hoverTheme()
{
    return ThemeManager::fixedEditorialTheme();
}

QString renderHoverPreview(const QString &noteText, const std::optional<QUrl> &vaultFolder)
{
    QString fragment;
    try {
        HTMLRenderer renderer;
        renderer.documentBaseURL = vaultFolder;
        // The card shows this note inside the page of another, whose font
        // faces are the page's: any family the note named (its own styles)
        // could be a face the other note defined, drawing this note's text
        // as other glyphs. Without its styles, the card's text is drawn in
        // the card's own families only, which no note may define.
        renderer.withoutDocumentStyles = true;
        fragment = renderer.renderBody(MarkdownParser().parse(noteText), hoverTheme());
    } catch (const std::exception &) {
        // The fallback's HTML is returned as it is, without the wrapper below.
        return renderSimpleMarkdown(noteText);
    }
    return QLatin1String("<div style=\"font-size:12px;line-height:1.5;\">\n") + replaceDiagrams(fragment)
        + QLatin1String("\n</div>");
}

QString renderSimpleMarkdown(const QString &noteText)
{
    // The pair "\r\n" comes first in the pattern so that it counts as one break, not two with an
    // empty line between.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|[\n\r\v\f\u0085\u2028\u2029]"));
    QStringList lines = noteText.split(lineBreak);
    QString out;

    // Front matter needs "---" as the very first line and a second "---" later. Without the second
    // one nothing is removed, and the first is drawn as a rule like any other.
    if (lines.size() >= 2 && trimSpacesAndTabs(lines.first()) == QLatin1String("---")) {
        qsizetype closing = -1;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (trimSpacesAndTabs(lines.at(i)) == QLatin1String("---")) {
                closing = i;
                break;
            }
        }
        if (closing > 0) {
            QStringList items;
            for (qsizetype i = 1; i < closing; ++i) {
                const QString item = trimSpacesAndTabs(lines.at(i));
                // Only lines with a colon are shown, so the bare items of a nested list drop out
                // of the summary.
                if (!item.isEmpty() && item.contains(QLatin1Char(':')))
                    items.append(escapeHTML(item));
            }
            if (!items.isEmpty()) {
                out += QLatin1String("<div style='font-size:10px;color:rgba(255,255,255,0.35);margin-bottom:6px;"
                                     "padding-bottom:5px;border-bottom:1px solid rgba(255,255,255,0.08)'>")
                    + items.join(QLatin1String(" &middot; ")) + QLatin1String("</div>");
            }
            // Drops both fences and what lies between: with the closing one at index 2, the body
            // starts at index 3.
            lines = lines.mid(closing + 1);
        }
    }

    int counted = 0;
    for (const QString &raw : std::as_const(lines)) {
        const QString line = trimSpacesAndTabs(raw);
        if (line.isEmpty())
            continue;
        // Tested before counting, so exactly 30 non-blank lines are rendered and the next one ends
        // the loop; blank lines use up none of the allowance.
        if (counted == MaxRenderedLines)
            break;
        ++counted;
        out += simpleLine(line);
    }
    if (lines.size() > MaxRenderedLines)
        out += QLatin1String("<p style='opacity:0.3;font-size:10px;margin-top:4px'>...</p>");
    return out;
}

QString formatInlineMarkdown(const QString &line)
{
    struct Rule
    {
        QRegularExpression pattern;
        QString replacement;
    };
    // The rules run in this order, each on the result of the one before. Bold goes before italic,
    // whose pattern refuses doubled asterisks. The aliased link goes before the plain one, which
    // would also match "[[Note|shown]]" and display the whole inside instead of "shown". The tag
    // rule wants a line start or white space before "#", which keeps it off the "#a9c7ff" in the
    // spans added earlier; it consumes that white space, so its replacement begins with a space.
    static const Rule rules[] = {
        {QRegularExpression(QStringLiteral("`([^`]+)`")), QStringLiteral("<code>\\1</code>")},
        {QRegularExpression(QStringLiteral(R"(\*\*(.+?)\*\*)")), QStringLiteral("<strong>\\1</strong>")},
        {QRegularExpression(QStringLiteral(R"((?<!\*)\*(?!\*)(.+?)(?<!\*)\*(?!\*))")), QStringLiteral("<em>\\1</em>")},
        {QRegularExpression(QStringLiteral(R"(\[\[([^\]|]+)\|([^\]]+)\]\])")),
         QStringLiteral("<span style='color:#a9c7ff'>\\2</span>")},
        {QRegularExpression(QStringLiteral(R"(\[\[([^\]]+)\]\])")), QStringLiteral("<span style='color:#a9c7ff'>\\1</span>")},
        {QRegularExpression(QStringLiteral(R"(\[([^\]]+)\]\([^)]+\))")),
         QStringLiteral("<span style='color:#a9c7ff'>\\1</span>")},
        {QRegularExpression(QStringLiteral(R"((?:^|\s)(#[a-zA-Z][\w/-]*))")),
         QStringLiteral(" <span style='color:#a9c7ff;opacity:0.6'>\\1</span>")},
    };
    // Escaping has to come first: the note's own tags turn into text, while the tags added by the
    // rules remain markup.
    QString html = escapeHTML(line);
    for (const Rule &rule : rules)
        html.replace(rule.pattern, rule.replacement);
    return html;
}

QString escapeHTML(const QString &text)
{
    return HTMLRenderer::escapeHTML(text).remove(QLatin1Char('\n'));
}

} // namespace HoverPreview

// A missing file gets the default stamp with size -1, which `find` and `insert` both refuse. Take
// the stamp before reading the file; taken afterwards, it could mark older text as current.
HoverPreviewCache::Stamp HoverPreviewCache::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {info.lastModified(), info.size()};
}

std::optional<QString> HoverPreviewCache::find(const QString &path, const Stamp &stamp) const
{
    const auto it = m_entries.constFind(path);
    // A stale entry is only passed over here, not removed; the next `insert` for the same path
    // overwrites it.
    if (it == m_entries.cend() || it->stamp != stamp || stamp.size < 0)
        return std::nullopt;
    return it->html;
}

void HoverPreviewCache::insert(const QString &path, const Stamp &stamp, const QString &html)
{
    if (stamp.size < 0 || m_capacity <= 0)
        return;
    // Replacing a known path needs no room, so only a new path evicts. With capacity 2 and entries
    // a (order 0) and b (order 1), inserting c removes a and gives c order 2. Lookups leave the
    // order alone, so age counts from the last insert, not the last use.
    if (!m_entries.contains(path) && m_entries.size() >= m_capacity) {
        auto oldest = m_entries.begin();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
            if (it->order < oldest->order)
                oldest = it;
        }
        m_entries.erase(oldest);
    }
    m_entries.insert(path, {stamp, html, m_nextOrder++});
}
