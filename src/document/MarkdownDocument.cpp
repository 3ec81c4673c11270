/*
 * Turns a file's bytes into a document's text and back, and supplies the MIME types for opening
 * and saving. Reading goes from path to bytes to a strict UTF-8 decode, and the first step that
 * fails returns a DocumentError in place of the document. Writing encodes the whole text before
 * the file is touched; every write overload then ends in the same writeData, which schedules the
 * save notification only after the file is replaced. The MIME types are looked up on first use and
 * kept as static values.
 */
#include "document/MarkdownDocument.h"

#include "document/SaveNotificationDebouncer.h"
#include "platform/AtomicFileWrite.h"
#include "platform/Log.h"
#include "platform/PathSafety.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMimeDatabase>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>

namespace {

// A byte-order mark stays in the text, so that writing gives back the
// file's own bytes.
constexpr auto keepBom = QStringConverter::Flag::ConvertInitialBom;

// An unknown name gives an invalid QMimeType, which is swapped for text/plain, so a list built
// from this can hold text/plain more than once.
QMimeType mimeTypeOrPlainText(const QString &name)
{
    const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForName(name);
    return type.isValid() ? type : database.mimeTypeForName(QStringLiteral("text/plain"));
}

DocumentError writeError(int errorNumber, const QString &filePath)
{
    const QFileInfo info(filePath);
    // Stays the kind for any error number that neither test below claims; the number and the
    // system's message still tell the cause.
    DocumentError::Kind kind = DocumentError::unableToEncodeContent;
    // ENOTDIR means that a part of the path is a file, not a folder, so the target cannot exist
    // there either.
    if (errorNumber == ENOENT || errorNumber == ENOTDIR)
        kind = DocumentError::fileNotFound;
    else if (AtomicFileWrite::causeOf(errorNumber) == AtomicFileWrite::FailureCause::accessDenied
             || AtomicFileWrite::causeOf(errorNumber) == AtomicFileWrite::FailureCause::readOnly)
        kind = DocumentError::accessDenied;
    return {kind, QString::fromLocal8Bit(std::strerror(errorNumber)), errorNumber, info.fileName()};
}

} // namespace

MarkdownDocument MarkdownDocument::makeEmpty()
{
    MarkdownDocument document;
    document.createdAt = QDateTime::currentDateTime();
    document.modifiedAt = document.createdAt;
    return document;
}

std::variant<MarkdownDocument, DocumentError> MarkdownDocument::fromData(const QByteArray &bytes)
{
    // Stateless: a sequence cut off at the end of the file is an error too,
    // not state kept for more input.
    QStringDecoder decoder(QStringConverter::Utf8, keepBom | QStringConverter::Flag::Stateless);
    // decode() returns a lazy proxy, and storing it in a QString is what runs the conversion. With
    // auto here, hasError() would be asked before any byte was decoded.
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return DocumentError{DocumentError::unableToReadFile, QStringLiteral("The file is not valid UTF-8")};
    // Both dates are the moment of decoding, not the file's own times.
    MarkdownDocument document = makeEmpty();
    document.content = std::move(text);
    return document;
}

std::variant<MarkdownDocument, DocumentError> MarkdownDocument::read(const QString &filePath)
{
    // Checked on the opened file, never before: a named pipe swapped in
    // meanwhile must not hang the window.
    const std::optional<QByteArray> bytes = readRegularFile(filePath);
    if (!bytes)
        return DocumentError{DocumentError::unableToReadFile, QStringLiteral("Not a readable regular file")};
    return fromData(*bytes);
}

std::variant<QByteArray, DocumentError> MarkdownDocument::data() const
{
    // The encoder would silently drop an unpaired surrogate.
    if (!content.isValidUtf16())
        return DocumentError{DocumentError::unableToEncodeContent, QStringLiteral("The text is not valid Unicode")};
    QStringEncoder encoder(QStringConverter::Utf8, keepBom);
    // The encoder is lazy too: the bytes must be made here, while the local encoder still exists.
    return QByteArray(encoder.encode(content));
}

std::optional<DocumentError> MarkdownDocument::write(const QString &filePath,
                                                     SaveNotificationDebouncer &debouncer) const
{
    const auto encoded = data();
    if (const auto *error = std::get_if<DocumentError>(&encoded))
        return *error;
    // The view passed on owns nothing; it stays valid because `encoded` outlives the call.
    return writeData(filePath, std::get<QByteArray>(encoded), debouncer);
}

std::optional<DocumentError> MarkdownDocument::write(const QString &filePath,
                                                     const AtomicFileWrite::Options &options) const
{
    const auto encoded = data();
    if (const auto *error = std::get_if<DocumentError>(&encoded))
        return *error;
    return writeData(filePath, std::get<QByteArray>(encoded), SaveNotificationDebouncer::shared(), options);
}

std::optional<DocumentError> MarkdownDocument::writeData(const QString &filePath, QByteArrayView bytes,
                                                         SaveNotificationDebouncer &debouncer,
                                                         const AtomicFileWrite::Options &options)
{
    // Zero means success; any other value is an errno number, and returning here skips the
    // notification.
    if (const int error = AtomicFileWrite::write(filePath, bytes, options))
        return writeError(error, filePath);

    // A relative path is resolved now, so a later change of the current directory cannot alter
    // which file is meant.
    debouncer.scheduleNotification(QFileInfo(filePath).absoluteFilePath());
    return std::nullopt;
}

std::optional<DocumentError> MarkdownDocument::writeData(const QString &filePath, QByteArrayView bytes,
                                                         const AtomicFileWrite::Options &options)
{
    return writeData(filePath, bytes, SaveNotificationDebouncer::shared(), options);
}

const QMimeType &MarkdownDocument::markdownContentType()
{
    // The lambda runs once, so a missing Markdown type is logged once and not at every call.
    static const QMimeType type = [] {
        const QMimeType markdown = QMimeDatabase().mimeTypeForName(QStringLiteral("text/markdown"));
        if (markdown.isValid())
            return markdown;
        qCCritical(lcDocument) << "Failed to create MIME type for text/markdown, falling back to plainText";
        return mimeTypeOrPlainText(QStringLiteral("text/plain"));
    }();
    return type;
}

const QMimeType &MarkdownDocument::yamlContentType()
{
    static const QMimeType type = [] {
        const QMimeType yaml = QMimeDatabase().mimeTypeForName(QStringLiteral("application/yaml"));
        // Tries the second YAML name before the helper falls back to text/plain.
        return yaml.isValid() ? yaml : mimeTypeOrPlainText(QStringLiteral("application/x-yaml"));
    }();
    return type;
}

const QList<QMimeType> &MarkdownDocument::readableContentTypes()
{
    static const QList<QMimeType> types{
        markdownContentType(),
        mimeTypeOrPlainText(QStringLiteral("text/html")),
        mimeTypeOrPlainText(QStringLiteral("text/plain")),
        // No MIME type names "any source code"; C source stands in for it.
        mimeTypeOrPlainText(QStringLiteral("text/x-csrc")),
        mimeTypeOrPlainText(QStringLiteral("application/json")),
        mimeTypeOrPlainText(QStringLiteral("application/xml")),
        yamlContentType(),
    };
    return types;
}

const QList<QMimeType> &MarkdownDocument::writableContentTypes()
{
    // The same list object, so a type added for reading becomes writable as well.
    return readableContentTypes();
}

// createdAt counts, so the same bytes decoded at two different moments give unequal documents.
bool operator==(const MarkdownDocument &a, const MarkdownDocument &b)
{
    return a.content == b.content && a.createdAt == b.createdAt && a.fileURL == b.fileURL;
}

size_t qHash(const MarkdownDocument &document, size_t seed)
{
    // Must hash no field that operator== ignores, or equal documents could hash differently. An
    // unset fileURL and an empty one hash alike yet compare unequal, which is only a collision.
    return qHashMulti(seed, document.content, document.createdAt, document.fileURL.value_or(QUrl()));
}
