#pragma once

#include <QString>

#include <optional>

// Reads a file the user attaches to a chat message, on a worker thread.
namespace ChatAttachmentReader {

// A PDF ("pdf" in any case) gives the text of its pages joined by
// "\n\n---\n\n" and trimmed; any other file must be valid UTF-8 text. None
// for what is not a regular file, cannot be read, is not UTF-8, or a PDF
// without text.
std::optional<QString> read(const QString &path);

} // namespace ChatAttachmentReader
