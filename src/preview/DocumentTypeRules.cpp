#include "preview/DocumentTypeRules.h"

namespace DocumentTypeRules {

DocumentType detect(const QString &content, const QString &fileExtension)
{
    const DocumentType byContent = DocumentType::detectFromContent(content);
    if (byContent == DocumentType::markdown || byContent == DocumentType::html)
        return byContent;
    if (!fileExtension.isEmpty())
        return DocumentType::fromFileExtension(fileExtension);
    return DocumentType::plainText;
}

std::optional<DocumentType> suggestion(const QString &content, DocumentType current)
{
    const DocumentType byContent = DocumentType::detectFromContent(content);
    if (byContent != DocumentType::plainText && byContent != current)
        return byContent;
    return std::nullopt;
}

QString displayName(DocumentType type)
{
    switch (type) {
    case DocumentType::markdown:
        return QStringLiteral("Markdown");
    case DocumentType::html:
        return QStringLiteral("HTML");
    case DocumentType::code:
        return QStringLiteral("Code");
    case DocumentType::plainText:
        return QStringLiteral("Plain Text");
    }
    return {};
}

} // namespace DocumentTypeRules
