/*
 * Cuts a text in one pass over its characters. The scan remembers where each kind of opening and
 * closing mark last stood, and at a line end that directly follows another it weighs those
 * positions, the fenced ranges gathered beforehand and the last non-blank line. The fenced ranges
 * are sorted and disjoint, so a single iterator can move forward alongside the scan.
 */
#include "editor/HighlightingSections.h"

#include "editor/HighlightingPass.h"
#include "platform/TextTrim.h"

#include <algorithm>

namespace HighlightingSections {
namespace {

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// A last line before blank lines that a pattern carries on over them: a
// heading mark alone ("#\n\ntext" is a heading), a task dash alone ("-\n\n[x]"),
// a rule (its trailing white space is painted up to the last line end).
bool continuesOverBlankLines(QStringView line)
{
    // Counts the leading marks: "## " gives 2 with only a blank left, so it continues, while "##
    // Title" leaves text and does not.
    const qsizetype hashes = std::find_if(line.cbegin(), line.cend(), [](QChar c) { return c != QLatin1Char('#'); })
                             - line.cbegin();
    if (hashes >= 1 && hashes <= 6 && isBlank(line.mid(hashes)))
        return true;
    if (line.trimmed() == QLatin1String("-"))
        return true;
    // The three marks may be mixed, so "-*_" counts as 3. A yes here only costs a cut.
    const qsizetype rule = std::find_if(line.cbegin(), line.cend(), [](QChar c) {
                               return c != QLatin1Char('-') && c != QLatin1Char('*') && c != QLatin1Char('_');
                           })
                           - line.cbegin();
    return rule >= 3 && isBlank(line.mid(rule));
}

// The fence searches' matches as one sorted list of disjoint ranges.
QVector<TextRange> fencedRanges(const QString &text)
{
    QVector<TextRange> ranges = HighlightingPass::fenceMatches(text);
    std::sort(ranges.begin(), ranges.end(), [](const TextRange &a, const TextRange &b) { return a.location < b.location; });
    QVector<TextRange> merged;
    for (const TextRange &range : ranges) {
        // Touching ranges merge too: 0 to 5 and 5 to 9 become 0 to 9. Taking the larger end keeps
        // an outer range whole when the next one lies inside it.
        if (!merged.isEmpty() && range.location <= merged.last().end())
            merged.last().length = std::max(merged.last().end(), range.end()) - merged.last().location;
        else
            merged << range;
    }
    return merged;
}

} // namespace

bool hasOtherLineEnds(QStringView text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'\r' || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
    });
}

QVector<int> sectionEnds(const QString &text)
{
    const int length = int(text.size());
    if (length == 0)
        return {};
    if (hasOtherLineEnds(text))
        return {length};

    const QVector<TextRange> fenced = fencedRanges(text);
    auto fence = fenced.cbegin();
    // The last position of each opening and closing mark seen so far.
    int openBracket = -1, closeBracket = -1;
    int linkParen = -1, closeParen = -1;
    int tagOpen = -1, tagClose = -1;
    int commentOpen = -1, commentClose = -1;
    int styleQuote = -1, quote = -1;
    QStringView lastLine; // the last line with more than white space

    QVector<int> ends;
    const QStringView all(text);
    int lineStart = 0;
    for (int i = 0; i < length; ++i) {
        switch (text.at(i).unicode()) {
        case u'[': openBracket = i; break;
        case u']': closeBracket = i; break;
        case u'(':
            if (i > 0 && text.at(i - 1) == QLatin1Char(']'))
                linkParen = i;
            break;
        case u')': closeParen = i; break;
        case u'<':
            if (all.mid(i, 4) == QLatin1String("<!--"))
                commentOpen = i;
            else if (i + 1 < length && (text.at(i + 1) == QLatin1Char('/') || isAsciiLetter(text.at(i + 1))))
                tagOpen = i;
            break;
        case u'>':
            tagClose = i;
            // Stores the first dash of "-->", which must lie at least 4 past the "<" of the
            // opening mark. In "<!-->" it is at 2, so the comment stays open; in "<!---->" it is
            // at 4 and closes it.
            if (i >= 2 && all.mid(i - 2, 2) == QLatin1String("--"))
                commentClose = i - 2;
            break;
        case u'"':
            quote = i;
            if (i >= 6 && all.mid(i - 6, 6) == QLatin1String("style="))
                styleQuote = i;
            break;
        case u'\n': {
            const QStringView line = all.mid(lineStart, i - lineStart);
            lineStart = i + 1;
            if (!isBlank(line))
                lastLine = line;
            const int cut = i + 1;
            // In a run of line ends only the last one qualifies: "a\n\n\nb" is cut at 4, not at 3.
            if (i == 0 || text.at(i - 1) != QLatin1Char('\n') || cut >= length || text.at(cut).isSpace())
                break;
            // Cuts only grow, so a fence that ends at or before this one is never needed again.
            while (fence != fenced.cend() && fence->end() <= cut)
                ++fence;
            const bool inFence = fence != fenced.cend() && fence->location < cut;
            // Marks carry over from earlier sections: an unclosed "[" holds back later cuts until
            // a "]" follows. Pairs not yet seen are both -1 and count as closed.
            const bool open = openBracket > closeBracket || linkParen > closeParen || tagOpen > tagClose
                              || (commentOpen >= 0 && commentClose < commentOpen + 4)
                              || (styleQuote >= 0 && quote == styleQuote);
            if (!inFence && !open && !continuesOverBlankLines(lastLine))
                ends << cut;
            break;
        }
        default: break;
        }
    }
    // Cuts stay below the length, so this end is never a duplicate.
    ends << length;
    return ends;
}

} // namespace HighlightingSections
