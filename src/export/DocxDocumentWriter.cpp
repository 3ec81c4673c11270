/*
 * Turns the Markdown tree into the main XML part of a Word document by recursive descent.
 * Top-level nodes go to block, which picks a writer by kind; the writers gather inline content as
 * runs in a string of its own and set aside nodes that need their own paragraph, to be written
 * once the current one is closed. Lists enter m_lists as they are met, and their position there
 * fixes the numbering id used in the body, so lists() has to be read after documentXML. Diagrams
 * are looked up by node address and drawn as references to numbered pictures.
 */
#include "export/DocxDocumentWriter.h"

#include "document/PageBreak.h"
#include "export/DocxXml.h"
#include "export/settings/ExportSettings.h"

#include <algorithm>

using DocxXml::appendEscaped;

namespace {

using Kind = MarkdownNodeKind;

// Fragments of w:rPr. Callers that join them put the font first, then bold, italic and shading,
// because the schema fixes the order of run properties.
const QLatin1String italic("<w:i/>");
const QLatin1String bold("<w:b/>");
const QLatin1String strike("<w:strike/>");
const QLatin1String courier("<w:rFonts w:ascii=\"Courier New\" w:hAnsi=\"Courier New\" w:cs=\"Courier New\"/>");
const QLatin1String codeShading("<w:shd w:val=\"clear\" w:fill=\"F5F5F5\"/>");
const QLatin1String pageBreakRun("<w:r><w:br w:type=\"page\"/></w:r>");
const QLatin1String borders("<w:top w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>"
                            "<w:left w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>"
                            "<w:bottom w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>"
                            "<w:right w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>"
                            "<w:insideH w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>"
                            "<w:insideV w:val=\"single\" w:sz=\"4\" w:color=\"auto\"/>");

// w:r with the run properties (written in schema order by the callers) and
// the escaped text, nothing added around it.
void appendRun(QString &out, QStringView text, QStringView properties = {})
{
    out += QLatin1String("<w:r>");
    if (!properties.isEmpty()) {
        out += QLatin1String("<w:rPr>");
        out += properties;
        out += QLatin1String("</w:rPr>");
    }
    // Without xml:space="preserve" blanks at the ends of a run may be dropped, and the words on
    // either side of a format change, as in "a " followed by a bold "b", would run together.
    out += QLatin1String("<w:t xml:space=\"preserve\">");
    appendEscaped(out, text);
    out += QLatin1String("</w:t></w:r>");
}

// A break is a run, and runs cannot stand directly in the body, so it gets a paragraph to hold it.
void appendPageBreakParagraph(QString &out)
{
    out += QLatin1String("<w:p>");
    out += pageBreakRun;
    out += QLatin1String("</w:p>\n");
}

// Shared by collectDiagrams and codeBlock, so that numbering and drawing agree on which blocks are
// diagrams. A block without a language is not one.
bool isDiagram(const MarkdownNode &node)
{
    return node.kind == Kind::codeBlock && node.language
           && node.language->compare(QLatin1String("mermaid"), Qt::CaseInsensitive) == 0;
}

// A paragraph of text alone whose whole text is a page-break marker; the
// renderer's rule, so preview, print and Word break at the same places.
bool isPageBreakParagraph(const MarkdownNode &node)
{
    if (node.content.empty())
        return false;
    // The pieces are joined before the test, so a marker that was split into several text nodes is
    // still recognised. One child of another kind, even a soft break, makes it an ordinary
    // paragraph.
    QString whole;
    for (const MarkdownNode &child : node.content) {
        if (child.kind != Kind::text)
            return false;
        whole += child.text;
    }
    return isPageBreakText(QStringView(whole).trimmed());
}

// The text of a link: texts and code, through emphasis, bold and
// strike-through.
void appendLinkText(QString &out, const MarkdownNodes &nodes)
{
    for (const MarkdownNode &node : nodes) {
        switch (node.kind) {
        case Kind::text:
        case Kind::code:
            out += node.text;
            break;
        case Kind::emphasis:
        case Kind::strong:
        case Kind::strikethrough:
            appendLinkText(out, node.content);
            break;
        // Other kinds add nothing: a link around an image alone is left with just the destination
        // that inlineNode appends.
        default:
            break;
        }
    }
}

// Word reads "left" and "right" of a right-to-left paragraph as its start
// and end, so a column aligned to a side is mirrored there to stay on the
// side the preview shows it; an unaligned one keeps the start.
QLatin1String alignmentValue(TableAlignment alignment, TextDirection direction)
{
    // In a right-to-left document a column aligned right is written as "left", which Word shows at
    // the right; center is the same in both directions.
    const bool rtl = direction == TextDirection::rtl;
    switch (alignment) {
    case TableAlignment::center:
        return QLatin1String("center");
    case TableAlignment::right:
        return rtl ? QLatin1String("left") : QLatin1String("right");
    case TableAlignment::left:
        return rtl ? QLatin1String("right") : QLatin1String("left");
    case TableAlignment::none:
        break;
    }
    return QLatin1String("left");
}

// Walks depth first, a node before its children and its content before its items, which gives
// document order. The pointers refer into the caller's tree, so that tree must not be changed or
// moved while they are in use.
void collectDiagrams(const MarkdownNodes &nodes, std::vector<const MarkdownNode *> &found)
{
    for (const MarkdownNode &node : nodes) {
        if (isDiagram(node))
            found.push_back(&node);
        collectDiagrams(node.content, found);
        for (const MarkdownNodes &item : node.items)
            collectDiagrams(item, found);
    }
}

} // namespace

// The addresses returned are what codeBlock later looks up in numberOf. The writer therefore has
// to be given this very tree; a copy would have other addresses and its diagrams would come out as
// plain code.
std::vector<const MarkdownNode *> DocxDiagrams::collect(const MarkdownNodes &nodes)
{
    std::vector<const MarkdownNode *> found;
    collectDiagrams(nodes, found);
    return found;
}

// The diagrams are held by reference, so they must outlive the writer.
DocxDocumentWriter::DocxDocumentWriter(TextDirection direction, const DocxDiagrams &diagrams)
    : m_direction(direction)
    , m_diagrams(diagrams)
{
}

QString DocxDocumentWriter::documentXML(const MarkdownNodes &nodes, const ExportSettings &settings)
{
    // Starts the numbering again at id 1, so that a writer used twice does not carry over the
    // lists of the first document.
    m_lists.clear();
    QString out;
    // Only a guess to spare reallocations; the string grows past it when needed.
    out.reserve(4096 + qsizetype(nodes.size()) * 256);
    out += QLatin1String(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
        "xmlns:wp=\"http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing\">\n"
        "<w:body>\n");
    for (const MarkdownNode &node : nodes)
        block(out, node, 0);
    // The section properties have to be the last child of w:body, hence after all blocks.
    section(out, settings);
    out += QLatin1String("</w:body>\n</w:document>\n");
    return out;
}

QLatin1String DocxDocumentWriter::rtlProperties() const
{
    // A right-to-left paragraph starts at the right; an explicit "right"
    // would mean its end, the left, to Word and LibreOffice alike.
    return m_direction == TextDirection::rtl ? QLatin1String("<w:bidi/>") : QLatin1String();
}

void DocxDocumentWriter::appendParagraph(QString &out, const QString &properties, QStringView runs)
{
    out += QLatin1String("<w:p>");
    if (!properties.isEmpty()) {
        out += QLatin1String("<w:pPr>");
        out += properties;
        out += QLatin1String("</w:pPr>");
    }
    out += runs;
    out += QLatin1String("</w:p>\n");
}

void DocxDocumentWriter::section(QString &out, const ExportSettings &settings) const
{
    using namespace DocxXml;
    const QSizeF page = settings.pageSize();
    // Clamps in points and multiplies by 20 afterwards, so a huge setting cannot overflow: 72
    // points become 1440 twips. The lower limit differs because the schema allows negative top and
    // bottom margins but no negative left and right ones.
    const auto margin = [](int64_t points, int64_t minimum) {
        return clamped(points, minimum / 20, maxTwips / 20) * 20;
    };
    out += QLatin1String("<w:sectPr><w:pgSz w:w=\"");
    out += QString::number(pointsToTwips(page.width(), minPageTwips, maxTwips, 12240));
    out += QLatin1String("\" w:h=\"");
    out += QString::number(pointsToTwips(page.height(), minPageTwips, maxTwips, 15840));
    out += QLatin1String("\"/><w:pgMar w:top=\"");
    out += QString::number(margin(settings.marginTop, -maxTwips));
    out += QLatin1String("\" w:right=\"");
    out += QString::number(margin(settings.marginRight, 0));
    out += QLatin1String("\" w:bottom=\"");
    out += QString::number(margin(settings.marginBottom, -maxTwips));
    out += QLatin1String("\" w:left=\"");
    out += QString::number(margin(settings.marginLeft, 0));
    out += QLatin1String("\" w:header=\"720\" w:footer=\"720\" w:gutter=\"0\"/><w:cols w:space=\"720\"/>");
    // Sets the direction of the section itself; paragraphs carry their own w:bidi through
    // rtlProperties.
    if (m_direction == TextDirection::rtl)
        out += QLatin1String("<w:bidi/>");
    out += QLatin1String("</w:sectPr>\n");
}

// Writes the nodes an inline pass set aside. It is called after the paragraph they were met in has
// been closed, since a w:p cannot hold another.
void DocxDocumentWriter::blocks(QString &out, const Deferred &nodes, int depth)
{
    for (const MarkdownNode *node : nodes)
        block(out, *node, depth);
}

// The depth is the list nesting level and decides the w:ilvl of lists met below. listItem and
// taskItem raise it for what they contain; the other writers pass it on unchanged.
void DocxDocumentWriter::block(QString &out, const MarkdownNode &node, int depth)
{
    switch (node.kind) {
    case Kind::heading:
        heading(out, node, depth);
        return;
    case Kind::paragraph:
        paragraph(out, node, depth);
        return;
    case Kind::codeBlock:
        codeBlock(out, node);
        return;
    case Kind::blockquote:
        quote(out, node, depth);
        return;
    case Kind::unorderedList:
    case Kind::orderedList:
        list(out, node, depth);
        return;
    case Kind::thematicBreak:
        out += QLatin1String("<w:p><w:pPr><w:pBdr><w:bottom w:val=\"single\" w:sz=\"6\" w:space=\"1\" "
                             "w:color=\"auto\"/></w:pBdr></w:pPr></w:p>\n");
        return;
    case Kind::table:
        table(out, node, depth);
        return;
    case Kind::taskListItem:
        taskItem(out, node, depth);
        return;
    case Kind::html:
    case Kind::text:
        // Both kinds are tested because a marker may reach the block level either as raw HTML or
        // as text. Text that is no marker goes on to the plain paragraph below.
        if (isPageBreakText(QStringView(node.text).trimmed())) {
            appendPageBreakParagraph(out);
            return;
        }
        if (node.kind == Kind::html)
            return;   // raw HTML has no Word form
        break;
    case Kind::listItem:
    case Kind::emphasis:
    case Kind::strong:
    case Kind::strikethrough:
    case Kind::code:
    case Kind::link:
    case Kind::image:
    case Kind::lineBreak:
    case Kind::softBreak:
        break;
    }
    // Runs where a paragraph belongs (a list item outside a list, inline
    // content at block level): a plain paragraph of their own.
    QString runs;
    Deferred after;
    // This cannot loop: the kinds that get here are all ones inlineNode writes as runs or opens
    // up, never ones it sets aside, so a node does not come back to block through its own deferred
    // list.
    inlineNode(runs, after, node);
    appendParagraph(out, rtlProperties(), runs);
    blocks(out, after, depth);
}

void DocxDocumentWriter::inlineNodes(QString &out, Deferred &after, const MarkdownNodes &nodes)
{
    for (const MarkdownNode &node : nodes)
        inlineNode(out, after, node);
}

// Writes runs only, never a w:p, as the caller wraps the result in a paragraph. The switch has no
// default, so a compiler that warns about unhandled enumerators points here when a kind is added.
void DocxDocumentWriter::inlineNode(QString &out, Deferred &after, const MarkdownNode &node)
{
    switch (node.kind) {
    case Kind::text:
        // A marker alone where runs stand breaks the page there; among other
        // words it is text like any other.
        if (isPageBreakText(QStringView(node.text).trimmed()))
            out += pageBreakRun;
        else
            appendRun(out, node.text);
        return;
    case Kind::emphasis:
        formatted(out, after, node, italic);
        return;
    case Kind::strong:
        formatted(out, after, node, bold);
        return;
    case Kind::strikethrough:
        formatted(out, after, node, strike);
        return;
    case Kind::code:
        // The joined string is a temporary that the view parameter refers to; it lives until the
        // call has returned, which is long enough because appendRun copies it into the output.
        appendRun(out, node.text, QString(courier + codeShading));
        return;
    case Kind::link: {
        // Written as plain text, which needs no relationship entry: a link "docs" to guide.html
        // becomes "docs (guide.html)". Formatting inside the link text is lost, as only its
        // characters are collected.
        QString text;
        appendLinkText(text, node.content);
        text += QLatin1String(" (");
        text += node.destination;
        text += QLatin1Char(')');
        appendRun(out, text);
        return;
    }
    case Kind::image:
        // The picture is not embedded; two coloured runs stand in for it. With the alt text "Logo"
        // and the source logo.png they read "[IMAGE: Logo] (Source: logo.png)"; without alt text
        // the source appears in both. The second run is 8 points high, since w:sz counts
        // half-points.
        appendRun(out, QString(QLatin1String("[IMAGE: ") + (node.alt.isEmpty() ? node.source : node.alt)
                               + QLatin1Char(']')),
                  u"<w:color w:val=\"996600\"/><w:shd w:val=\"clear\" w:fill=\"FFF8E1\"/>");
        appendRun(out, QString(QLatin1String(" (Source: ") + node.source + QLatin1Char(')')),
                  u"<w:color w:val=\"999999\"/><w:sz w:val=\"16\"/>");
        return;
    case Kind::lineBreak:
        out += QLatin1String("<w:r><w:br/></w:r>");
        return;
    case Kind::softBreak:
        // A line end in the source is a blank in the text; without it the words around it would
        // join.
        appendRun(out, u" ");
        return;
    case Kind::html:
        // Inline HTML is dropped unless it is a page-break marker.
        if (isPageBreakText(QStringView(node.text).trimmed()))
            out += pageBreakRun;
        return;
    case Kind::paragraph:
    case Kind::listItem:
        // Their content flows into the paragraph being built. This is how the paragraph inside a
        // list item comes to stand next to the item's number instead of below it.
        inlineNodes(out, after, node.content);
        return;
    case Kind::heading:
    case Kind::thematicBreak:
    case Kind::codeBlock:
    case Kind::blockquote:
    case Kind::unorderedList:
    case Kind::orderedList:
    case Kind::table:
    case Kind::taskListItem:
        // These form paragraphs or tables of their own, so just a pointer is kept. It points into
        // the tree, which outlives the deferred list.
        after.push_back(&node);
        return;
    }
}

void DocxDocumentWriter::formatted(QString &out, Deferred &after, const MarkdownNode &node, QLatin1String property)
{
    const QString properties = property;
    for (const MarkdownNode &child : node.content) {
        // Only direct text children get the property; other children go back through inlineNode,
        // which applies their own formatting. Text handled here is not tested for a page-break
        // marker, so an emphasised marker stays as words.
        if (child.kind == Kind::text)
            appendRun(out, child.text, properties);
        else
            inlineNode(out, after, child);
    }
}

void DocxDocumentWriter::paragraph(QString &out, const MarkdownNode &node, int depth)
{
    // Tested on the whole paragraph first: inlineNode looks at one text node at a time and would
    // write a marker split over several nodes as words.
    if (isPageBreakParagraph(node)) {
        appendPageBreakParagraph(out);
        return;
    }
    QString runs;
    Deferred after;
    inlineNodes(runs, after, node.content);
    // The paragraph is closed before the deferred nodes are written, so they follow it in the
    // output even when text came after them in the tree.
    appendParagraph(out, rtlProperties(), runs);
    blocks(out, after, depth);
}

void DocxDocumentWriter::heading(QString &out, const MarkdownNode &node, int depth)
{
    QString runs;
    Deferred after;
    inlineNodes(runs, after, node.content);
    // Styles exist for Heading1 to Heading6 only, so level 0 becomes Heading1 and level 9 becomes
    // Heading6. The style has to come first in w:pPr, with the direction after it.
    const QString properties = QLatin1String("<w:pStyle w:val=\"Heading")
                               + QString::number(std::clamp(node.level, 1, 6)) + QLatin1String("\"/>")
                               + rtlProperties();
    appendParagraph(out, properties, runs);
    blocks(out, after, depth);
}

void DocxDocumentWriter::quote(QString &out, const MarkdownNode &node, int depth)
{
    // Quotes keep their left bar and indent in either direction, hence no
    // right-to-left properties.
    const QLatin1String properties("<w:pStyle w:val=\"Quote\"/><w:pBdr><w:left w:val=\"single\" w:sz=\"24\" "
                                   "w:space=\"4\" w:color=\"CCCCCC\"/></w:pBdr><w:ind w:left=\"720\"/>");
    for (const MarkdownNode &child : node.content) {
        // The bar and indent belong to direct paragraphs. Other children, such as a list, a code
        // block or a nested quote, are written by block with the properties of their own kind.
        if (child.kind != Kind::paragraph) {
            block(out, child, depth);
            continue;
        }
        QString runs;
        Deferred after;
        // A marker that is a single text node still breaks the page here, through inlineNode, but
        // inside a quoted paragraph.
        inlineNodes(runs, after, child.content);
        appendParagraph(out, properties, runs);
        blocks(out, after, depth);
    }
}

void DocxDocumentWriter::list(QString &out, const MarkdownNode &node, int depth)
{
    // Leaves before anything is recorded, so an empty list uses up no numbering id.
    if (node.items.empty())
        return;
    const bool ordered = node.kind == Kind::orderedList;
    // The level is capped exactly as in listItem, so that the start number set in numbering.xml
    // applies to the level the items use. A negative start becomes 0; bullets ignore the value.
    m_lists.push_back({ordered, std::min(depth, maxListLevel), ordered ? std::max(node.start, 0) : 1});
    // The size after the push is the id, so ids begin at 1; Word takes numId 0 to mean no
    // numbering. It is read before the items are written because nested lists push entries too: an
    // outer list gets 1, a list inside it 2, the next top-level list 3.
    const int numId = int(m_lists.size());
    for (const MarkdownNodes &item : node.items)
        listItem(out, item, numId, depth);
}

void DocxDocumentWriter::listItem(QString &out, const MarkdownNodes &item, int numId, int depth)
{
    QString runs;
    Deferred after;
    inlineNodes(runs, after, item);
    // A task item is its own paragraph, with its box instead of a number.
    const bool taskOnly = runs.isEmpty() && !item.empty() && item.front().kind == Kind::taskListItem;
    if (!taskOnly) {
        // Word knows nine levels, 0 to 8: a list at depth 10 is written at level 8.
        const QString properties = QLatin1String("<w:pStyle w:val=\"ListParagraph\"/><w:numPr><w:ilvl w:val=\"")
                                   + QString::number(std::min(depth, maxListLevel))
                                   + QLatin1String("\"/><w:numId w:val=\"") + QString::number(numId)
                                   + QLatin1String("\"/></w:numPr>") + rtlProperties();
        appendParagraph(out, properties, runs);
    }
    // A task item stays at this item's depth because it replaces the item's own paragraph.
    // Everything else lies inside the item, so a list nested in a top-level one is written with
    // depth 1.
    for (const MarkdownNode *node : after) {
        if (node->kind == Kind::taskListItem)
            taskItem(out, *node, depth);
        else
            block(out, *node, depth + 1);
    }
}

void DocxDocumentWriter::taskItem(QString &out, const MarkdownNode &node, int depth)
{
    // The box is a run of its own ahead of the content, with a blank to part it from the text.
    QString runs = node.checked ? QStringLiteral("<w:r><w:t xml:space=\"preserve\">\u2611 </w:t></w:r>")
                                : QStringLiteral("<w:r><w:t xml:space=\"preserve\">\u2610 </w:t></w:r>");
    Deferred after;
    inlineNodes(runs, after, node.content);
    QString properties = QStringLiteral("<w:pStyle w:val=\"ListParagraph\"/>");
    // Schema order: bidi before the indent.
    properties += rtlProperties();
    properties += QLatin1String("<w:ind w:left=\"720\"/>");
    appendParagraph(out, properties, runs);
    // One level deeper, as in listItem, so a list inside a task item is indented below it.
    blocks(out, after, depth + 1);
}

void DocxDocumentWriter::codeBlock(QString &out, const MarkdownNode &node)
{
    if (isDiagram(node)) {
        // A block that was never numbered gives -1, and a numbered one that did not render has no
        // entry in png. In both cases the diagram's source is written as code, so its content is
        // not lost.
        const int number = m_diagrams.numberOf.value(&node, -1);
        const auto png = m_diagrams.png.constFind(number);
        if (number >= 0 && png != m_diagrams.png.cend()) {
            diagram(out, number, *png);
            return;
        }
    }
    codeParagraphs(out, node.text);
}

void DocxDocumentWriter::codeParagraphs(QString &out, const QString &code)
{
    // Each line becomes a paragraph, because a newline inside w:t would show as a mere blank.
    // Empty lines are kept: "a", an empty line and "b" give three paragraphs. The Code style sets
    // no space between them, so they read as one block.
    for (const QStringView line : QStringView(code).split(QLatin1Char('\n'))) {
        out += QLatin1String("<w:p><w:pPr><w:pStyle w:val=\"Code\"/></w:pPr><w:r><w:rPr>");
        out += courier;
        out += QLatin1String("</w:rPr><w:t xml:space=\"preserve\">");
        appendEscaped(out, line);
        out += QLatin1String("</w:t></w:r></w:p>\n");
    }
}

void DocxDocumentWriter::diagram(QString &out, int number, const QByteArray &png)
{
    // The size is worked out once and written twice, as the room kept in the line and as the size
    // of the picture itself, so the two agree.
    const DocxXml::Extent extent = DocxXml::pictureExtent(DocxXml::pngPixelSize(png));
    const QString cx = QString::number(extent.cx);
    const QString cy = QString::number(extent.cy);
    // Drawing ids begin at 1 while diagram numbers begin at 0. The first diagram has id 1 but
    // keeps the name mermaid_0.png and the relationship rIdMermaid0.
    const QString id = QString::number(number + 1);
    out += QLatin1String("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr><w:r><w:drawing>"
                         "<wp:inline distT=\"0\" distB=\"0\" distL=\"0\" distR=\"0\"><wp:extent cx=\"");
    out += cx + QLatin1String("\" cy=\"") + cy;
    out += QLatin1String("\"/><wp:docPr id=\"") + id + QLatin1String("\" name=\"Mermaid Diagram ") + id;
    out += QLatin1String("\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\">"
                         "<a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                         "<pic:pic xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\">"
                         "<pic:nvPicPr><pic:cNvPr id=\"");
    out += id + QLatin1String("\" name=\"mermaid_") + QString::number(number);
    // Must match the id that documentRelationshipsXML writes for the same number, or Word finds no
    // picture. The a and pic namespaces are declared on the elements here because the document
    // root does not declare them.
    out += QLatin1String(".png\"/><pic:cNvPicPr/></pic:nvPicPr><pic:blipFill><a:blip r:embed=\"rIdMermaid");
    out += QString::number(number);
    out += QLatin1String("\"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill><pic:spPr><a:xfrm>"
                         "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"");
    out += cx + QLatin1String("\" cy=\"") + cy;
    out += QLatin1String("\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></pic:spPr></pic:pic>"
                         "</a:graphicData></a:graphic></wp:inline></w:drawing></w:r></w:p>\n");
}

void DocxDocumentWriter::table(QString &out, const MarkdownNode &node, int depth)
{
    // The widest row decides the grid: a header of two cells above a row of three gives three
    // columns. Shorter rows are not filled up.
    size_t columns = node.header.size();
    for (const TableRow &row : node.rows)
        columns = std::max(columns, row.size());
    if (columns == 0)
        return;   // a table without cells is no table Word can open

    out += QLatin1String("<w:tbl><w:tblPr><w:tblStyle w:val=\"TableGrid\"/>");
    // Reverses the order of the columns on the page. The schema wants it between the table style
    // and the width.
    if (m_direction == TextDirection::rtl)
        out += QLatin1String("<w:bidiVisual/>");
    // A width of type pct counts fiftieths of a percent, so 5000 is the full text width.
    out += QLatin1String("<w:tblW w:w=\"5000\" w:type=\"pct\"/><w:tblBorders>");
    out += borders;
    out += QLatin1String("</w:tblBorders></w:tblPr><w:tblGrid>");
    // The grid is required; equal columns that the full-width table spreads.
    const QString gridColumn = QLatin1String("<w:gridCol w:w=\"") + QString::number(std::max<qint64>(9360 / qint64(columns), 1))
                               + QLatin1String("\"/>");
    // The column width is 9360 divided by the count, 3120 for three columns, and at least 1 so
    // that a very wide table does not round down to zero.
    for (size_t i = 0; i < columns; ++i)
        out += gridColumn;
    out += QLatin1String("</w:tblGrid>\n");

    const QLatin1String bidi = m_direction == TextDirection::rtl ? QLatin1String("<w:bidi/>") : QLatin1String();
    // Writes one cell straight into out. Its runs are collected separately so that an empty cell
    // can be noticed and blocks found inside can follow the cell's first paragraph.
    const auto cell = [&](const TableCell &cell, TableAlignment alignment, bool header) {
        out += QLatin1String("<w:tc>");
        if (header)
            out += QLatin1String("<w:tcPr><w:shd w:val=\"clear\" w:fill=\"F0F0F0\"/></w:tcPr>");
        out += QLatin1String("<w:p><w:pPr>");
        out += bidi;
        out += QLatin1String("<w:jc w:val=\"");
        out += alignmentValue(alignment, m_direction);
        out += QLatin1String("\"/></w:pPr>");
        QString runs;
        Deferred after;
        cellRuns(runs, after, cell.content, header);
        // Even an empty cell needs its paragraph; the empty run, bold in a header, is put in for
        // it.
        if (!runs.isEmpty())
            out += runs;
        else if (header)
            out += QLatin1String("<w:r><w:rPr><w:b/></w:rPr><w:t></w:t></w:r>");
        else
            out += QLatin1String("<w:r><w:t></w:t></w:r>");
        out += QLatin1String("</w:p>");
        if (!after.empty()) {
            blocks(out, after, depth);
            out += QLatin1String("<w:p/>");   // a cell ends in a paragraph
        }
        out += QLatin1String("</w:tc>");
    };

    if (!node.header.empty()) {
        out += QLatin1String("<w:tr>");
        for (const TableCell &header : node.header)
            cell(header, header.alignment, true);
        out += QLatin1String("</w:tr>\n");
    }
    for (const TableRow &row : node.rows) {
        if (row.empty())
            continue;   // Word rejects a row without cells
        out += QLatin1String("<w:tr>");
        for (size_t column = 0; column < row.size(); ++column) {
            // The header's alignment rules its whole column. A cell beyond the header, such as the
            // third one under two header cells, uses its own.
            const TableAlignment alignment =
                column < node.header.size() ? node.header[column].alignment : row[column].alignment;
            cell(row[column], alignment, false);
        }
        out += QLatin1String("</w:tr>\n");
    }
    out += QLatin1String("</w:tbl>\n");
}

// Does the work of inlineNodes for a cell, but carries the header's bold into text, emphasis and
// code. Kinds left to inlineNode do not get it.
void DocxDocumentWriter::cellRuns(QString &out, Deferred &after, const MarkdownNodes &content, bool header)
{
    const QString boldIfHeader = header ? QString(bold) : QString();
    for (const MarkdownNode &node : content) {
        switch (node.kind) {
        case Kind::text:
            // No marker test here, unlike in inlineNode: in a cell the text of a page-break marker
            // stays as words.
            appendRun(out, node.text, boldIfHeader);
            break;
        case Kind::emphasis:
        case Kind::strong: {
            // Strong text is bold in a header or not, so bold is not added twice; emphasis in a
            // header becomes bold and italic, elsewhere just italic.
            const QString properties = node.kind == Kind::strong ? QString(bold) : boldIfHeader + italic;
            // Links and other inline content inside stay, unformatted.
            for (const MarkdownNode &child : node.content) {
                if (child.kind == Kind::text)
                    appendRun(out, child.text, properties);
                else
                    inlineNode(out, after, child);
            }
            break;
        }
        case Kind::code:
            appendRun(out, node.text, QString(courier + boldIfHeader + codeShading));
            break;
        default:
            inlineNode(out, after, node);
            break;
        }
    }
}
