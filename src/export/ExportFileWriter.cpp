/*
 * Hands the bytes to AtomicFileWrite and translates a non-zero error number into an ExportError.
 * The path becomes a file URL in the errors that name a file.
 */
#include "export/ExportFileWriter.h"

#include "platform/AtomicFileWrite.h"

#include <QUrl>

#include <cerrno>

namespace ExportFileWriter {

ExportError errorForWrite(int errorNumber, const QString &path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    switch (AtomicFileWrite::causeOf(errorNumber)) {
    case AtomicFileWrite::FailureCause::accessDenied:
    case AtomicFileWrite::FailureCause::readOnly:
        return ExportError::accessDenied(file);
    case AtomicFileWrite::FailureCause::diskFull:
        return ExportError(ExportError::Kind::insufficientSpace);
    case AtomicFileWrite::FailureCause::other:
        break;
    }
    // Reached only for causes classed as other. A file beyond the permitted size is reported as
    // lack of space, which names no file.
    if (errorNumber == EFBIG)
        return ExportError(ExportError::Kind::insufficientSpace);
    return ExportError::fileWriteFailed(file);
}

std::optional<ExportError> write(const QString &path, const QByteArray &bytes)
{
    // Zero means success.
    if (const int error = AtomicFileWrite::write(path, bytes))
        return errorForWrite(error, path);
    return std::nullopt;
}

} // namespace ExportFileWriter
