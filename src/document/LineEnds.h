#pragma once

#include <QString>
#include <QStringView>

// The line ends a file uses. The editor makes every new line break a line
// feed; a file that ends its lines with "\r\n" throughout gets the same for
// new breaks when it is written, so it never ends up with mixed line ends.
// One that ends them with "\r" alone throughout (old Mac text) is read with
// line feeds in their place, one character for one, so that the editor shows
// its lines as lines, and written with "\r" again. A file that mixes them,
// or uses line feeds, is written as it stands.
namespace LineEnds {

enum class Style { lineFeed, carriageReturnLineFeed, carriageReturn };

// carriageReturnLineFeed when `text` has line breaks and every one of them
// is "\r\n"; carriageReturn when every one is "\r" alone; lineFeed
// otherwise (no breaks, only "\n", or a mix).
Style of(QStringView text);

// `text`, as read from a file of `style`, as the editor holds it: with
// carriageReturn every "\r" becomes "\n". A text that needs nothing changed
// is returned as it is, without a copy.
QString forEditor(const QString &text, Style style);

// `text` as the file is written: with carriageReturnLineFeed every "\n" not
// preceded by "\r" becomes "\r\n", with carriageReturn every "\n" becomes
// "\r". A text that needs nothing changed is returned as it is, without a
// copy.
QString forFile(const QString &text, Style style);

} // namespace LineEnds
