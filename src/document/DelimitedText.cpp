/*
 * Reads the text once from left to right, gathering characters into a field, fields into a record
 * and records into the result. A quote at a field's start hands over to an inner loop, so
 * separators and line breaks in there end nothing.
 */
#include "document/DelimitedText.h"

#include "platform/LineBreaks.h"

namespace DelimitedText {

QList<QStringList> records(QStringView text, QChar separator)
{
    QList<QStringList> result;
    QStringList record;
    QString field;
    bool atFieldStart = true;
    bool recordStarted = false; // false on a wholly empty line
    const auto endRecord = [&] {
        if (recordStarted) {
            // The field after the last separator is still pending here, so "a," gives two fields,
            // the second one empty.
            record.append(field);
            result.append(record);
        }
        record.clear();
        field.clear();
        atFieldStart = true;
        recordStarted = false;
    };
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text.at(i);
        if (isLineBreak(c)) {
            endRecord();
            i += (c == QLatin1Char('\r') && i + 1 < size && text.at(i + 1) == QLatin1Char('\n')) ? 2 : 1;
            continue;
        }
        recordStarted = true;
        if (c == separator) {
            record.append(field);
            field.clear();
            atFieldStart = true;
            ++i;
            continue;
        }
        if (c == QLatin1Char('"') && atFieldStart) {
            // A quoted field: up to the closing quote, "" standing for one quote.
            atFieldStart = false;
            for (++i; i < size; ++i) {
                if (text.at(i) != QLatin1Char('"')) {
                    field += text.at(i);
                } else if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                    field += QLatin1Char('"');
                    ++i;
                } else {
                    ++i;
                    break;
                }
            }
            // atFieldStart is now false, so text after the closing quote joins the same field:
            // "a"b gives ab.
            continue;
        }
        atFieldStart = false;
        field += c;
        ++i;
    }
    // Closes a last line that has no line break; right after a line break recordStarted is false
    // and nothing is added.
    endRecord();
    return result;
}

} // namespace DelimitedText
