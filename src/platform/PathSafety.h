#pragma once

#include <QString>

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
