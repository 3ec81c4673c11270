#include "editor/CharacterCluster.h"

#include <QTextLayout>

#include <algorithm>

namespace {

// How far around the position the text is read.
constexpr int kBefore = 32;
constexpr int kAfter = 64;
constexpr int kMargin = 16;

// Characters are found by rules that look back over some characters (an
// emoji sequence, pairs of flag letters) and over the runs of one script
// that a text is cut into (Thai is split by its own rules; a mark, a space or
// an emoji belongs to the run of the letter before it, or at the start of a
// text to the run of the letter after it). Read from a letter of a script of
// its own that no rule looks back past, what follows is found as in the
// whole line.
bool startsRulesAgain(QChar before, QChar at)
{
    const auto letter = [](QChar c) { return c.isLetter() && c.script() > QChar::Script_Common && c.script() != QChar::Script_Thai; };
    return letter(at) && ((before.unicode() < 0x80 && before != QLatin1Char('\r')) || letter(before));
}

} // namespace

namespace CharacterCluster {

std::optional<int> endAfter(const std::function<QString(int start, int end)> &text, int length, int position)
{
    if (position < 0 || position >= length)
        return std::nullopt;
    const int windowStart = std::max(0, position - kBefore);
    const int windowEnd = std::min(length, position + kAfter);
    const QString window = text(windowStart, windowEnd);
    // The last place at or before the position that the rules start from as
    // they do in the whole line.
    int from = position;
    while (from > 0 && !(from > windowStart && startsRulesAgain(window.at(from - 1 - windowStart), window.at(from - windowStart)))) {
        if (from == windowStart)
            return std::nullopt;
        --from;
    }
    // Found by the text layout itself, as the line's layout finds them.
    const QTextLayout layout(window.mid(from - windowStart));
    const int end = from + layout.nextCursorPosition(position - from, QTextLayout::SkipCharacters);
    // A cluster near the end of what was read may go on past it (or be cut
    // otherwise in a run of Thai cut there).
    if (windowEnd < length && end > windowEnd - kMargin)
        return std::nullopt;
    return end;
}

} // namespace CharacterCluster
