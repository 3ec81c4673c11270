#pragma once

#include <QString>
#include <QStringView>

// The line ends a file uses. The editor makes every new line break a line
// feed; a file that ends its lines with "\r\n" throughout gets the same for
// new breaks when it is written, so it never ends up with mixed line ends.
// A file that mixes them, or uses line feeds, is written as it stands.
namespace LineEnds {

enum class Style { lineFeed, carriageReturnLineFeed };

// carriageReturnLineFeed when `text` has line breaks and every one of them
// is "\r\n"; lineFeed otherwise (no breaks, only "\n", or a mix).
Style of(QStringView text);

// `text` as the file is written: with carriageReturnLineFeed every "\n" not
// preceded by "\r" becomes "\r\n". A text that needs nothing changed is
// returned as it is, without a copy.
QString forFile(const QString &text, Style style);

} // namespace LineEnds
