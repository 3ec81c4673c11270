#include "preview/PreviewBlockDiff.h"

#include <QSet>

namespace PreviewBlockDiff {
namespace {

const QLatin1String ArticleStart("<article class=\"markdown-body\">");

bool isVoidElement(QStringView name)
{
    static const QSet<QString> names{"area", "base", "br", "col", "embed", "hr", "img", "input",
                                     "link", "meta", "source", "track", "wbr"};
    return names.contains(name.toString().toLower());
}

bool isRawTextElement(QStringView name)
{
    return name.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("style"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("textarea"), Qt::CaseInsensitive) == 0
        || name.compare(QLatin1String("title"), Qt::CaseInsensitive) == 0;
}

bool isNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char(':');
}

// End of the tag that starts at `at` ('<'), quotes respected; -1 when open.
qsizetype tagEnd(const QString &page, qsizetype at)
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

} // namespace

std::optional<PageBlocks> split(const QString &page)
{
    const qsizetype article = page.indexOf(ArticleStart);
    if (article < 0)
        return std::nullopt;
    PageBlocks result;
    result.page = page;
    result.contentStart = article + ArticleStart.size();

    // Open elements; an end tag must close the innermost one, else the
    // scanner gives up rather than guess how the browser mends the markup.
    QList<QStringView> open;
    qsizetype blockStart = -1;
    qsizetype i = result.contentStart;
    while (i < page.size()) {
        const QChar c = page.at(i);
        if (c != QLatin1Char('<')) {
            if (open.isEmpty() && !c.isSpace())
                return std::nullopt;
            ++i;
            continue;
        }
        if (QStringView(page).mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = page.indexOf(QLatin1String("-->"), i + 4);
            if (end < 0 || open.isEmpty())
                return std::nullopt;
            i = end + 3;
            continue;
        }
        const qsizetype end = tagEnd(page, i);
        if (end < 0)
            return std::nullopt;
        const bool isEndTag = i + 1 < page.size() && page.at(i + 1) == QLatin1Char('/');
        const qsizetype nameStart = i + (isEndTag ? 2 : 1);
        qsizetype nameEnd = nameStart;
        while (nameEnd < page.size() && isNameChar(page.at(nameEnd)))
            ++nameEnd;
        const QStringView name = QStringView(page).mid(nameStart, nameEnd - nameStart);
        if (name.isEmpty())
            return std::nullopt;
        if (isEndTag) {
            if (open.isEmpty()) {
                if (name.compare(QLatin1String("article"), Qt::CaseInsensitive) != 0)
                    return std::nullopt;
                result.contentEnd = i;
                return result;
            }
            if (open.constLast().compare(name, Qt::CaseInsensitive) != 0)
                return std::nullopt;
            open.removeLast();
            if (open.isEmpty())
                result.blocks.append({blockStart, end});
            i = end;
            continue;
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
                return std::nullopt;
            elementEnd = closeEnd + 1;
        } else {
            open.append(name);
            i = end;
            continue;
        }
        if (open.isEmpty())
            result.blocks.append({blockStart, elementEnd});
        i = elementEnd;
    }
    return std::nullopt;
}

std::optional<BlockPatch> diff(const PageBlocks &shown, const PageBlocks &next)
{
    if (QStringView(shown.page).left(shown.contentStart) != QStringView(next.page).left(next.contentStart)
        || QStringView(shown.page).mid(shown.contentEnd) != QStringView(next.page).mid(next.contentEnd))
        return std::nullopt;
    const qsizetype oldCount = shown.blocks.size();
    const qsizetype newCount = next.blocks.size();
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
    if (lastNew > firstNew) {
        const qsizetype from = next.blocks[firstNew].first;
        patch.html = next.page.mid(from, next.blocks[lastNew - 1].second - from);
    }
    return patch;
}

} // namespace PreviewBlockDiff
