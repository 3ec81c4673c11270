#include "preview/LongParagraphs.h"

#include "preview/PreviewBlockDiff.h"

#include <QList>

#include <algorithm>
#include <optional>

namespace LongParagraphs {
namespace {

const QLatin1String PieceClass(" class=\"tp-piece\"");
const QLatin1String LastPieceClass(" class=\"tp-piece tp-piece-last\"");
const QLatin1String ParagraphEnd("</p>");

// Where a piece may end: one time in this many, at a space past the shortest
// piece. Pieces then hold some hundreds of characters more than the shortest.
constexpr uint CutOneIn = 64;
// The characters before a space that decide whether a piece ends there.
constexpr qsizetype DecidingCharacters = 16;

// The elements a paragraph's text is cut between: phrasing elements, which a
// browser never closes the paragraph for (a division or a table in the middle
// of one would). A paragraph with any other element stays whole.
bool isPhrasingElement(QStringView name)
{
    static const QLatin1String names[] = {
        QLatin1String("a"),    QLatin1String("abbr"), QLatin1String("b"),    QLatin1String("bdi"),
        QLatin1String("bdo"),  QLatin1String("cite"), QLatin1String("code"), QLatin1String("data"),
        QLatin1String("del"),  QLatin1String("dfn"),  QLatin1String("em"),   QLatin1String("i"),
        QLatin1String("ins"),  QLatin1String("kbd"),  QLatin1String("mark"), QLatin1String("q"),
        QLatin1String("s"),    QLatin1String("samp"), QLatin1String("small"), QLatin1String("span"),
        QLatin1String("strong"), QLatin1String("sub"), QLatin1String("sup"), QLatin1String("time"),
        QLatin1String("u"),    QLatin1String("var")};
    for (QLatin1String known : names) {
        if (name.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool isVoidPhrasingElement(QStringView name)
{
    static const QLatin1String names[] = {QLatin1String("br"), QLatin1String("img"), QLatin1String("input"),
                                          QLatin1String("wbr")};
    for (QLatin1String known : names) {
        if (name.compare(known, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Decided by the characters before the space only, so that the same text cuts
// at the same places wherever it stands.
bool cutsHere(QStringView inner, qsizetype space)
{
    uint hash = 2166136261u;
    for (qsizetype i = std::max<qsizetype>(0, space - DecidingCharacters); i < space; ++i)
        hash = (hash ^ inner.at(i).unicode()) * 16777619u;
    return hash % CutOneIn == 0;
}

// The places in a paragraph's content after which a piece ends; none when the
// content holds markup the scan does not follow.
std::optional<QList<qsizetype>> cutsIn(QStringView inner)
{
    QList<qsizetype> cuts;
    qsizetype pieceStart = 0;
    int depth = 0;
    for (qsizetype i = 0; i < inner.size();) {
        const QChar c = inner.at(i);
        if (c == u'<') {
            if (inner.mid(i, 2) == QLatin1String("<!") || inner.mid(i, 2) == QLatin1String("<?"))
                return std::nullopt;
            const qsizetype end = PreviewBlockDiff::tagEnd(inner, i);
            if (end < 0)
                return std::nullopt;
            const bool closing = inner.mid(i, 2) == QLatin1String("</");
            qsizetype nameEnd = i + (closing ? 2 : 1);
            while (nameEnd < end && (inner.at(nameEnd).isLetterOrNumber() || inner.at(nameEnd) == u'-'))
                ++nameEnd;
            const QStringView name = inner.mid(i + (closing ? 2 : 1), nameEnd - i - (closing ? 2 : 1));
            if (name.isEmpty())
                return std::nullopt;
            if (isVoidPhrasingElement(name)) {
                if (closing)
                    return std::nullopt;
            } else if (!isPhrasingElement(name) || inner.at(end - 2) == u'/') {
                return std::nullopt;
            } else if (closing) {
                if (--depth < 0)
                    return std::nullopt;
            } else {
                ++depth;
            }
            i = end;
            continue;
        }
        if ((c == u' ' || c == u'\n') && depth == 0) {
            const qsizetype length = i + 1 - pieceStart;
            // The last piece must not come out short: it stays with the one
            // before.
            const bool roomAfter = inner.size() - (i + 1) >= shortestPiece;
            if (roomAfter && (length >= longestPiece || (length >= shortestPiece && cutsHere(inner, i)))) {
                cuts.append(i + 1);
                pieceStart = i + 1;
            }
        }
        ++i;
    }
    if (depth != 0)
        return std::nullopt;
    return cuts;
}

// The length of a paragraph's start tag as the renderer writes it (`<p>`, or
// with its source line), 0 for any other.
qsizetype paragraphStartTag(QStringView html)
{
    if (html.startsWith(QLatin1String("<p>")))
        return 3;
    const QLatin1String withLine("<p data-source-line=\"");
    if (!html.startsWith(withLine))
        return 0;
    qsizetype at = withLine.size();
    while (at < html.size() && html.at(at).isDigit())
        ++at;
    if (at == withLine.size() || html.mid(at, 2) != QLatin1String("\">"))
        return 0;
    return at + 2;
}

// A paragraph element (no white space around it) in pieces, and each piece's
// [start, end) in them; empty when it stays whole.
struct Pieces
{
    QString html;
    QList<PreviewBlockDiff::Range> elements;
};

Pieces paragraphInPieces(QStringView element)
{
    if (element.size() <= longestWhole || !element.endsWith(ParagraphEnd))
        return {};
    const qsizetype startTag = paragraphStartTag(element);
    if (startTag == 0)
        return {};
    const QStringView inner = element.mid(startTag, element.size() - startTag - ParagraphEnd.size());
    const std::optional<QList<qsizetype>> cuts = cutsIn(inner);
    if (!cuts || cuts->isEmpty())
        return {};
    Pieces pieces;
    QString &out = pieces.html;
    out.reserve(element.size() + (cuts->size() + 1) * (LastPieceClass.size() + 8));
    pieces.elements.reserve(cuts->size() + 1);
    // The first piece keeps the paragraph's own attributes.
    out += element.left(startTag - 1);
    out += PieceClass;
    out += u'>';
    qsizetype from = 0;
    qsizetype pieceStart = 0;
    for (qsizetype cut : *cuts) {
        out += inner.mid(from, cut - from);
        out += ParagraphEnd;
        pieces.elements.append({pieceStart, out.size()});
        pieceStart = out.size();
        out += QLatin1String("<p");
        out += cut == cuts->constLast() ? LastPieceClass : PieceClass;
        out += u'>';
        from = cut;
    }
    out += inner.mid(from);
    out += ParagraphEnd;
    pieces.elements.append({pieceStart, out.size()});
    return pieces;
}

} // namespace

Block blockInPieces(const QString &html)
{
    std::optional<QList<PreviewBlockDiff::Range>> elements = PreviewBlockDiff::elementsOf(html);
    // A long block of one paragraph, with white space after it at most.
    if (html.size() <= longestWhole || !elements || elements->size() != 1 || elements->first().first != 0)
        return {html, std::move(elements)};
    const qsizetype end = elements->first().second;
    Pieces pieces = paragraphInPieces(QStringView(html).left(end));
    if (pieces.html.isEmpty())
        return {html, std::move(elements)};
    pieces.html += QStringView(html).mid(end);
    return {std::move(pieces.html), std::move(pieces.elements)};
}

Page pageInPieces(const QString &page)
{
    std::optional<PreviewBlockDiff::PageBlocks> blocks = PreviewBlockDiff::split(page);
    if (page.size() <= longestWhole || !blocks)
        return {page, std::move(blocks)};
    QString out;
    // The blocks of `out`: a block left whole is moved by what the pieces
    // before it added; a paragraph cut gives way to its pieces.
    QList<PreviewBlockDiff::Range> outBlocks;
    qsizetype copied = 0;
    for (const PreviewBlockDiff::Range &block : std::as_const(blocks->blocks)) {
        const Pieces pieces = block.second - block.first <= longestWhole
                                  ? Pieces{}
                                  : paragraphInPieces(QStringView(page).mid(block.first, block.second - block.first));
        const qsizetype shift = out.size() - copied;
        if (pieces.html.isEmpty()) {
            outBlocks.append({block.first + shift, block.second + shift});
            continue;
        }
        if (out.isEmpty())
            out.reserve(page.size() + page.size() / 256);
        out += QStringView(page).mid(copied, block.first - copied);
        for (const PreviewBlockDiff::Range &piece : pieces.elements)
            outBlocks.append({out.size() + piece.first, out.size() + piece.second});
        out += pieces.html;
        copied = block.second;
    }
    if (copied == 0)
        return {page, std::move(blocks)};
    blocks->contentEnd += out.size() - copied;
    out += QStringView(page).mid(copied);
    blocks->blocks = std::move(outBlocks);
    blocks->page = out;
    return {std::move(out), std::move(blocks)};
}

} // namespace LongParagraphs
