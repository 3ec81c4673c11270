#include "preview/PreviewBlockDiff.h"

#include <algorithm>
#include <atomic>
#include <iterator>

namespace PreviewBlockDiff {
namespace {

const QLatin1String ArticleStart("<article class=\"markdown-body\">");

bool isVoidElement(QStringView name)
{
    static const QLatin1String names[] = {
        QLatin1String("area"),  QLatin1String("base"), QLatin1String("br"),    QLatin1String("col"),
        QLatin1String("embed"), QLatin1String("hr"),   QLatin1String("img"),   QLatin1String("input"),
        QLatin1String("link"),  QLatin1String("meta"), QLatin1String("source"), QLatin1String("track"),
        QLatin1String("wbr")};
    return std::any_of(std::begin(names), std::end(names),
                       [name](QLatin1String known) { return name.compare(known, Qt::CaseInsensitive) == 0; });
}

bool isRawTextElement(QStringView name)
{
    return name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("textarea"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0;
}

// Start tags before which a browser closes an open paragraph: a division in
// a paragraph (an embed's card) stands beside it in the page.
bool closesParagraph(QStringView name)
{
    static const QLatin1String names[] = {
        QLatin1String("address"), QLatin1String("article"), QLatin1String("aside"),   QLatin1String("blockquote"),
        QLatin1String("center"),  QLatin1String("details"), QLatin1String("dialog"),  QLatin1String("dir"),
        QLatin1String("div"),     QLatin1String("dl"),      QLatin1String("fieldset"), QLatin1String("figcaption"),
        QLatin1String("figure"),  QLatin1String("footer"),  QLatin1String("form"),    QLatin1String("h1"),
        QLatin1String("h2"),      QLatin1String("h3"),      QLatin1String("h4"),      QLatin1String("h5"),
        QLatin1String("h6"),      QLatin1String("header"),  QLatin1String("hgroup"),  QLatin1String("hr"),
        QLatin1String("listing"), QLatin1String("main"),    QLatin1String("menu"),    QLatin1String("nav"),
        QLatin1String("ol"),      QLatin1String("p"),       QLatin1String("plaintext"), QLatin1String("pre"),
        QLatin1String("search"),  QLatin1String("section"), QLatin1String("summary"), QLatin1String("table"),
        QLatin1String("ul"),      QLatin1String("xmp")};
    return std::any_of(std::begin(names), std::end(names),
                       [name](QLatin1String known) { return name.compare(known, Qt::CaseInsensitive) == 0; });
}

bool isParagraph(QStringView name)
{
    return name.compare(QLatin1String("p"), Qt::CaseInsensitive) == 0;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':');
}


// Scans `page` from `from` at the top level of the article's content,
// appending each element's range to `blocks`, up to a top-level end tag of
// the article or the end of `page`: where it stopped, or -1 where it cannot
// follow the markup or elements are still open at the end.
qsizetype scanContent(QStringView page, qsizetype from, QList<Range> &blocks)
{
    // Open elements; an end tag must close the innermost one, else the
    // scanner gives up rather than guess how the browser mends the markup.
    QList<QStringView> open;
    qsizetype blockStart = -1;
    qsizetype i = from;
    while (i < page.size()) {
        const QChar c = page.at(i);
        if (c != QLatin1Char('<')) {
            if (open.isEmpty() && !c.isSpace())
                return -1;
            ++i;
            continue;
        }
        if (page.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = page.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0 || open.isEmpty())
                return -1;
            i = end + 3;
            continue;
        }
        const qsizetype end = tagEnd(page, i);
        if (end < 0)
            return -1;
        const bool isEndTag = i + 1 < page.size() && page.at(i + 1) == QLatin1Char('/');
        const qsizetype nameStart = i + (isEndTag ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < page.size() && isNameChar(page.at(nameEnd)))
            ++nameEnd;
        const QStringView name = page.mid(nameStart, nameEnd - nameStart);
        if (name.isEmpty())
            return -1;
        if (isEndTag) {
            // A paragraph's end tag without its paragraph (the paragraph
            // was closed before a division) is an empty paragraph of its own.
            if (open.isEmpty() && isParagraph(name)) {
                blocks.append({i, end});
                i = end;
                continue;
            }
            if (open.isEmpty())
                return name.compare(QLatin1String("article"), Qt::CaseInsensitive) == 0 ? i : -1;
            if (open.constLast().compare(name, Qt::CaseInsensitive) != 0)
                return -1;
            open.removeLast();
            if (open.isEmpty())
                blocks.append({blockStart, end});
            i = end;
            continue;
        }
        if (!open.isEmpty() && isParagraph(open.constFirst()) && closesParagraph(name)) {
            // The browser closes the top-level paragraph here, and whatever
            // phrasing element is open in it: only a bare one is followed.
            if (open.size() > 1)
                return -1;
            blocks.append({blockStart, i});
            open.clear();
        }
        if (open.isEmpty())
            blockStart = i;
        qsizetype elementEnd = -1;
        if (isVoidElement(name) || page.at(end - 2) == QLatin1Char('/')) {
            elementEnd = end;
        } else if (isRawTextElement(name)) {
            const qsizetype close = page.indexOf(QLatin1String("</") + name.toString(), end, Qt::CaseInsensitive);
            const qsizetype closeEnd = close < 0 ? -1 : page.indexOf(QLatin1Char('>'), close);
            if (closeEnd < 0)
                return -1;
            elementEnd = closeEnd + 1;
        } else {
            open.append(name);
            i = end;
            continue;
        }
        if (open.isEmpty())
            blocks.append({blockStart, elementEnd});
        i = elementEnd;
    }
    return open.isEmpty() ? i : -1;
}

} // namespace

qsizetype tagEnd(QStringView page, qsizetype at)
{
    QChar quote;
    for (qsizetype i = at + 1; i < page.size(); ++i) {
        const QChar c = page.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
        } else if (c == QLatin1Char('>')) {
            return i + 1;
        }
    }
    return -1;
}

std::optional<PageBlocks> split(const QString &page)
{
    const qsizetype article = page.indexOf(ArticleStart);
    if (article < 0)
        return std::nullopt;
    PageBlocks result;
    result.page = page;
    result.contentStart = article + ArticleStart.size();
    const qsizetype end = scanContent(page, result.contentStart, result.blocks);
    if (end < 0 || end == page.size())
        return std::nullopt;
    result.contentEnd = end;
    return result;
}

std::optional<QList<Range>> elementsOf(QStringView piece)
{
    QList<Range> elements;
    if (scanContent(piece, 0, elements) != piece.size())
        return std::nullopt;
    return elements;
}

std::optional<PageBlocks> fromPieces(const QString &page, qsizetype bodyStart, qsizetype bodyEnd,
                                     QList<Range> blocks)
{
    // The scan of the whole page would reach the pieces through white space
    // only, and leave them for the article's end tag.
    const qsizetype article = page.indexOf(ArticleStart);
    if (article < 0 || article + ArticleStart.size() > bodyStart)
        return std::nullopt;
    PageBlocks result;
    result.page = page;
    result.contentStart = article + ArticleStart.size();
    if (!QStringView(page).mid(result.contentStart, bodyStart - result.contentStart).trimmed().isEmpty())
        return std::nullopt;
    QList<Range> after;
    const qsizetype end = scanContent(page, bodyEnd, after);
    if (end < 0 || end == page.size() || !after.isEmpty())
        return std::nullopt;
    result.contentEnd = end;
    result.blocks = std::move(blocks);
    return result;
}

quint64 newPageNumber()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

namespace {

// The page's text of blocks [first, last) of `next`, with the white space
// between them. Blocks that take the place of others stand where those stood,
// between the gaps that were around them; blocks put in where none went stand
// beside a gap that stays, so they bring the one between them and their
// neighbour (before them, or after them at the start of the article), and
// the page holds the white space a fresh one of the same text holds.
QString insertedHTML(const PageBlocks &next, qsizetype first, qsizetype last, qsizetype removeCount)
{
    if (last <= first)
        return {};
    qsizetype from = next.blocks[first].first;
    qsizetype to = next.blocks[last - 1].second;
    if (removeCount == 0) {
        if (first > 0)
            from = next.blocks[first - 1].second;
        else if (last < next.blocks.size())
            to = next.blocks[last].first;
    }
    return next.page.mid(from, to - from);
}

} // namespace

std::optional<BlockPatch> diff(const PageBlocks &shown, const PageBlocks &next)
{
    if (QStringView(shown.page).left(shown.contentStart) != QStringView(next.page).left(next.contentStart)
        || QStringView(shown.page).mid(shown.contentEnd) != QStringView(next.page).mid(next.contentEnd))
        return std::nullopt;
    const qsizetype oldCount = shown.blocks.size();
    const qsizetype newCount = next.blocks.size();
    if (next.change && shown.number != 0 && next.change->from == shown.number) {
        const PageBlocks::Change &change = *next.change;
        if (change.start < 0 || change.removeCount < 0 || change.insertCount < 0
            || change.start + change.removeCount > oldCount || change.start + change.insertCount > newCount
            || oldCount - change.removeCount != newCount - change.insertCount)
            return std::nullopt;
        // Blocks at the edges of the change that came out the same (the
        // pieces of a long paragraph away from the edit) stay.
        qsizetype start = change.start;
        qsizetype removeEnd = change.start + change.removeCount;
        qsizetype insertEnd = change.start + change.insertCount;
        while (start < removeEnd && start < insertEnd && shown.block(start) == next.block(start))
            ++start;
        while (removeEnd > start && insertEnd > start && shown.block(removeEnd - 1) == next.block(insertEnd - 1)) {
            --removeEnd;
            --insertEnd;
        }
        BlockPatch patch;
        patch.start = int(start);
        patch.oldCount = int(oldCount);
        patch.removeCount = int(removeEnd - start);
        patch.html = insertedHTML(next, start, insertEnd, patch.removeCount);
        return patch;
    }
    qsizetype prefix = 0;
    while (prefix < oldCount && prefix < newCount && shown.block(prefix) == next.block(prefix))
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < oldCount - prefix && suffix < newCount - prefix
           && shown.block(oldCount - 1 - suffix) == next.block(newCount - 1 - suffix))
        ++suffix;

    BlockPatch patch;
    patch.start = int(prefix);
    patch.oldCount = int(oldCount);
    patch.removeCount = int(oldCount - prefix - suffix);
    const qsizetype firstNew = prefix;
    const qsizetype lastNew = newCount - suffix; // exclusive
    patch.html = insertedHTML(next, firstNew, lastNew, patch.removeCount);
    return patch;
}

} // namespace PreviewBlockDiff
