#pragma once

#include "export/ExportError.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Writes an exported file in one piece: the bytes go to a temporary file
// beside the target, which then replaces it. A failed write leaves no partial
// file behind and never touches a file that was already there.
namespace ExportFileWriter {

// None on success; otherwise why the file could not be written.
std::optional<ExportError> write(const QString &path, const QByteArray &bytes);

// The error for a failed write to `path` from the system's error number:
// permission problems are accessDenied, a full disk or quota is
// insufficientSpace, anything else fileWriteFailed.
ExportError errorForWrite(int errorNumber, const QString &path);

} // namespace ExportFileWriter
