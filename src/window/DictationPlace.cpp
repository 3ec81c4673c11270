#include "window/DictationPlace.h"

#include "document/MarkdownBlockMap.h"
#include "editor/AnswerBlockContext.h"
#include "platform/TextTrim.h"

#include <algorithm>

namespace DictationPlace {

namespace {

// Whether `line` stands in a quote or a list item: words typed after it, on
// it or on the empty line below it, would join them.
bool inQuoteOrItem(const MarkdownBlockMap &map, int line)
{
    const std::vector<int> path = map.blocksAt(line);
    return std::any_of(path.begin(), path.end(), [&map](int index) {
        const MarkdownBlockMap::Kind kind = map.blocks()[index].kind;
        return kind == MarkdownBlockMap::Kind::quote || kind == MarkdownBlockMap::Kind::item;
    });
}

} // namespace

bool startsOwnParagraph(const QString &text, TextRange selection)
{
    const TextRange range = selection.clampedTo(int(text.size()));
    const int lineStart = range.location > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), range.location - 1)) + 1 : 0;
    const int above = lineStart >= 2 ? int(text.lastIndexOf(QLatin1Char('\n'), lineStart - 2)) + 1 : 0;
    // The blocks as the preview reads them, from the line above on.
    const MarkdownBlockMap map = MarkdownBlockMap::around(text, {above, range.end() - above});
    // Code, raw HTML and link definitions take words as they stand: the
    // words go after them.
    if (AnswerBlockContext::of(map, text, range).verbatim)
        return true;
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), range.end());
    if (lineEnd < 0)
        lineEnd = text.size();
    // Inside a line's words the caret is in its sentence.
    if (!isBlank(QStringView(text).mid(range.end(), lineEnd - range.end())))
        return false;
    const int line = map.lineOf(range.location);
    if (!isBlank(QStringView(text).mid(lineStart, range.location - lineStart)))
        return inQuoteOrItem(map, line);
    if (lineStart == 0 || line - 1 < std::max(0, map.firstLine()))
        return false;
    return !isBlank(map.line(line - 1)) && inQuoteOrItem(map, line - 1);
}

QString fitted(const QString &segment, QStringView before, QStringView after)
{
    const auto isSpaceOrTab = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    QString text = segment;
    if (before.isEmpty() || before.endsWith(QLatin1Char('\n')) || isSpaceOrTab(before.back())) {
        qsizetype start = 0;
        while (start < text.size() && isSpaceOrTab(text.at(start)))
            ++start;
        text.remove(0, start);
    }
    if (!text.isEmpty() && !after.isEmpty() && after.front().isLetterOrNumber() && !text.back().isSpace())
        text += QLatin1Char(' ');
    return text;
}

} // namespace DictationPlace
