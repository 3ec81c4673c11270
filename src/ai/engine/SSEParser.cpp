/*
 * Splits incoming bytes into lines, gathers their fields and emits an event at each blank line.
 * feed() keeps an unfinished line for the next call, and finish() flushes what remains, so it
 * comes last. Once the size limit is exceeded, both return false from then on.
 */
#include "ai/engine/SSEParser.h"

namespace {

constexpr qsizetype fieldNameSlack = 16;

qsizetype nextLineBreak(const char *bytes, qsizetype from, qsizetype size)
{
    for (qsizetype i = from; i < size; ++i) {
        const char c = bytes[i];
        if (c == '\n' || c == '\r')
            return i;
    }
    return -1;
}

} // namespace

bool SSEParser::overflows(qsizetype eventBytes)
{
    if (eventBytes > maxEventBytes)
        m_overflowed = true;
    return m_overflowed;
}

bool SSEParser::feed(QByteArrayView bytes, QList<SSEEvent> &events)
{
    if (m_overflowed)
        return false;
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    qsizetype position = 0;
    // A CR ended the previous read, so an LF here belongs to the same line end; taken as a blank
    // line it would dispatch the event too early. An empty read leaves the flag set.
    if (m_skipLineFeed && size > 0) {
        m_skipLineFeed = false;
        if (data[0] == '\n')
            position = 1;
    }
    while (position < size) {
        const qsizetype lineBreak = nextLineBreak(data, position, size);
        if (lineBreak < 0) {
            // The unfinished line still holds its field name ("data: ").
            if (overflows(m_data.size() + m_partialLine.size() + (size - position) - fieldNameSlack))
                return false;
            m_partialLine.append(data + position, size - position);
            return true;
        }
        const QByteArrayView piece(data + position, lineBreak - position);
        if (m_partialLine.isEmpty()) {
            takeLine(piece, events);
        } else {
            m_partialLine.append(piece);
            // The line is passed as a view into m_partialLine, so the buffer may be cleared only
            // afterwards.
            takeLine(m_partialLine, events);
            m_partialLine.clear();
        }
        if (m_overflowed)
            return false;
        position = lineBreak + 1;
        if (data[lineBreak] == '\r') {
            if (position < size && data[position] == '\n')
                ++position;
            else if (position == size)
                m_skipLineFeed = true;
        }
    }
    return true;
}

bool SSEParser::finish(QList<SSEEvent> &events)
{
    if (m_overflowed)
        return false;
    if (!m_partialLine.isEmpty()) {
        takeLine(m_partialLine, events);
        m_partialLine.clear();
    }
    dispatch(events);
    return !m_overflowed;
}

void SSEParser::takeLine(QByteArrayView line, QList<SSEEvent> &events)
{
    // A byte order mark is dropped from the stream's first line only.
    if (m_atStreamStart) {
        m_atStreamStart = false;
        if (line.startsWith("\xEF\xBB\xBF"))
            line = line.sliced(3);
    }
    if (line.isEmpty()) {
        dispatch(events);
        return;
    }
    if (line.front() == ':')
        return;
    const qsizetype colon = line.indexOf(':');
    const QByteArrayView field = colon < 0 ? line : line.first(colon);
    QByteArrayView value = colon < 0 ? QByteArrayView() : line.sliced(colon + 1);
    // Only one space is removed: "data:  x" yields " x".
    if (value.startsWith(' '))
        value = value.sliced(1);

    if (field == "data") {
        // The extra 1 counts the "\n" that joins this line to the earlier data.
        if (overflows(m_data.size() + value.size() + (m_hasData ? 1 : 0)))
            return;
        if (m_hasData)
            m_data.append('\n');
        m_data.append(value);
        m_hasData = true;
    } else if (field == "event") {
        m_type = value.toByteArray();
    }
}

void SSEParser::dispatch(QList<SSEEvent> &events)
{
    // A blank line without preceding data emits nothing, and the type gathered so far is
    // discarded.
    if (m_hasData)
        events.append(SSEEvent{std::exchange(m_type, {}), std::exchange(m_data, {})});
    m_type.clear();
    m_hasData = false;
}
