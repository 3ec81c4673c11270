#include "document/BlockParseStart.h"

#include "document/RawHtmlBlock.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace {

bool isSpaceOrTab(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Whether a line starting with `c` after a blank line could continue a
// quote or a list above it, or be indented past its first column.
bool mayContinueAbove(QChar c)
{
    return isSpaceOrTab(c) || c == QLatin1Char('>') || c == QLatin1Char('-') || c == QLatin1Char('+')
           || c == QLatin1Char('*') || c.isDigit();
}

// A fence at a line's start, past at most three spaces: its character and
// length, and whether it can close a fence (nothing but blanks after it) or
// open one (no backtick after a backtick fence).
struct FenceLine
{
    QChar character;
    int length = 0;
    bool closes = false;
    bool opens = false;
};

FenceLine fenceOf(QStringView line, int indent)
{
    FenceLine fence;
    if (indent >= line.size())
        return fence;
    const QChar c = line.at(indent);
    if (c != QLatin1Char('`') && c != QLatin1Char('~'))
        return fence;
    int end = indent;
    while (end < line.size() && line.at(end) == c)
        ++end;
    if (end - indent < 3)
        return fence;
    const QStringView rest = line.sliced(end);
    fence.character = c;
    fence.length = end - indent;
    fence.closes = std::all_of(rest.begin(), rest.end(), isSpaceOrTab);
    fence.opens = c == QLatin1Char('~') || std::find(rest.begin(), rest.end(), QLatin1Char('`')) == rest.end();
    return fence;
}

// How far a "\r" is looked for at first, beyond the line asked about.
constexpr qsizetype firstReturnPiece = 4096;

// The first `unit` (a character below U+0100) of `text` from `from` to
// `to`, or -1: the bytes are searched, as that is done fastest, and a byte
// that is no such character skipped.
qsizetype indexOfUnit(const QString &text, qsizetype from, qsizetype to, char16_t unit)
{
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    const auto *bytes = reinterpret_cast<const unsigned char *>(units);
    qsizetype at = 2 * from;
    while (at < 2 * to) {
        const void *found = std::memchr(bytes + at, int(unit), std::size_t(2 * to - at));
        if (!found)
            return -1;
        const qsizetype byte = static_cast<const unsigned char *>(found) - bytes;
        if (byte % 2 == 0 && units[byte / 2] == unit)
            return byte / 2;
        at = byte + 1;
    }
    return -1;
}

} // namespace

LineBreaks::Break LineBreaks::from(int at)
{
    // The first "\n" at or after where it was last looked for serves any
    // place up to it.
    if (at < m_feedFrom || (m_feed >= 0 && m_feed < at)) {
        m_feedFrom = at;
        m_feed = indexOfUnit(m_text, at, m_text.size(), u'\n');
    }
    const qsizetype end = m_feed < 0 ? m_text.size() : m_feed;
    // A "\r" before it: looked for a growing piece at a time, so that a
    // text without one is not read to its end for a place near its start.
    if (at < m_returnFrom || m_returnSearched < at || (m_return >= 0 && m_return < at)) {
        m_returnFrom = m_returnSearched = at;
        m_return = -1;
        m_returnPiece = firstReturnPiece;
    }
    while (m_return < 0 && m_returnSearched < end) {
        const qsizetype to = std::min(m_text.size(), std::max(end, m_returnSearched + m_returnPiece));
        m_return = indexOfUnit(m_text, m_returnSearched, to, u'\r');
        m_returnSearched = to;
        m_returnPiece = std::min<qsizetype>(2 * m_returnPiece, 1 << 20);
    }
    if (m_return >= 0 && m_return < end) {
        const int found = int(m_return);
        return {found, found + (m_feed == found + 1 ? 2 : 1)};
    }
    if (m_feed >= 0)
        return {int(m_feed), int(m_feed) + 1};
    return {};
}

BlockParseStart BlockParseStart::scan(const QString &text, int body, int place)
{
    BlockParseStart scan;
    // What may be open: an opening's index, with its fence or raw HTML.
    struct Open
    {
        std::size_t opening;
        QChar fence;
        int length = 0;
        RawHtmlBlock::Kind html = RawHtmlBlock::Kind::none;
    };
    std::vector<Open> open;
    Line lastStart{body, 0};
    bool previousBlank = true;
    LineBreaks breaks(text);
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    Line line{body, 0};
    for (;;) {
        const LineBreaks::Break lineBreak = breaks.from(line.offset);
        if (lineBreak.next < 0 || place < lineBreak.next)
            break;
        const int next = lineBreak.next;
        const char16_t *start = units + line.offset;
        const char16_t *end = units + lineBreak.at;
        const char16_t *first = start;
        while (first < end && (*first == u' ' || *first == u'\t'))
            ++first;
        const bool blank = first == end;
        if (line.offset > body && previousBlank && first == start && !blank && !mayContinueAbove(QChar(*first)))
            lastStart = line;
        // At most three spaces (no tab) before a fence or raw HTML.
        const int indent = int(first - start);
        const bool shaped = !blank && indent <= 3 && std::all_of(start, first, [](char16_t c) { return c == u' '; })
                            && (*first == u'`' || *first == u'~' || *first == u'<');
        if (!shaped && open.empty()) {
            previousBlank = blank;
            line = {next, line.number + 1};
            continue;
        }
        const QStringView content(start, end);
        const FenceLine fence = shaped ? fenceOf(content, indent) : FenceLine();
        // A line ends the openings it would end if they were blocks ...
        std::erase_if(open, [&](const Open &candidate) {
            const bool ends = candidate.html != RawHtmlBlock::Kind::none
                                  ? RawHtmlBlock::endsOn(candidate.html, content)
                                  : fence.closes && fence.character == candidate.fence && fence.length >= candidate.length;
            if (ends) {
                scan.m_openings[candidate.opening].endedBy = line;
                scan.m_openings[candidate.opening].endedAt = next;
            }
            return ends;
        });
        // ... and may open one itself.
        std::optional<Open> opened;
        if (fence.opens) {
            opened = Open{scan.m_openings.size(), fence.character, fence.length, RawHtmlBlock::Kind::none};
        } else if (shaped && *first == u'<') {
            const RawHtmlBlock::Kind html = RawHtmlBlock::openedBy(content.sliced(indent), true);
            if (html != RawHtmlBlock::Kind::none && !RawHtmlBlock::endsOn(html, content))
                opened = Open{scan.m_openings.size(), QChar(), 0, html};
        }
        if (opened) {
            scan.m_openings.push_back({line, lastStart});
            open.push_back(*opened);
        }
        previousBlank = blank;
        line = {next, line.number + 1};
    }
    scan.m_placeLine = line;
    scan.m_latestStart = lastStart;
    for (const Open &candidate : open) {
        const Line before = scan.m_openings[candidate.opening].startBefore;
        if (before.offset < scan.m_latestStart.offset)
            scan.m_latestStart = before;
    }
    return scan;
}

std::vector<const BlockParseStart::Opening *> BlockParseStart::openAt(Line start) const
{
    std::vector<const Opening *> openings;
    for (const Opening &opening : m_openings) {
        if (opening.line.offset >= start.offset)
            break;
        if (opening.endedBy.offset >= start.offset)
            openings.push_back(&opening);
    }
    return openings;
}

BlockParseStart::Line BlockParseStart::startBefore(const std::vector<const Opening *> &openings, Line start)
{
    for (const Opening *opening : openings) {
        if (opening->startBefore.offset < start.offset)
            start = opening->startBefore;
    }
    return start;
}
