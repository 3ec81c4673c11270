#include "window/SearchRowText.h"

#include <algorithm>

namespace SearchRowText {

namespace {

const QChar ellipsis(0x2026);

// The part from..to of the line, with "…" on each side where the line goes on.
QString compose(const QString &line, int from, int to)
{
    QString text;
    text.reserve(to - from + 2);
    if (from > 0)
        text += ellipsis;
    text += QStringView(line).mid(from, to - from);
    if (to < line.size())
        text += ellipsis;
    return text;
}

// The largest x in [low, high] for which `holds` is true, given that it holds
// for low and, once false, stays false.
template<typename Holds>
int largest(int low, int high, Holds holds)
{
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (holds(middle))
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

// The smallest x in [low, high] for which `holds` is true, given that it holds
// for high and, once true, stays true.
template<typename Holds>
int smallest(int low, int high, Holds holds)
{
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (holds(middle))
            high = middle;
        else
            low = middle + 1;
    }
    return high;
}

} // namespace

Shown fit(const QString &line, int matchStart, int matchLength, int available, const Measure &measure)
{
    const int size = int(line.size());
    matchStart = std::clamp(matchStart, 0, size);
    matchLength = std::clamp(matchLength, 0, size - matchStart);
    if (measure(line) <= available)
        return {line, matchStart, matchLength};

    const auto fits = [&](int from, int to) { return measure(compose(line, from, to)) <= available; };
    // Cuts never split a surrogate pair: a cut inside one moves inwards.
    const auto cleanEnd = [&](int to) { return to < size && to > 0 && line.at(to).isLowSurrogate() ? to - 1 : to; };
    const auto cleanStart = [&](int from) {
        return from > 0 && from < size && line.at(from).isLowSurrogate() ? from + 1 : from;
    };
    // The end of a part that starts at `from` and must reach at least `least`:
    // the line's end when the rest fits, else as far as the room goes.
    const auto endFrom = [&](int from, int least) {
        if (fits(from, size))
            return size;
        return cleanEnd(largest(least, size - 1, [&](int to) { return fits(from, to); }));
    };

    if (matchLength == 0) {
        const int to = endFrom(0, 0);
        return {compose(line, 0, to), 0, 0};
    }

    const int matchEnd = matchStart + matchLength;
    if (!fits(matchStart, matchEnd)) {
        // Wider than the row: the match shows from its start, cut at its end.
        const int to = std::max(matchStart, cleanEnd(largest(matchStart, matchEnd, [&](int end) {
                                    return fits(matchStart, end);
                                })));
        return {compose(line, matchStart, to), matchStart > 0 ? 1 : 0, to - matchStart};
    }

    // Up to a quarter of the row for what comes before the match, as long as
    // the match still fits after it.
    const int before = available / 4;
    int from = 0;
    if (measure(compose(line, 0, matchStart).chopped(matchStart < size ? 1 : 0)) > before) {
        from = smallest(1, matchStart, [&](int start) {
            QString head = compose(line, start, matchStart);
            head.chop(1); // the part's own closing "…"
            return measure(head) <= before;
        });
    }
    if (!fits(from, matchEnd))
        from = smallest(from, matchStart, [&](int start) { return fits(start, matchEnd); });
    from = cleanStart(from);
    const int to = endFrom(from, matchEnd);
    // The line's end reached with room to spare: the room goes to the words
    // before the match.
    if (to == size && from > 0) {
        const int earlier = fits(0, size) ? 0 : smallest(1, from, [&](int start) { return fits(start, size); });
        from = cleanStart(earlier);
    }
    return {compose(line, from, to), (from > 0 ? 1 : 0) + matchStart - from, matchLength};
}

} // namespace SearchRowText
