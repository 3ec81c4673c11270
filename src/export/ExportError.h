#pragma once

#include <QMetaType>
#include <QString>
#include <QUrl>

// The failure of every export operation. Seven kinds carry a value (a message,
// or the file concerned), seven carry none. Each error describes itself in one
// line for the user and suggests a shorter second line.
class ExportError
{
public:
    enum class Kind {
        exportFailed,             // message
        fileWriteFailed,          // file
        pdfGenerationFailed,      // message
        webViewLoadFailed,        // message
        docxGenerationFailed,     // message
        xmlGenerationFailed,      // message
        accessDenied,             // file
        invalidContent,
        cancelled,
        printConfigurationFailed,
        zipCompressionFailed,
        invalidDocumentStructure,
        directoryCreationFailed,
        insufficientSpace,
    };

    // A complete sentence of the caller's own; it is the whole description.
    static ExportError exportFailed(const QString &message);
    static ExportError fileWriteFailed(const QUrl &file);
    static ExportError pdfGenerationFailed(const QString &message);
    static ExportError webViewLoadFailed(const QString &message);
    static ExportError docxGenerationFailed(const QString &message);
    static ExportError xmlGenerationFailed(const QString &message);
    static ExportError accessDenied(const QUrl &file);
    // Any kind, with an empty message or file where it carries one.
    explicit ExportError(Kind kind = Kind::exportFailed);

    Kind kind() const { return m_kind; }
    // The message of the kinds that carry one; empty otherwise.
    const QString &message() const { return m_message; }
    // The file of fileWriteFailed and accessDenied; empty otherwise.
    const QUrl &file() const { return m_file; }

    // E.g. "PDF generation failed: " and the message, untrimmed; "Failed to
    // write file to " and the file's path, decoded ("My File.pdf", not "%20").
    QString errorDescription() const;
    QString recoverySuggestion() const;

    bool operator==(const ExportError &) const = default;

private:
    ExportError(Kind kind, QString message, QUrl file);

    Kind m_kind;
    QString m_message;
    QUrl m_file;
};

Q_DECLARE_METATYPE(ExportError)
