#include "editor/AIAnswerLanding.h"

#include "document/MarkdownParser.h"
#include "platform/TextTrim.h"

#include <algorithm>

namespace {

// A line longer than this cannot be a fence line worth closing.
constexpr qsizetype fenceLineLimit = 256;

// The line feeds between `at` and the nearest non-blank character before it
// (step -1) or from it on (step 1); -1 when there is none.
int lineFeedsToText(QStringView text, qsizetype at, int step)
{
    int feeds = 0;
    for (qsizetype i = step < 0 ? at - 1 : at; i >= 0 && i < text.size(); i += step) {
        const QChar c = text.at(i);
        if (!c.isSpace())
            return feeds;
        if (c == QLatin1Char('\n'))
            ++feeds;
    }
    return -1;
}

// Line feeds that make a blank line next to text `feeds` line feeds away.
QString separator(int feeds)
{
    return feeds < 0 ? QString() : QString(std::max(0, 2 - feeds), QLatin1Char('\n'));
}

} // namespace

std::optional<CodeFenceTracker::Fence> CodeFenceTracker::fenceOf(QStringView line)
{
    qsizetype at = 0;
    while (at < line.size() && line.at(at) == QLatin1Char(' '))
        ++at;
    if (at == line.size() || (line.at(at) != QLatin1Char('`') && line.at(at) != QLatin1Char('~')))
        return std::nullopt;
    const QChar marker = line.at(at);
    qsizetype end = at;
    while (end < line.size() && line.at(end) == marker)
        ++end;
    if (end - at < 3)
        return std::nullopt;
    return Fence{marker, int(end - at), int(at)};
}

std::optional<CodeFenceTracker::Fence> CodeFenceTracker::afterLine(std::optional<Fence> open, QStringView line)
{
    const std::optional<Fence> fence = fenceOf(line);
    if (!fence)
        return open;
    const QStringView rest = line.mid(fence->indent + fence->length);
    if (!open) {
        // A backtick fence's info string holds no backtick (else it is inline code).
        if (fence->marker == QLatin1Char('`') && rest.contains(QLatin1Char('`')))
            return std::nullopt;
        return fence;
    }
    if (fence->marker == open->marker && fence->length >= open->length && isBlank(rest))
        return std::nullopt;
    return open;
}

void CodeFenceTracker::feed(QStringView piece)
{
    for (const QChar c : piece) {
        if (c == QLatin1Char('\n')) {
            if (!m_lineTooLong)
                m_open = afterLine(m_open, m_line);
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
    const std::optional<Fence> open = m_lineTooLong ? m_open : afterLine(m_open, m_line);
    if (!open)
        return std::nullopt;
    return QString(open->indent, QLatin1Char(' ')) + QString(open->length, open->marker);
}

AIAnswerLanding::AIAnswerLanding(const QString &documentText, TextRange selection)
    : m_target(selection.clampedTo(int(documentText.size())))
{
    if (m_target.length > 0)
        return;
    m_atCaret = true;
    int place = m_target.location;
    const qsizetype body = MarkdownParser::splitFrontMatter(documentText).bodyOffset;
    if (place < body)
        place = int(body);
    m_target = {place, 0};
    m_before = separator(lineFeedsToText(documentText, place, -1));
    const int feedsAfter = lineFeedsToText(documentText, place, 1);
    m_after = separator(feedsAfter);
    m_textFollows = feedsAfter >= 0;
}

QString AIAnswerLanding::take(QStringView piece)
{
    m_fences.feed(piece);
    if (!m_atCaret) {
        if (!piece.isEmpty())
            m_lastTypedIsLineFeed = piece.endsWith(QLatin1Char('\n'));
        return piece.toString();
    }
    QString text = m_held + piece.toString();
    m_held.clear();
    if (!m_typedAny) {
        // White space before the answer's first text: the separator stands
        // for its blank lines, and indenting would make its first line code.
        qsizetype start = 0;
        while (start < text.size() && text.at(start).isSpace())
            ++start;
        if (start == text.size()) {
            m_held = text;
            return {};
        }
        text.remove(0, start);
    }
    qsizetype kept = text.size();
    while (kept > 0 && text.at(kept - 1) == QLatin1Char('\n'))
        --kept;
    m_held = text.mid(kept);
    text.truncate(kept);
    m_typedAny = m_typedAny || !text.isEmpty();
    return text;
}

QString AIAnswerLanding::finish()
{
    const std::optional<QString> closing = m_fences.closingFence();
    QString tail;
    if (!m_atCaret) {
        if (closing)
            tail = (m_lastTypedIsLineFeed ? QString() : QStringLiteral("\n")) + *closing;
        return tail;
    }
    if (!m_typedAny)
        return tail;
    if (closing)
        tail = QLatin1Char('\n') + *closing + (m_textFollows ? QString() : QStringLiteral("\n"));
    else if (!m_textFollows)
        tail = m_held;
    m_held.clear();
    return tail;
}
