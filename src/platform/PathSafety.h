#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <optional>

#include <sys/stat.h>

// The canonical form of `path` (symbolic links and ".." resolved) when it exists
// and lies inside the folder `root` (or is that folder), else an empty string.
// Every path that comes from outside (document text, wikilinks, page messages,
// dropped files) goes through here before a file is opened, so that "../", an
// absolute path or a symbolic link cannot lead out of the folder.
QString canonicalInside(const QString &root, const QString &path);

// Whether `path` is the folder `root` itself or lies below it, comparing whole
// path components of the texts as given (no file-system access): "/x/Notes2" is
// not below "/x/Notes". A trailing "/" on either side is ignored.
bool isSameOrBelow(const QString &root, const QString &path);

// True when `name`, made from outside text (a link target's segment, a title,
// a file name), can stand as one path component: not empty, not "." or "..",
// without "/" and without control characters.
bool isSafePathComponent(QStringView name);

// The whole content of `path` when it is a regular file; none for anything
// else (a FIFO, a device, a folder) or when it cannot be read. The file is
// opened without blocking and checked once open, so nothing swapped in after
// an earlier check is ever read from. With followLinks false a symbolic link
// is refused. `info`, when given, receives the opened file's status.
std::optional<QByteArray> readRegularFile(const QString &path, bool followLinks = true, struct stat *info = nullptr);
