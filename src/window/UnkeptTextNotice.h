#pragma once

#include <QString>

// The notice of an untitled text for which no recovery copy can be written.
// A notice shows three lines: the cause comes first and the folder after it,
// shortened in its middle, so that both are seen.
QString unkeptTextNotice(const QString &cause, const QString &folder);

// `path` in at most `maxLength` characters: whole folders are left out of
// its middle for "…", keeping its start (whose folder it is) and its end
// (the folder's own name); a single name too long is cut in its middle.
QString pathShortenedInTheMiddle(const QString &path, int maxLength);
