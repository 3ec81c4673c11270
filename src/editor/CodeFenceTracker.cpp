#include "editor/CodeFenceTracker.h"

#include "editor/ListItemMarker.h"
#include "platform/TextTrim.h"

namespace {

// A line longer than this cannot be a fence line worth closing; its start
// still tells where it stands.
constexpr qsizetype fenceLineLimit = 256;

struct FenceRun
{
    QChar marker;
    int length = 0;
};

// Three or more backticks or tildes at `at`.
std::optional<FenceRun> fenceRunAt(QStringView line, qsizetype at)
{
    if (at >= line.size() || (line.at(at) != QLatin1Char('`') && line.at(at) != QLatin1Char('~')))
        return std::nullopt;
    const QChar marker = line.at(at);
    qsizetype end = at;
    while (end < line.size() && line.at(end) == marker)
        ++end;
    if (end - at < 3)
        return std::nullopt;
    return FenceRun{marker, int(end - at)};
}

qsizetype spacesFrom(QStringView line, qsizetype at)
{
    qsizetype end = at;
    while (end < line.size() && line.at(end) == QLatin1Char(' '))
        ++end;
    return end - at;
}

// A line that, after a paragraph's line, starts a block of its own rather
// than going on with the paragraph.
bool startsABlock(QStringView line, qsizetype indent)
{
    if (isThematicBreak(line))
        return true;
    const QStringView rest = line.mid(indent);
    if (rest.startsWith(QLatin1Char('>')))
        return true;
    qsizetype hashes = 0;
    while (hashes < rest.size() && rest.at(hashes) == QLatin1Char('#'))
        ++hashes;
    return hashes >= 1 && hashes <= 6 && (hashes == rest.size() || rest.at(hashes) == QLatin1Char(' '));
}

} // namespace

CodeFenceTracker::State CodeFenceTracker::afterLine(State state, QStringView line, bool whole)
{
    const qsizetype indent = spacesFrom(line, 0);
    const bool blank = isBlank(line);
    if (state.open) {
        const Fence open = *state.open;
        if (blank || indent >= open.column) {
            state.role = LineRole::code;
            const std::optional<FenceRun> run = fenceRunAt(line, indent);
            if (whole && run && indent - open.column <= 3 && run->marker == open.marker && run->length >= open.length
                && isBlank(line.mid(indent + run->length))) {
                state.open.reset();
                state.role = LineRole::closing;
            }
            return state;
        }
        // A line less indented than the item the fence stands in ends the
        // item, and the fence with it.
        state.open.reset();
        state.paragraph = false;
    }
    state.role = LineRole::text;
    if (blank) {
        state.paragraph = false;
        return state;
    }
    qsizetype kept = state.items.size();
    while (kept > 0 && state.items.at(kept - 1) > indent)
        --kept;
    int column = kept > 0 ? state.items.at(kept - 1) : 0;
    if (indent - column > 3) {
        // More of the paragraph above, or indented code.
        if (!state.paragraph)
            state.items.resize(kept);
        return state;
    }
    // List markers, each opening an item whose text may start with another
    // marker or a fence.
    qsizetype at = indent;
    bool item = false;
    while (at - column <= 3) {
        if (const std::optional<FenceRun> run = fenceRunAt(line, at)) {
            // A backtick fence's info string holds no backtick (else it is inline code).
            const bool opens = whole && (run->marker != QLatin1Char('`')
                                         || !line.mid(at + run->length).contains(QLatin1Char('`')));
            if (!opens)
                break;
            state.items.resize(kept);
            state.open = Fence{run->marker, run->length, int(at), column};
            state.role = LineRole::opening;
            state.paragraph = false;
            return state;
        }
        const std::optional<ListItemMarker> marker = listItemMarkerAt(line, at);
        if (!marker)
            break;
        if (!item)
            state.items.resize(kept);
        item = true;
        state.items.append(marker->column);
        kept = state.items.size();
        column = marker->column;
        at = marker->content;
    }
    if (item) {
        state.paragraph = at - column <= 3 && at < line.size();
        return state;
    }
    // A lazy line: the paragraph goes on, in the items it is in.
    if (state.paragraph && !startsABlock(line, indent))
        return state;
    state.items.resize(kept);
    state.paragraph = !startsABlock(line, indent);
    return state;
}

void CodeFenceTracker::feed(QStringView piece)
{
    for (const QChar c : piece) {
        if (c == QLatin1Char('\n')) {
            m_state = afterLine(m_state, m_line, !m_lineTooLong);
            m_line.clear();
            m_lineTooLong = false;
        } else if (!m_lineTooLong) {
            m_line += c;
            m_lineTooLong = m_line.size() > fenceLineLimit;
        }
    }
}

std::optional<QString> CodeFenceTracker::closingFence() const
{
    const State state = m_line.isEmpty() ? m_state : afterLine(m_state, m_line, !m_lineTooLong);
    if (!state.open)
        return std::nullopt;
    return QString(state.open->indent, QLatin1Char(' ')) + QString(state.open->length, state.open->marker);
}
