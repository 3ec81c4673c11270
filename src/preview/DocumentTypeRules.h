#pragma once

#include "document/DocumentType.h"

#include <QString>

#include <optional>

// How a document window decides how to show its text.
namespace DocumentTypeRules {

// The text decides when it reads as Markdown or HTML; otherwise the file's
// extension (lower case, empty without a file), and plain text without one.
DocumentType detect(const QString &content, const QString &fileExtension);

// The type the text looks like while it differs from the type in force;
// none when it looks like plain text or like the current type.
std::optional<DocumentType> suggestion(const QString &content, DocumentType current);

// "Markdown", "HTML", "Code", "Plain Text".
QString displayName(DocumentType type);

} // namespace DocumentTypeRules
