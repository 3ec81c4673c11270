#pragma once

#include <QByteArrayView>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <string>
#include <string_view>

// A strict streaming JSON reader over bytes held in memory. Stored files of
// tens of megabytes (an embeddings index, the chat history) read several times
// faster than through a generic document model, and every value is checked as
// it is read: the JSON grammar exactly, strings as valid UTF-8, numbers finite.
//
// Readers of a record walk its members with object()/array() and stop at the
// first value that does not fit; offset() tells where that was.
class StrictJsonReader
{
public:
    explicit StrictJsonReader(QByteArrayView bytes);

    // True when only white space is left.
    bool atEnd();
    bool consume(char c);
    bool peek(char c);
    // Byte offset of the next value (after white space), for error messages
    // and for keeping a value's text as it stands.
    qsizetype offset();
    QByteArrayView bytesBetween(qsizetype from, qsizetype to) const;
    // Goes back to an offset returned earlier, to read that value again.
    void rewind(qsizetype offset) { m_p = m_begin + offset; }

    // Members of an object, one call per member with its key; stops at the
    // first failure. Duplicate keys are the callback's to reject.
    template <typename OnMember>
    bool object(OnMember onMember)
    {
        if (!consume('{'))
            return false;
        if (consume('}'))
            return true;
        std::string scratch;
        do {
            std::string_view name;
            if (!rawString(scratch, name) || !consume(':') || !onMember(name))
                return false;
        } while (consume(','));
        return consume('}');
    }

    template <typename OnElement>
    bool array(OnElement onElement)
    {
        if (!consume('['))
            return false;
        if (consume(']'))
            return true;
        do {
            if (!onElement())
                return false;
        } while (consume(','));
        return consume(']');
    }

    bool string(QString &out);
    // A JSON string's bytes with escapes resolved, not yet checked as UTF-8:
    // a view of the input when it holds no escape, else built in `scratch`.
    bool rawString(std::string &scratch, std::string_view &out);
    // An integer as JSON writes one: no fraction, no exponent.
    bool integer(qint64 &out);
    bool number(double &out);
    bool number(float &out);
    bool boolean(bool &out);
    // Consumes a null when one comes next.
    bool null();
    // A UUID in its 36-character text form, digits of either case.
    bool uuid(QUuid &out);
    // Seconds since 2001-01-01 00:00:00 UTC, kept to the millisecond.
    bool date(QDateTime &out);

    bool skipValue(int depth = 0);

    static bool decodeUtf8(QByteArrayView bytes, QString &out);

private:
    void skipSpace();
    bool literal(std::string_view word);
    bool hex4(char32_t &out);
    // The JSON number grammar, checked exactly; from_chars alone accepts more
    // ("inf", "nan", leading zeros).
    bool numberToken(const char *&start, const char *&stop, bool integerOnly);

    const char *m_begin;
    const char *m_p;
    const char *m_end;
};

// Marks each key of a record once; a repeated key fails the record, and all()
// tells whether every required one came.
class JsonKeySet
{
public:
    bool mark(int bit)
    {
        if (m_seen & (1u << bit))
            return false;
        m_seen |= 1u << bit;
        return true;
    }
    bool has(int bit) const { return m_seen & (1u << bit); }
    bool all(int count) const { return (m_seen & ((1u << count) - 1)) == (1u << count) - 1; }

private:
    unsigned m_seen = 0;
};

// Dates as our stored files keep them: milliseconds since 2001-01-01 UTC.
namespace ReferenceDate {
qint64 milliseconds(const QDateTime &date);
QDateTime fromMilliseconds(qint64 milliseconds);
} // namespace ReferenceDate
