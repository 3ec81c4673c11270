#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a local file that is to travel inside a page as an image. A name
// ending in .png says nothing about the file: it may be a link to a key or a
// config, or a text file renamed. Only a regular file (after following links)
// whose own name is an image's and whose first bytes are an image's is read.
namespace ImageFile {

// True when the extension (any letter case) names an image format.
bool hasImageExtension(const QString &extension);

// True when the bytes start the way a PNG, JPEG, GIF, WebP, BMP, ICO, TIFF,
// HEIF/AVIF or SVG file starts.
bool hasImageSignature(const QByteArray &bytes);

// True when the path resolves to a regular file with an image extension.
bool isImageFileTarget(const QString &path);

// The file's bytes when it passes both checks and holds at most maxBytes;
// none otherwise.
std::optional<QByteArray> read(const QString &path, qint64 maxBytes);

} // namespace ImageFile
