#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// Comma- or tab-separated text read as RFC 4180 records: a field that starts
// with a double quote runs to the matching closing quote, so a separator, a
// line break or a doubled quote ("") inside it belongs to the field. Quotes
// anywhere else are plain text, and no field is trimmed. A line break is any
// Unicode line separator; CR LF counts once. Wholly empty lines give no
// record. An unclosed quote takes the rest of the text into its field, so
// nothing the file holds is lost.
namespace DelimitedText {

QList<QStringList> records(QStringView text, QChar separator);

} // namespace DelimitedText
