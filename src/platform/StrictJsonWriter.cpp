/*
 * Builds JSON text in m_out as the caller names keys and values in order. Keys and values pass
 * through beforeValue(), which uses m_afterKey and the stack m_hasElements to decide on commas and
 * line breaks. The caller must pair each begin with its end and follow each key with one value, as
 * the nesting is not checked. With a sink, the caller also calls spill() between values and
 * finally spill(true), because the writing methods do not flush by themselves.
 */
#include "platform/StrictJsonWriter.h"

#include "platform/StrictJsonReader.h"
#include "platform/UuidText.h"

#include <QIODevice>

#include <charconv>
#include <cmath>

StrictJsonWriter::StrictJsonWriter(Layout layout, qsizetype expectedSize, QIODevice *sink)
    : m_layout(layout)
    , m_sink(sink)
{
    // The extra 64 KiB leave room for values that carry the buffer past SpillSize before the next
    // spill().
    m_out.reserve(sink ? SpillSize + (64 << 10) : expectedSize);
}

bool StrictJsonWriter::spill(bool all)
{
    if (!m_sink || (!all && m_out.size() < SpillSize))
        return m_ok;
    // After one failed or short write m_ok stays false and nothing more is written, since later
    // text would follow a gap.
    m_ok = m_ok && m_sink->write(m_out) == m_out.size();
    // resize(0) keeps the reserved memory for the next round, and the buffer is emptied even after
    // a failure, so it does not keep growing.
    m_out.resize(0);
    return m_ok;
}

void StrictJsonWriter::newline()
{
    if (m_layout != Layout::Indented)
        return;
    m_out.append('\n');
    m_out.append(QByteArray(m_hasElements.size() * 2, ' '));
}

void StrictJsonWriter::beforeValue()
{
    // The key already placed the comma and line break, so its value follows directly.
    if (m_afterKey) {
        m_afterKey = false;
        return;
    }
    // A value outside any container has no separator.
    if (m_hasElements.isEmpty())
        return;
    if (m_hasElements.last())
        m_out.append(',');
    m_hasElements.last() = true;
    newline();
}

void StrictJsonWriter::beginObject()
{
    beforeValue();
    m_out.append('{');
    m_hasElements.append(false);
}

void StrictJsonWriter::endObject()
{
    // The entry is removed before newline(), which indents by the number of open containers, so
    // the brace lines up with the line that opened the object. An empty object stays "{}".
    const bool hadElements = m_hasElements.takeLast();
    if (hadElements)
        newline();
    m_out.append('}');
}

void StrictJsonWriter::beginArray()
{
    beforeValue();
    m_out.append('[');
    m_hasElements.append(false);
}

void StrictJsonWriter::endArray()
{
    const bool hadElements = m_hasElements.takeLast();
    if (hadElements)
        newline();
    m_out.append(']');
}

void StrictJsonWriter::key(const char *name)
{
    beforeValue();
    m_out.append('"');
    m_out.append(name);
    m_out.append(m_layout == Layout::Indented ? "\": " : "\":");
    m_afterKey = true;
}

void StrictJsonWriter::key(const QString &name)
{
    beforeValue();
    appendEscaped(name);
    m_out.append(m_layout == Layout::Indented ? ": " : ":");
    m_afterKey = true;
}

void StrictJsonWriter::string(const QString &text)
{
    beforeValue();
    appendEscaped(text);
}

void StrictJsonWriter::appendEscaped(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    m_out.append('"');
    // Runs of bytes that need no escape go in whole.
    const char *run = utf8.constData();
    const char *const end = run + utf8.size();
    for (const char *p = run; p != end; ++p) {
        const auto byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte != '"' && byte != '\\')
            continue;
        // Flushes the plain bytes before this one, then starts the next run after it.
        m_out.append(run, p - run);
        run = p + 1;
        switch (byte) {
        case '"': m_out.append("\\\""); break;
        case '\\': m_out.append("\\\\"); break;
        case '\n': m_out.append("\\n"); break;
        case '\r': m_out.append("\\r"); break;
        case '\t': m_out.append("\\t"); break;
        case '\b': m_out.append("\\b"); break;
        case '\f': m_out.append("\\f"); break;
        default: {
            static const char hex[] = "0123456789abcdef";
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 15]};
            m_out.append(escaped, sizeof escaped);
        }
        }
    }
    m_out.append(run, end - run);
    m_out.append('"');
}

void StrictJsonWriter::integer(qint64 value)
{
    beforeValue();
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr - buffer);
}

bool StrictJsonWriter::number(double value)
{
    // Tested before beforeValue(), so a refused value leaves neither a comma nor a changed state.
    if (!std::isfinite(value))
        return false;
    beforeValue();
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    m_out.append(buffer, result.ptr - buffer);
    return true;
}

void StrictJsonWriter::boolean(bool value)
{
    beforeValue();
    m_out.append(value ? "true" : "false");
}

void StrictJsonWriter::uuid(const QUuid &value)
{
    string(uuidText(value));
}

void StrictJsonWriter::date(const QDateTime &value)
{
    beforeValue();
    const qint64 ms = ReferenceDate::milliseconds(value);
    // The sign is written separately because integer division would lose it: -500 ms has 0 whole
    // seconds, yet must read "-0.500".
    const qint64 magnitude = ms < 0 ? -ms : ms;
    if (ms < 0)
        m_out.append('-');
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, magnitude / 1000);
    m_out.append(buffer, result.ptr - buffer);
    const int fraction = int(magnitude % 1000);
    const char digits[] = {'.', char('0' + fraction / 100), char('0' + fraction / 10 % 10),
                           char('0' + fraction % 10), 0};
    m_out.append(digits);
}

bool StrictJsonWriter::floatArray(const QList<float> &values)
{
    // Checks the whole list first, so a refusal leaves the output as it was.
    for (float value : values) {
        if (!std::isfinite(value))
            return false;
    }
    beforeValue();
    const qsizetype start = m_out.size();
    // Room for the worst case: the shortest text of a float takes at most 15 characters, as in
    // -1.17549435e-38, plus a comma, and 2 more for the brackets. The unused rest is cut off
    // below.
    m_out.resize(start + 2 + values.size() * 16);
    char *p = m_out.data() + start;
    char *const end = m_out.data() + m_out.size();
    *p++ = '[';
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            *p++ = ',';
        p = std::to_chars(p, end, values[i]).ptr;
    }
    *p++ = ']';
    m_out.truncate(p - m_out.constData());
    return true;
}

// The text is not checked or re-indented; it must be one complete JSON value.
void StrictJsonWriter::rawValue(QByteArrayView json)
{
    beforeValue();
    m_out.append(json);
}
