#include "editor/WrappedLineTable.h"

#include <QTextCharFormat>
#include <QtMath>

#include <algorithm>
#include <climits>

namespace {

// The stretch of text laid out to find where the new lines meet the old ones:
// a few dozen lines first, then larger stretches, up to a bound past which
// laying out the whole block is as cheap.
constexpr int kFirstStretch = 4096;
constexpr int kLongestStretch = 262144;

struct MeasuredRange
{
    int start;
    int end;
    QFont font;
    int alignment;
    bool operator==(const MeasuredRange &other) const
    {
        return start == other.start && end == other.end && alignment == other.alignment && font == other.font;
    }
};

bool measures(const QTextCharFormat &format)
{
    const auto properties = format.properties();
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        if ((it.key() >= QTextFormat::FirstFontProperty && it.key() <= QTextFormat::LastFontProperty)
            || it.key() == QTextFormat::TextVerticalAlignment)
            return true;
    }
    return false;
}

QList<MeasuredRange> measuredRanges(const QList<QTextLayout::FormatRange> &ranges)
{
    QList<MeasuredRange> measured;
    for (const QTextLayout::FormatRange &range : ranges) {
        if (range.length > 0 && measures(range.format))
            measured << MeasuredRange{range.start, range.start + range.length, range.format.font(),
                                      int(range.format.verticalAlignment())};
    }
    std::sort(measured.begin(), measured.end(), [](const MeasuredRange &a, const MeasuredRange &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    return measured;
}

} // namespace

std::pair<int, int> WrappedLineTable::measuredFormatChange(const QList<QTextLayout::FormatRange> &before,
                                                           const QList<QTextLayout::FormatRange> &after, int from,
                                                           int removed, int added)
{
    int first = INT_MAX;
    int last = -1;
    const auto include = [&](int start, int end) {
        first = std::min(first, start);
        last = std::max(last, end);
    };
    // The ranges before the change, where they lie after it: as the editor
    // moves its ranges with an edit, text typed at a range's end joins it.
    const int removedEnd = from + removed;
    const auto moved = [&](int position) { return position >= removedEnd ? position + added - removed : from + added; };
    QList<MeasuredRange> old = measuredRanges(before);
    for (MeasuredRange &range : old) {
        if (range.start < from && range.end >= from) {
            range.end = moved(range.end);
        } else if (range.start >= from) {
            range.start = moved(range.start);
            range.end = moved(range.end);
        }
    }
    std::sort(old.begin(), old.end(), [](const MeasuredRange &a, const MeasuredRange &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    });
    const QList<MeasuredRange> now = measuredRanges(after);
    // Ranges in one list and not in the other.
    qsizetype i = 0;
    qsizetype j = 0;
    const auto earlier = [](const MeasuredRange &a, const MeasuredRange &b) {
        return a.start != b.start ? a.start < b.start : a.end < b.end;
    };
    while (i < old.size() || j < now.size()) {
        if (j == now.size() || (i < old.size() && earlier(old.at(i), now.at(j)))) {
            include(old.at(i).start, old.at(i).end);
            ++i;
        } else if (i == old.size() || earlier(now.at(j), old.at(i))) {
            include(now.at(j).start, now.at(j).end);
            ++j;
        } else {
            if (!(old.at(i) == now.at(j)))
                include(old.at(i).start, old.at(i).end);
            ++i;
            ++j;
        }
    }
    if (last < 0)
        return {0, 0};
    return {first, last};
}

void WrappedLineTable::clear()
{
    m_starts.clear();
    m_tops.clear();
    m_length = 0;
}

qreal WrappedLineTable::heightOf(const QTextLine &line)
{
    // As the plain text layout stacks its lines (their leading included).
    qreal height = line.height();
    if (line.leading() < 0)
        height += qCeil(line.leading());
    return height;
}

void WrappedLineTable::take(const QTextLayout &layout, int length)
{
    clear();
    const int lines = layout.lineCount();
    m_starts.reserve(lines);
    m_tops.reserve(lines + 1);
    qreal top = 0;
    for (int i = 0; i < lines; ++i) {
        const QTextLine line = layout.lineAt(i);
        m_starts << line.textStart();
        m_tops << top;
        top += heightOf(line);
    }
    m_tops << top;
    m_length = length;
}

int WrappedLineTable::lineEnd(int line) const
{
    return line + 1 < m_starts.size() ? m_starts.at(line + 1) : m_length;
}

int WrappedLineTable::lineAt(int position) const
{
    const auto next = std::upper_bound(m_starts.cbegin(), m_starts.cend(), position);
    return std::max(0, int(next - m_starts.cbegin()) - 1);
}

int WrappedLineTable::lineAtY(qreal y) const
{
    if (m_starts.isEmpty())
        return 0;
    const auto next = std::upper_bound(m_tops.cbegin(), m_tops.cend() - 1, y);
    return std::clamp(int(next - m_tops.cbegin()) - 1, 0, lineCount() - 1);
}

void WrappedLineTable::updateTops(int from, qreal top)
{
    // Heights live as the differences of the tops; `from` onward were replaced
    // by the caller as heights, turned into tops here.
    for (int i = from; i < m_tops.size(); ++i) {
        const qreal height = m_tops.at(i);
        m_tops[i] = top;
        top += height;
    }
}

bool WrappedLineTable::follow(int from, int removed, int added, const Setup &setup)
{
    if (m_starts.isEmpty() || from < 0 || removed < 0 || added < 0 || from + removed > m_length) {
        clear();
        return false;
    }
    const int delta = added - removed;
    const int length = m_length + delta;
    // A line breaks where its next word no longer fits: an edit can move the
    // first word of its line up to the line before.
    const int first = std::max(0, lineAt(std::max(0, from - 1)) - 1);
    const int begin = m_starts.at(first);
    const int changeEnd = from + added;
    // The old lines that start at or after the end of what was replaced keep
    // their text; where a new line starts at one of them, the lines from there
    // on are the old ones, shifted.
    // Laying out more than the longest stretch again costs as much as laying
    // the whole text out.
    if (changeEnd - begin > kLongestStretch) {
        clear();
        return false;
    }
    const int keptFrom = int(std::lower_bound(m_starts.cbegin(), m_starts.cend(), from + removed) - m_starts.cbegin());

    for (int stretch = kFirstStretch;; stretch *= 4) {
        const int end = std::min(length, begin + stretch);
        const bool toEnd = end == length;
        QTextLayout layout(setup.text(begin, end), setup.font);
        layout.setTextOption(setup.option);
        layout.setFormats(rangesWithin(setup.formats, begin, end));
        QList<int> starts;
        QList<qreal> heights;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(setup.lineWidth);
            starts << begin + line.textStart();
            heights << heightOf(line);
        }
        layout.endLayout();
        // A stretch cut short of the text's end may cut a word: its last line,
        // and the one before whose break that word decided, may break
        // otherwise in the whole text.
        const int trusted = toEnd ? int(starts.size()) : int(starts.size()) - 2;
        int met = -1;
        int oldMet = -1;
        for (int i = 1; i < trusted && met < 0; ++i) {
            if (starts.at(i) < changeEnd)
                continue;
            const auto old = std::lower_bound(m_starts.cbegin() + keptFrom, m_starts.cend(), starts.at(i) - delta);
            if (old != m_starts.cend() && *old == starts.at(i) - delta) {
                met = i;
                oldMet = int(old - m_starts.cbegin());
            }
        }
        if (met < 0 && !toEnd) {
            if (stretch >= kLongestStretch) {
                clear();
                return false;
            }
            continue;
        }
        if (met < 0) {
            met = int(starts.size());
            oldMet = lineCount();
        }
        // Heights in place of tops from `first` on, then tops again.
        QList<qreal> keptHeights;
        keptHeights.reserve(lineCount() - oldMet + 1);
        for (int i = oldMet; i < lineCount(); ++i)
            keptHeights << lineHeight(i);
        const qreal firstTop = lineTop(first);
        QList<int> keptStarts = m_starts.mid(oldMet);
        for (int &start : keptStarts)
            start += delta;
        m_starts.resize(first);
        m_starts << starts.mid(0, met) << keptStarts;
        m_tops.resize(first);
        m_tops << heights.mid(0, met) << keptHeights << 0;
        m_length = length;
        updateTops(first, firstTop);
        return true;
    }
}

QList<QTextLayout::FormatRange> WrappedLineTable::rangesWithin(const QList<QTextLayout::FormatRange> &ranges, int start, int end)
{
    QList<QTextLayout::FormatRange> within;
    for (const QTextLayout::FormatRange &range : ranges) {
        const int from = std::max(range.start, start);
        const int to = std::min(range.start + range.length, end);
        if (to > from)
            within << QTextLayout::FormatRange{from - start, to - from, range.format};
    }
    return within;
}

void WrappedLineTable::layoutLine(QTextLayout &layout, int line, const Setup &setup) const
{
    const int start = lineStart(line);
    const int end = lineEnd(line);
    layout.setText(setup.text(start, end));
    layout.setFont(setup.font);
    // The line's text fits its width: it was broken there.
    QTextOption option = setup.option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setFormats(rangesWithin(setup.formats, start, end));
    layout.beginLayout();
    QTextLine textLine = layout.createLine();
    textLine.setLeadingIncluded(true);
    textLine.setLineWidth(setup.lineWidth);
    textLine.setPosition(QPointF(setup.left, 0));
    layout.endLayout();
}
