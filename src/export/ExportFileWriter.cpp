#include "export/ExportFileWriter.h"

#include <QSaveFile>
#include <QUrl>

#include <cerrno>

namespace ExportFileWriter {

ExportError errorForWrite(int errorNumber, const QString &path)
{
    const QUrl file = QUrl::fromLocalFile(path);
    switch (errorNumber) {
    case EACCES:
    case EPERM:
    case EROFS:
        return ExportError::accessDenied(file);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ExportError(ExportError::Kind::insufficientSpace);
    default:
        return ExportError::fileWriteFailed(file);
    }
}

std::optional<ExportError> write(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // errno is read right after the call that failed, before anything else
    // can overwrite it.
    errno = 0;
    if (!file.open(QIODevice::WriteOnly))
        return errorForWrite(errno, path);
    errno = 0;
    if (file.write(bytes) != bytes.size()) {
        const int error = errno;
        file.cancelWriting();
        return errorForWrite(error, path);
    }
    errno = 0;
    if (!file.commit())
        return errorForWrite(errno, path);
    return std::nullopt;
}

} // namespace ExportFileWriter
