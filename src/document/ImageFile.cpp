#include "document/ImageFile.h"

#include "platform/PathSafety.h"

#include <QFileInfo>

#include <array>

namespace ImageFile {

bool hasImageExtension(const QString &extension)
{
    static const std::array<const char *, 11> extensions{
        "png", "jpg", "jpeg", "gif", "webp", "svg", "ico", "bmp", "tiff", "tif", "heic",
    };
    const QString lowered = extension.toLower();
    for (const char *known : extensions) {
        if (lowered == QLatin1String(known))
            return true;
    }
    return false;
}

namespace {

bool startsWith(const QByteArray &bytes, std::initializer_list<unsigned char> prefix, qsizetype at = 0)
{
    if (bytes.size() < at + qsizetype(prefix.size()))
        return false;
    for (const unsigned char expected : prefix) {
        if (static_cast<unsigned char>(bytes.at(at++)) != expected)
            return false;
    }
    return true;
}

// SVG is text: an optional byte-order mark and white space, then markup
// ("<?xml", a comment, a doctype or the element) with an svg element early on.
bool looksLikeSVG(const QByteArray &bytes)
{
    qsizetype at = startsWith(bytes, {0xEF, 0xBB, 0xBF}) ? 3 : 0;
    while (at < bytes.size()
           && (bytes.at(at) == ' ' || bytes.at(at) == '\t' || bytes.at(at) == '\r' || bytes.at(at) == '\n'))
        ++at;
    if (at >= bytes.size() || bytes.at(at) != '<')
        return false;
    return bytes.mid(at, 4096).toLower().contains("<svg");
}

} // namespace

bool hasImageSignature(const QByteArray &bytes)
{
    return startsWith(bytes, {0x89, 'P', 'N', 'G'})                              // PNG
        || startsWith(bytes, {0xFF, 0xD8, 0xFF})                                 // JPEG
        || startsWith(bytes, {'G', 'I', 'F', '8'})                               // GIF
        || (startsWith(bytes, {'R', 'I', 'F', 'F'}) && startsWith(bytes, {'W', 'E', 'B', 'P'}, 8))
        || startsWith(bytes, {'B', 'M'})                                         // BMP
        || startsWith(bytes, {0, 0, 1, 0})                                       // ICO
        || startsWith(bytes, {'I', 'I', '*', 0}) || startsWith(bytes, {'M', 'M', 0, '*'}) // TIFF
        || startsWith(bytes, {'f', 't', 'y', 'p'}, 4)                            // HEIF, AVIF
        || looksLikeSVG(bytes);
}

bool isImageFileTarget(const QString &path)
{
    const QFileInfo info(path);
    if (!hasImageExtension(info.suffix()))
        return false;
    // The file a link leads to must carry an image name of its own, and be a
    // plain file (not a device, a pipe or a folder).
    const QString target = info.canonicalFilePath();
    if (target.isEmpty())
        return false;
    const QFileInfo resolved(target);
    return resolved.isFile() && hasImageExtension(resolved.suffix());
}

std::optional<QByteArray> read(const QString &path, qint64 maxBytes)
{
    if (!isImageFileTarget(path))
        return std::nullopt;
    const QString target = QFileInfo(path).canonicalFilePath();
    if (QFileInfo(target).size() > maxBytes)
        return std::nullopt;
    // Checked again on the opened file: a named pipe swapped in after the
    // look above must not hang the render.
    std::optional<QByteArray> bytes = readRegularFile(target);
    if (!bytes || bytes->size() > maxBytes || !hasImageSignature(*bytes))
        return std::nullopt;
    return bytes;
}

} // namespace ImageFile
