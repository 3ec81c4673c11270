#include "editor/InsertionPlace.h"

#include "document/InlineHtmlComment.h"
#include "document/MarkdownBlockMap.h"
#include "editor/AnswerBlockContext.h"
#include "platform/TextTrim.h"

#include <algorithm>
#include <optional>

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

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

// A caret inside a comment among a line's words stands just after it.
TextRange outsideComments(const MarkdownBlockMap &map, const QString &text, TextRange range)
{
    if (range.length > 0)
        return range;
    if (const std::optional<TextRange> comment = InlineHtmlComment::around(map, text, range.location))
        return {comment->end(), 0};
    return range;
}

int lineStartOf(const QString &text, int at)
{
    return at > 0 ? int(text.lastIndexOf(QLatin1Char('\n'), at - 1)) + 1 : 0;
}

int lineEndOf(const QString &text, int at)
{
    const qsizetype feed = text.indexOf(QLatin1Char('\n'), at);
    return feed < 0 ? int(text.size()) : int(feed);
}

// Whether the lines `range` lies on hold nothing but it and white space.
bool onLineOfNoWords(const QString &text, TextRange range)
{
    const int lineStart = lineStartOf(text, range.location);
    return isBlank(QStringView(text).mid(lineStart, lineEndOf(text, range.end()) - lineStart));
}

} // namespace

InsertionPlace InsertionPlace::forAnswer(const QString &text, TextRange selection)
{
    const TextRange range = selection.clampedTo(int(text.size()));
    if (range.length > 0)
        return {range, Separation::ownLines};
    return {outsideComments(MarkdownBlockMap::around(text, range), text, range), Separation::ownLines};
}

InsertionPlace InsertionPlace::forDictation(const QString &text, TextRange selection)
{
    TextRange range = selection.clampedTo(int(text.size()));
    // The blocks as the preview reads them, from the line above on.
    const auto mapAround = [&text](TextRange place) {
        const int lineStart = lineStartOf(text, place.location);
        const int above = lineStart >= 2 ? lineStartOf(text, lineStart - 1) : 0;
        return MarkdownBlockMap::around(text, {above, place.end() - above});
    };
    MarkdownBlockMap map = mapAround(range);
    if (const TextRange outside = outsideComments(map, text, range); outside != range) {
        range = outside;
        map = mapAround(range);
    }
    const InsertionPlace own{range, Separation::ownLines};
    const InsertionPlace inSentence{range, Separation::inSentence};
    // Code, raw HTML and link definitions take words as they stand: the
    // words go after them.
    const AnswerBlockContext context = AnswerBlockContext::of(map, text, range);
    if (context.verbatim)
        return own;
    // On a line of no words (or none past a quote's markers), words typed
    // there would join the block above or below.
    if (onLineOfNoWords(text, range) || context.blankLine)
        return own;
    const int lineStart = lineStartOf(text, range.location);
    const int lineEnd = lineEndOf(text, range.end());
    // Inside a line's words the caret is in its sentence.
    if (!isBlank(QStringView(text).mid(range.end(), lineEnd - range.end())))
        return inSentence;
    const int line = map.lineOf(range.location);
    if (!isBlank(QStringView(text).mid(lineStart, range.location - lineStart)))
        return inQuoteOrItem(map, line) ? own : inSentence;
    // A selection of a whole line below a quote or an item.
    if (lineStart == 0 || line - 1 < std::max(0, map.firstLine()))
        return inSentence;
    return !isBlank(map.line(line - 1)) && inQuoteOrItem(map, line - 1) ? own : inSentence;
}

InsertionPlace InsertionPlace::goingOn(const QString &text, int at)
{
    const TextRange caret = TextRange{at, 0}.clampedTo(int(text.size()));
    if (onLineOfNoWords(text, caret))
        return forDictation(text, caret);
    return {caret, Separation::inSentence};
}

QString InsertionPlace::fitted(const QString &words, const QString &text) const
{
    const QStringView before = QStringView(text).left(target.location);
    const QStringView after = QStringView(text).mid(target.end());
    const bool lineStart = before.isEmpty() || before.endsWith(QLatin1Char('\n'));
    QString result = words;
    if (lineStart || (separation == Separation::inSentence && isSpaceOrTab(before.back()))) {
        qsizetype start = 0;
        while (start < result.size() && isSpaceOrTab(result.at(start)))
            ++start;
        result.remove(0, start);
    }
    if (separation == Separation::inSentence && !result.isEmpty() && !after.isEmpty()
        && after.front().isLetterOrNumber() && !result.back().isSpace())
        result += QLatin1Char(' ');
    return result;
}
