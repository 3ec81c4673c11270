/*
 * Builds export errors and turns them into text for the user. The static factories use the private
 * constructor to fill either the message or the file and leave the other empty, while the public
 * constructor leaves both empty. Both text methods choose by kind alone; the description then adds
 * the stored message or path where its kind has one.
 */
#include "export/ExportError.h"

namespace {

QString decodedPath(const QUrl &file)
{
    return file.path(QUrl::FullyDecoded);
}

} // namespace

ExportError::ExportError(Kind kind)
    : m_kind(kind)
{
}

// Does not check that the kind fits the values given; the factories keep that pairing. It has to
// stay non-explicit, because they return braced lists that convert through it.
ExportError::ExportError(Kind kind, QString message, QUrl file)
    : m_kind(kind)
    , m_message(std::move(message))
    , m_file(std::move(file))
{
}

ExportError ExportError::exportFailed(const QString &message)
{
    return {Kind::exportFailed, message, {}};
}

ExportError ExportError::fileWriteFailed(const QUrl &file)
{
    return {Kind::fileWriteFailed, {}, file};
}

ExportError ExportError::pdfGenerationFailed(const QString &message)
{
    return {Kind::pdfGenerationFailed, message, {}};
}

ExportError ExportError::webViewLoadFailed(const QString &message)
{
    return {Kind::webViewLoadFailed, message, {}};
}

ExportError ExportError::docxGenerationFailed(const QString &message)
{
    return {Kind::docxGenerationFailed, message, {}};
}

ExportError ExportError::xmlGenerationFailed(const QString &message)
{
    return {Kind::xmlGenerationFailed, message, {}};
}

ExportError ExportError::accessDenied(const QUrl &file)
{
    return {Kind::accessDenied, {}, file};
}

QString ExportError::errorDescription() const
{
    // Has no default label, so compilers that check enum switches can point out a newly added
    // kind. A kind built without its message or file still gets its fixed text, ending right after
    // the prefix.
    switch (m_kind) {
    case Kind::exportFailed:
        // The callers' messages are whole sentences; a prefix would garble them.
        return m_message;
    case Kind::fileWriteFailed:
        return QStringLiteral("Failed to write file to ") + decodedPath(m_file);
    case Kind::pdfGenerationFailed:
        return QStringLiteral("PDF generation failed: ") + m_message;
    case Kind::webViewLoadFailed:
        return QStringLiteral("WebView failed to load content: ") + m_message;
    case Kind::docxGenerationFailed:
        return QStringLiteral("DOCX generation failed: ") + m_message;
    case Kind::xmlGenerationFailed:
        return QStringLiteral("Failed to generate XML: ") + m_message;
    case Kind::accessDenied:
        return QStringLiteral("Access denied to ") + decodedPath(m_file);
    case Kind::invalidContent:
        return QStringLiteral("Invalid content for export");
    case Kind::cancelled:
        return QStringLiteral("Export was cancelled");
    case Kind::printConfigurationFailed:
        return QStringLiteral("Failed to configure print settings");
    case Kind::zipCompressionFailed:
        return QStringLiteral("Failed to create DOCX archive");
    case Kind::invalidDocumentStructure:
        return QStringLiteral("Invalid document structure for export");
    case Kind::directoryCreationFailed:
        return QStringLiteral("Failed to create temporary directory");
    case Kind::insufficientSpace:
        return QStringLiteral("Insufficient disk space for export");
    }
    // Reached only when m_kind holds none of the enumerators.
    return {};
}

QString ExportError::recoverySuggestion() const
{
    switch (m_kind) {
    case Kind::webViewLoadFailed:
        return QStringLiteral("Check that the document doesn't contain invalid HTML");
    case Kind::accessDenied:
        return QStringLiteral("Check file permissions or choose a different location");
    case Kind::insufficientSpace:
        return QStringLiteral("Free up disk space and try again");
    // Serves the other eleven kinds, cancelled included; a new kind lands here too unless it gets
    // its own case.
    default:
        return QStringLiteral("Try exporting again or check the document for errors");
    }
}
