// The node emitters: the exact text every node kind becomes. Everything appends
// into one output string; block elements end with a line feed and carry
// data-source-line (the preview scrolls by it), inline elements carry neither.
#include "document/HTMLRenderer.h"

#include "document/HtmlSanitizer.h"
#include "document/MathSpans.h"
#include "document/PageBreak.h"

#include <algorithm>

namespace {

void appendSourceLine(QString &out, const std::optional<int> &line)
{
    if (!line)
        return;
    out += QLatin1String(" data-source-line=\"");
    out += QString::number(*line);
    out += QLatin1Char('"');
}

bool isLineTerminator(QChar c)
{
    switch (c.unicode()) {
    case u'\n': case u'\v': case u'\f': case u'\r': case 0x85: case 0x2028: case 0x2029:
        return true;
    default:
        return false;
    }
}

// "[^label]:" at the start of a trimmed text: the label and the text after the
// colon and the blanks that follow it (possibly empty).
std::optional<std::pair<QString, QStringView>> footnoteDefinitionStart(QStringView t)
{
    if (!t.startsWith(QLatin1String("[^")))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'), 2);
    if (close <= 2 || close + 1 >= t.size() || t.at(close + 1) != QLatin1Char(':'))
        return std::nullopt;
    qsizetype start = close + 2;
    while (start < t.size() && t.at(start).isSpace())
        ++start;
    return std::make_pair(t.mid(2, close - 2).toString(), t.mid(start));
}

// ^\[\^([^\]]+)\]:\s*(.+)$ on a trimmed text: the label and the definition.
std::optional<std::pair<QString, QString>> footnoteDefinition(QStringView t)
{
    const auto start = footnoteDefinitionStart(t);
    if (!start)
        return std::nullopt;
    const QStringView definition = start->second;
    if (definition.isEmpty() || std::any_of(definition.begin(), definition.end(), isLineTerminator))
        return std::nullopt;
    return std::make_pair(start->first, definition.toString());
}

std::optional<std::pair<QString, QStringView>> footnoteDefinitionStart(const MarkdownNode &node)
{
    if (node.kind != MarkdownNodeKind::text)
        return std::nullopt;
    // Only the leading blanks go: the space before a following emphasis stays.
    QStringView text(node.text);
    while (!text.isEmpty() && text.front().isSpace())
        text = text.mid(1);
    return footnoteDefinitionStart(text);
}

// The definitions a paragraph holds from its first "[^label]:" text on: each
// runs to the next one, and its text is the plain text of everything in
// between (emphasis, code and links included), on one line.
struct FootnoteDefinitions
{
    std::size_t firstNode = 0; // the nodes before it are body text
    QList<std::pair<QString, QString>> definitions;
};

std::optional<FootnoteDefinitions> footnoteDefinitions(const MarkdownNodes &content)
{
    const auto first = std::find_if(content.begin(), content.end(),
                                    [](const MarkdownNode &node) { return footnoteDefinitionStart(node).has_value(); });
    if (first == content.end())
        return std::nullopt;
    FootnoteDefinitions found;
    found.firstNode = std::size_t(first - content.begin());
    for (auto it = first; it != content.end(); ++it) {
        if (const auto start = footnoteDefinitionStart(*it)) {
            found.definitions.append({start->first, start->second.toString()});
            continue;
        }
        found.definitions.last().second += it->plainText();
    }
    for (auto &[label, text] : found.definitions) {
        for (QChar &c : text) {
            if (isLineTerminator(c))
                c = QLatin1Char(' ');
        }
        text = text.trimmed();
        // "[^1]:" with nothing after it defines nothing: the paragraph stays text.
        if (text.isEmpty())
            return std::nullopt;
    }
    return found;
}

// A text node that is read as words: neither a page-break marker nor a
// footnote definition.
bool isInlineText(const MarkdownNode &node)
{
    if (node.kind != MarkdownNodeKind::text)
        return false;
    const QStringView trimmed = QStringView(node.text).trimmed();
    return !isPageBreakText(trimmed) && !footnoteDefinition(trimmed);
}

// The text with every formula's characters replaced by a letter, so that an
// "=" of TeX is no "=" of a highlight (positions stay where they were).
QString withoutFormulaText(QStringView text)
{
    QString visible = text.toString();
    qsizetype at = visible.indexOf(MathSpans::open);
    while (at >= 0) {
        const qsizetype end = visible.indexOf(MathSpans::close, at + 1);
        if (end < 0)
            break;
        for (qsizetype i = at; i <= end; ++i)
            visible[i] = QLatin1Char('x');
        at = visible.indexOf(MathSpans::open, end + 1);
    }
    return visible;
}

// Where a text's own highlight pass leaves a "==" open: reading the pairs as
// that pass does, the first "==" with no "=" after it. -1 when none is.
qsizetype openHighlightAt(QStringView text)
{
    if (!text.contains(QLatin1String("==")))
        return -1;
    const QString visible = withoutFormulaText(text);
    qsizetype i = 0;
    while ((i = visible.indexOf(QLatin1String("=="), i)) >= 0) {
        const qsizetype stopAt = visible.indexOf(QLatin1Char('='), i + 2);
        if (stopAt < 0)
            return i;
        if (stopAt == i + 2 || stopAt + 1 >= visible.size() || visible.at(stopAt + 1) != QLatin1Char('='))
            ++i;
        else
            i = stopAt + 2;
    }
    return -1;
}

// The "==" that closes a highlight opened before the node `from`: in the
// first later text that holds an "=", when that "=" begins "==". The
// elements in between (links, emphasis, code) are part of the highlight.
struct HighlightEnd
{
    std::size_t node = 0;
    qsizetype at = 0;
};

std::optional<HighlightEnd> highlightEnd(const MarkdownNodes &nodes, std::size_t from, bool contentBefore)
{
    for (std::size_t k = from; k < nodes.size(); ++k) {
        const MarkdownNode &node = nodes[k];
        if (node.kind != MarkdownNodeKind::text) {
            contentBefore = true;
            continue;
        }
        if (!isInlineText(node))
            return std::nullopt;
        const qsizetype at = withoutFormulaText(node.text).indexOf(QLatin1Char('='));
        if (at < 0) {
            contentBefore = contentBefore || !node.text.isEmpty();
            continue;
        }
        if (at + 1 >= node.text.size() || node.text.at(at + 1) != QLatin1Char('=') || !(contentBefore || at > 0))
            return std::nullopt;
        return HighlightEnd{k, at};
    }
    return std::nullopt;
}

// The raw HTML pieces of a run of inline nodes that stand between the
// brackets of a wikilink ("[[<b>x</b>]]"): what is typed there is the link's
// name, shown as the text it is, never as markup. A "]" not followed by
// another ends the brackets as the wikilink passes read them.
// Empty when the run holds no raw HTML.
QList<bool> htmlInsideWikilinks(const MarkdownNodes &nodes)
{
    // Most runs hold no raw HTML at all: nothing to look for.
    if (std::none_of(nodes.cbegin(), nodes.cend(),
                     [](const MarkdownNode &node) { return node.kind == MarkdownNodeKind::html; }))
        return {};
    QList<bool> inside(qsizetype(nodes.size()), false);
    QList<qsizetype> pending;
    bool open = false;
    for (std::size_t k = 0; k < nodes.size(); ++k) {
        const MarkdownNode &node = nodes[k];
        if (node.kind == MarkdownNodeKind::html) {
            if (open && !node.text.contains(QLatin1Char(']')))
                pending.append(qsizetype(k));
            else
                open = false;
            continue;
        }
        if (node.kind != MarkdownNodeKind::text)
            continue;
        const QString &text = node.text;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('[') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                open = true;
                pending.clear();
                ++i;
            } else if (text.at(i) == QLatin1Char(']')) {
                if (open && i + 1 < text.size() && text.at(i + 1) == QLatin1Char(']')) {
                    for (qsizetype at : std::as_const(pending))
                        inside[at] = true;
                    ++i;
                }
                open = false;
                pending.clear();
            }
        }
    }
    return inside;
}

// Strips every <…> tag: the anchor text of a heading.
QString withoutTags(const QString &html)
{
    if (!html.contains(QLatin1Char('<')))
        return html;
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    while (i < html.size()) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        const qsizetype close = open < 0 ? -1 : html.indexOf(QLatin1Char('>'), open + 1);
        if (open < 0 || close < 0 || close == open + 1) {
            // "<>" is no tag for <[^>]+>; keep the "<" and go on after it.
            const qsizetype upTo = (open >= 0 && close == open + 1) ? open + 1 : html.size();
            out += QStringView(html).mid(i, upTo - i);
            i = upTo;
            continue;
        }
        out += QStringView(html).mid(i, open - i);
        i = close + 1;
    }
    return out;
}

} // namespace

QString HTMLRenderer::renderNodes(const MarkdownNodes &nodes, const DocumentTheme &theme)
{
    QString out;
    appendNodes(out, nodes, theme);
    return out;
}

QString HTMLRenderer::renderNode(const MarkdownNode &node, const DocumentTheme &theme)
{
    QString out;
    appendNode(out, node, theme);
    return out;
}

void HTMLRenderer::appendNodes(QString &out, const MarkdownNodes &nodes, const DocumentTheme &theme)
{
    const QList<bool> named = htmlInsideWikilinks(nodes);
    const auto append = [&](std::size_t k) {
        if (!named.isEmpty() && named.at(qsizetype(k))) {
            if (!skipsDroppedContent(nodes[k]))
                appendEscaped(out, nodes[k].text);
        } else {
            appendNode(out, nodes[k], theme);
        }
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const MarkdownNode &node = nodes[i];
        if (node.kind != MarkdownNodeKind::text || !node.text.contains(QLatin1String("==")) || !isInlineText(node)
            || !m_droppedUntilEndOf.isEmpty()) {
            append(i);
            continue;
        }
        // A highlight may hold links, emphasis or code: "==see [this](…) now=="
        // opens in one text and closes in a later one of the same run.
        QStringView text(node.text);
        bool whole = true;
        for (;;) {
            const qsizetype open = openHighlightAt(text);
            const std::optional<HighlightEnd> end =
                open < 0 ? std::nullopt : highlightEnd(nodes, i + 1, open + 2 < text.size());
            if (!end) {
                if (whole)
                    appendNode(out, nodes[i], theme);
                else
                    appendInlineText(out, text.toString());
                break;
            }
            appendInlineText(out, text.left(open).toString());
            out += QLatin1String("<mark>");
            appendInlineText(out, text.mid(open + 2).toString());
            for (std::size_t k = i + 1; k < end->node; ++k)
                append(k);
            appendInlineText(out, nodes[end->node].text.left(end->at));
            out += QLatin1String("</mark>");
            i = end->node;
            text = QStringView(nodes[i].text).mid(end->at + 2);
            whole = false;
        }
    }
}

// Raw HTML in a paragraph comes tag by tag, each a piece of its own, with
// the words between as the paragraph's text: "<select>", "<option>", "Alpha",
// "</option>", ... So what the pieces leave open (a select, a textarea) is
// closed where the paragraph's text ends, and one closed within it stays
// whole.
void HTMLRenderer::appendInlineContent(QString &out, const MarkdownNodes &nodes, const DocumentTheme &theme,
                                       std::size_t count)
{
    const bool outermost = !m_inInlineContent;
    const qsizetype start = out.size();
    if (outermost) {
        m_inInlineContent = true;
        m_inlineHtml = false;
    }
    if (count >= nodes.size()) {
        appendNodes(out, nodes, theme);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            appendNode(out, nodes[i], theme);
    }
    if (!outermost)
        return;
    m_inInlineContent = false;
    m_droppedUntilEndOf.clear();
    if (m_inlineHtml)
        out += HtmlSanitizer::closingOf(out.mid(start));
}

bool HTMLRenderer::skipsDroppedContent(const MarkdownNode &node)
{
    if (m_droppedUntilEndOf.isEmpty() || !m_inInlineContent)
        return false;
    if (node.kind == MarkdownNodeKind::html) {
        const QString endTag = QLatin1String("</") + m_droppedUntilEndOf;
        const QStringView piece = QStringView(node.text).trimmed();
        if (piece.startsWith(endTag, Qt::CaseInsensitive)
            && (piece.size() == endTag.size() || piece.at(endTag.size()) == QLatin1Char('>')
                || piece.at(endTag.size()) == QLatin1Char('/') || piece.at(endTag.size()).isSpace()))
            m_droppedUntilEndOf.clear();
    }
    return true;
}

void HTMLRenderer::appendNode(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    using Kind = MarkdownNodeKind;
    if (skipsDroppedContent(node))
        return;
    switch (node.kind) {
    case Kind::heading:
        appendHeading(out, node, theme);
        break;
    case Kind::paragraph:
        appendParagraph(out, node, theme);
        break;
    case Kind::codeBlock:
        appendCodeBlock(out, node, theme);
        break;
    case Kind::blockquote:
        out += QLatin1String("<blockquote");
        appendSourceLine(out, node.sourceLine);
        out += QLatin1String(">\n");
        appendNodes(out, node.content, theme);
        out += QLatin1String("</blockquote>\n");
        break;
    case Kind::unorderedList:
    case Kind::orderedList:
        appendList(out, node, theme);
        break;
    case Kind::listItem:
        out += QLatin1String("<li");
        appendSourceLine(out, node.sourceLine);
        out += QLatin1Char('>');
        appendNodes(out, node.content, theme);
        out += QLatin1String("</li>\n");
        break;
    case Kind::thematicBreak:
        out += QLatin1String("<hr");
        appendSourceLine(out, node.sourceLine);
        out += QLatin1String(">\n");
        break;
    case Kind::table:
        appendTable(out, node, theme);
        break;
    case Kind::text:
        appendText(out, node.text);
        break;
    case Kind::emphasis:
        out += QLatin1String("<em>");
        appendNodes(out, node.content, theme);
        out += QLatin1String("</em>");
        break;
    case Kind::strong:
        out += QLatin1String("<strong>");
        appendNodes(out, node.content, theme);
        out += QLatin1String("</strong>");
        break;
    case Kind::strikethrough:
        out += QLatin1String("<del>");
        appendNodes(out, node.content, theme);
        out += QLatin1String("</del>");
        break;
    case Kind::code:
        out += QLatin1String("<code>");
        appendEscaped(out, node.text);
        out += QLatin1String("</code>");
        break;
    case Kind::link:
        appendLink(out, node, theme);
        break;
    case Kind::image:
        appendImage(out, node);
        break;
    case Kind::taskListItem:
        appendTaskListItem(out, node, theme);
        break;
    case Kind::html:
        appendRawHtml(out, node.text);
        break;
    case Kind::lineBreak:
        out += QLatin1String("<br>\n");
        break;
    case Kind::softBreak:
        out += QLatin1Char('\n');
        break;
    }
}

void HTMLRenderer::appendText(QString &out, const QString &text)
{
    const QStringView trimmed = QStringView(text).trimmed();
    if (isPageBreakText(trimmed)) {
        out += pageBreakDiv();
        return;
    }
    if (trimmed.startsWith(QLatin1String("[^"))) {
        if (const auto definition = footnoteDefinition(trimmed)) {
            m_footnoteDefinitions.insert(definition->first, definition->second);
            return;
        }
    }
    appendInlineText(out, text);
}

void HTMLRenderer::appendInlineText(QString &out, const QString &text)
{
    if (!text.contains(MathSpans::open)) {
        appendInlineExtensions(out, escapeHTML(text));
        return;
    }
    // Formulas are no text for the highlight, superscript and footnote
    // patterns: each waits behind a short stand-in while they run, and goes
    // into the page escaped, with its marks, for the math passes.
    QStringList formulas;
    QString masked;
    qsizetype position = 0;
    for (qsizetype at = text.indexOf(MathSpans::open); at >= 0; at = text.indexOf(MathSpans::open, position)) {
        const qsizetype end = text.indexOf(MathSpans::close, at + 1);
        if (end < 0)
            break;
        appendEscaped(masked, QStringView(text).mid(position, at - position));
        QString formula;
        appendEscaped(formula, QStringView(text).mid(at, end + 1 - at));
        masked += MathSpans::open + QString::number(formulas.size()) + MathSpans::close;
        formulas.append(std::move(formula));
        position = end + 1;
    }
    appendEscaped(masked, QStringView(text).mid(position));
    QString extended;
    appendInlineExtensions(extended, masked);
    qsizetype copied = 0;
    for (qsizetype at = extended.indexOf(MathSpans::open); at >= 0; at = extended.indexOf(MathSpans::open, copied)) {
        const qsizetype end = extended.indexOf(MathSpans::close, at + 1);
        out += QStringView(extended).mid(copied, at - copied);
        out += formulas.at(QStringView(extended).mid(at + 1, end - at - 1).toInt());
        copied = end + 1;
    }
    out += QStringView(extended).mid(copied);
}

void HTMLRenderer::appendHeading(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    // Content first, so footnotes inside a heading are numbered before later ones.
    QString content;
    appendInlineContent(content, node.content, theme);
    const int level = std::clamp(node.level, 1, 6);
    const QString tag = QLatin1Char('h') + QString::number(level);
    out += QLatin1Char('<');
    out += tag;
    if (m_options.addHeadingIds) {
        const QString id = idPrefix + headingId(node.content);
        m_headingAnchors.append({level, MathSpans::withoutMarks(withoutTags(content)), id});
        out += QLatin1String(" id=\"");
        out += id;
        out += QLatin1Char('"');
    }
    appendSourceLine(out, node.sourceLine);
    out += QLatin1Char('>');
    out += content;
    out += QLatin1String("</");
    out += tag;
    out += QLatin1String(">\n");
}

void HTMLRenderer::appendParagraph(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    // Only a paragraph that holds nothing but the marker becomes a page break;
    // a marker among words must not swallow the words around it.
    const bool onlyText = std::all_of(node.content.begin(), node.content.end(), [](const MarkdownNode &child) {
        return child.kind == MarkdownNodeKind::text;
    });
    if (onlyText && !node.content.empty()) {
        QString whole;
        for (const MarkdownNode &child : node.content)
            whole += child.text;
        if (isPageBreakText(QStringView(whole).trimmed())) {
            out += QLatin1String("<hr class=\"page-break\">\n");
            return;
        }
    }
    out += QLatin1String("<p");
    appendSourceLine(out, node.sourceLine);
    out += QLatin1Char('>');
    if (const auto footnotes = footnoteDefinitions(node.content)) {
        // A definition is the whole rest of its lines, so what follows the
        // first emphasis, code span or link of it does not land in the body.
        appendInlineContent(out, node.content, theme, footnotes->firstNode);
        for (const auto &[label, text] : footnotes->definitions)
            m_footnoteDefinitions.insert(label, text);
    } else {
        appendInlineContent(out, node.content, theme);
    }
    out += QLatin1String("</p>\n");
}

void HTMLRenderer::appendList(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    const bool ordered = node.kind == MarkdownNodeKind::orderedList;
    out += ordered ? QLatin1String("<ol") : QLatin1String("<ul");
    if (ordered && node.start != 1) {
        out += QLatin1String(" start=\"");
        out += QString::number(node.start);
        out += QLatin1Char('"');
    }
    appendSourceLine(out, node.sourceLine);
    out += QLatin1String(">\n");
    for (const MarkdownNodes &item : node.items) {
        if (item.empty()) {
            out += QLatin1String("<li></li>\n");
        } else if (item.front().kind == MarkdownNodeKind::taskListItem) {
            // The task-list item brings its own li.
            appendNodes(out, item, theme);
        } else {
            out += QLatin1String("<li>");
            appendNodes(out, item, theme);
            out += QLatin1String("</li>\n");
        }
    }
    out += ordered ? QLatin1String("</ol>\n") : QLatin1String("</ul>\n");
}

void HTMLRenderer::appendTaskListItem(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    // Always disabled: the page cannot change the document's task state.
    out += QLatin1String("<li class=\"task-list-item\">\n    <input type=\"checkbox\"");
    out += node.checked ? QLatin1String(" checked disabled") : QLatin1String(" disabled");
    out += QLatin1String(">\n    <span>");
    appendInlineContent(out, node.content, theme);
    out += QLatin1String("</span>\n</li>\n");
}

void HTMLRenderer::appendTable(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    out += QLatin1String("<table");
    appendSourceLine(out, node.sourceLine);
    out += QLatin1String(">\n");
    if (!node.header.empty()) {
        out += QLatin1String("<thead>\n<tr>\n");
        for (const TableCell &cell : node.header) {
            out += QLatin1String("<th");
            out += alignmentStyle(cell.alignment);
            out += QLatin1Char('>');
            appendInlineContent(out, cell.content, theme);
            out += QLatin1String("</th>\n");
        }
        out += QLatin1String("</tr>\n</thead>\n");
    }
    if (!node.rows.empty()) {
        out += QLatin1String("<tbody>\n");
        for (const TableRow &row : node.rows) {
            out += QLatin1String("<tr>\n");
            for (size_t column = 0; column < row.size(); ++column) {
                const TableCell &cell = row[column];
                const TableAlignment alignment =
                    column < node.header.size() ? node.header[column].alignment : cell.alignment;
                out += QLatin1String("<td");
                out += alignmentStyle(alignment);
                out += QLatin1Char('>');
                appendInlineContent(out, cell.content, theme);
                out += QLatin1String("</td>\n");
            }
            out += QLatin1String("</tr>\n");
        }
        out += QLatin1String("</tbody>\n");
    }
    out += QLatin1String("</table>\n");
}

void HTMLRenderer::appendLink(QString &out, const MarkdownNode &node, const DocumentTheme &theme)
{
    out += QLatin1String("<a");
    // A javascript: link would run document text as script in the page, a
    // data: link would open a page made of document text; either stays
    // visible as a link without a target.
    if (!HtmlSanitizer::isScriptURL(node.destination) && !HtmlSanitizer::isDataURL(node.destination)) {
        out += QLatin1String(" href=\"");
        // A link to a place of the note goes to the note's own ids.
        if (!idPrefix.isEmpty() && node.destination.startsWith(QLatin1Char('#'))) {
            out += QLatin1Char('#');
            out += idPrefix;
            appendEscaped(out, QStringView(node.destination).mid(1));
        } else {
            appendEscaped(out, node.destination);
        }
        out += QLatin1Char('"');
    }
    if (node.title) {
        out += QLatin1String(" title=\"");
        appendEscaped(out, *node.title);
        out += QLatin1Char('"');
    }
    if (m_options.openExternalLinksInNewTab && isExternalURL(node.destination))
        out += QLatin1String(" target=\"_blank\" rel=\"noopener noreferrer\"");
    out += QLatin1Char('>');
    appendNodes(out, node.content, theme);
    out += QLatin1String("</a>");
}

void HTMLRenderer::appendImage(QString &out, const MarkdownNode &node)
{
    const QString source =
        HtmlSanitizer::isScriptURL(node.source) ? QString() : resolveImageSource(node.source);
    out += QLatin1String("<img src=\"");
    appendEscaped(out, source);
    out += QLatin1String("\" alt=\"");
    appendEscaped(out, node.alt);
    out += QLatin1Char('"');
    if (node.title) {
        out += QLatin1String(" title=\"");
        appendEscaped(out, *node.title);
        out += QLatin1Char('"');
    }
    if (node.width) {
        out += QLatin1String(" width=\"");
        out += QString::number(*node.width);
        out += QLatin1Char('"');
    }
    if (node.height) {
        out += QLatin1String(" height=\"");
        out += QString::number(*node.height);
        out += QLatin1Char('"');
    }
    if (!source.startsWith(QLatin1String("data:")))
        out += QLatin1String(" loading=\"lazy\"");
    out += QLatin1String(">\n");
}

void HTMLRenderer::appendRawHtml(QString &out, const QString &html)
{
    if (html.trimmed() == QLatin1String("<!-- pagebreak -->")) {
        out += pageBreakDiv();
        return;
    }
    // Any piece that could hold a style element or attribute (or name a font
    // family, or a part) counts.
    const bool mayHoldStyles = html.contains(QLatin1String("style"), Qt::CaseInsensitive)
                               || html.contains(QLatin1String("face"), Qt::CaseInsensitive)
                               || html.contains(QLatin1String("font-family"), Qt::CaseInsensitive)
                               || html.contains(QLatin1String("part"), Qt::CaseInsensitive);
    if (!m_dropDocumentStyles && mayHoldStyles)
        m_keptDocumentStyles = true;
    // Whether the note's own styles are left out, so that the user can be
    // told: the piece reads otherwise with them.
    if (m_dropDocumentStyles && mayHoldStyles && embedChain.isEmpty() && !m_leftOutDocumentStyles) {
        HtmlSanitizer::Options without;
        without.dropStyles = true;
        m_leftOutDocumentStyles = HtmlSanitizer::sanitize(html, without) != HtmlSanitizer::sanitize(html);
    }
    if (m_inInlineContent) {
        m_inlineHtml = true;
        m_droppedUntilEndOf = HtmlSanitizer::droppedElementLeftOpen(html);
    }
    out += rewriteImageSources(html);
}

QString HTMLRenderer::renderFootnotes() const
{
    if (m_footnoteReferences.isEmpty())
        return {};
    QString out = QStringLiteral("<hr class=\"footnotes-sep\">\n<section class=\"footnotes\">\n<ol class=\"footnotes-list\">\n");
    for (const QString &label : m_footnoteReferences) {
        out += QLatin1String("<li id=\"");
        out += idPrefix;
        out += QLatin1String("fn-");
        out += label;
        out += QLatin1String("\" class=\"footnote-item\">\n<p>");
        appendEscaped(out, m_footnoteDefinitions.value(label));
        out += QLatin1String(" <a href=\"#");
        out += idPrefix;
        out += QLatin1String("fnref-");
        out += label;
        out += QLatin1String("\" class=\"footnote-backref\">");
        out += QChar(0x21A9);
        out += QLatin1String("</a></p>\n</li>\n");
    }
    out += QLatin1String("</ol>\n</section>\n");
    return out;
}
