#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// One server-sent event: its type ("event:" field, empty when none) and its
// data lines joined with "\n", still in UTF-8.
struct SSEEvent {
    QByteArray type;
    QByteArray data;

    // The data decoded as a whole, so a character split across reads is whole.
    QString text() const { return QString::fromUtf8(data); }
    bool operator==(const SSEEvent &) const = default;
};

// Cuts an event stream into events as its bytes arrive, in any pieces: lines
// end at CR, LF or CR LF (also split across reads), ":" lines are comments,
// data lines are joined and an event is dispatched at a blank line. Linear
// in the bytes fed; an event may not grow past maxEventBytes.
class SSEParser
{
public:
    static constexpr qsizetype maxEventBytes = 8 * 1024 * 1024;

    // Appends the events completed by `bytes` to `events`. Returns false once
    // an event has outgrown the limit; the parser then takes nothing more.
    bool feed(QByteArrayView bytes, QList<SSEEvent> &events);
    // The stream ended cleanly: a last event that lacks its blank line is
    // dispatched too.
    bool finish(QList<SSEEvent> &events);

    bool hasOverflowed() const { return m_overflowed; }
    // The bytes fed so far end inside a line: a stream that stops here was
    // cut in the middle of an event.
    bool endsInsideLine() const { return !m_partialLine.isEmpty(); }

private:
    void takeLine(QByteArrayView line, QList<SSEEvent> &events);
    void dispatch(QList<SSEEvent> &events);
    bool overflows(qsizetype eventBytes);

    QByteArray m_partialLine;
    QByteArray m_data;
    QByteArray m_type;
    bool m_hasData = false;
    bool m_skipLineFeed = false;
    bool m_atStreamStart = true;
    bool m_overflowed = false;
};
