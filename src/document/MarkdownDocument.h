#pragma once

#include "document/DocumentError.h"
#include "platform/AtomicFileWrite.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMimeType>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

class SaveNotificationDebouncer;

// The text of one open file, read and written whole as strict UTF-8. Line
// endings and a byte-order mark are kept exactly as they are in the file.
struct MarkdownDocument
{
    QString content;
    QDateTime createdAt;
    QDateTime modifiedAt;
    // Never set by this type; the window knows its file separately.
    std::optional<QUrl> fileURL;

    // Empty content, both dates now.
    static MarkdownDocument makeEmpty();

    // Invalid UTF-8 fails with unableToReadFile; nothing is replaced.
    static std::variant<MarkdownDocument, DocumentError> fromData(const QByteArray &bytes);
    // A missing, unreadable or non-regular file fails with unableToReadFile.
    static std::variant<MarkdownDocument, DocumentError> read(const QString &filePath);

    // The bytes of content; text that is not valid Unicode (a lone surrogate)
    // fails with unableToEncodeContent.
    std::variant<QByteArray, DocumentError> data() const;

    // Replaces the file atomically (the old file stays whole when anything
    // fails) and only then schedules the save notification on `debouncer`.
    std::optional<DocumentError> write(const QString &filePath, SaveNotificationDebouncer &debouncer) const;
    std::optional<DocumentError> write(const QString &filePath, const AtomicFileWrite::Options &options = {}) const;
    // The same for bytes data() has already given, so they are not encoded
    // again, written with `options`.
    static std::optional<DocumentError> writeData(const QString &filePath, QByteArrayView bytes,
                                                  SaveNotificationDebouncer &debouncer,
                                                  const AtomicFileWrite::Options &options = {});
    static std::optional<DocumentError> writeData(const QString &filePath, QByteArrayView bytes,
                                                  const AtomicFileWrite::Options &options = {});

    // text/markdown (text/plain where the system knows no Markdown type).
    static const QMimeType &markdownContentType();
    // YAML, or text/plain.
    static const QMimeType &yamlContentType();
    // Markdown, HTML, plain text, source code, JSON, XML, YAML.
    static const QList<QMimeType> &readableContentTypes();
    static const QList<QMimeType> &writableContentTypes();

    // modifiedAt takes no part.
    friend bool operator==(const MarkdownDocument &a, const MarkdownDocument &b);
};

size_t qHash(const MarkdownDocument &document, size_t seed = 0);
