#include "preview/DocumentTypeRules.h"

#include "platform/Graphemes.h"

namespace {

// Detection by content reads only the first 2000 characters after leading
// white space, but may analyse all of the text it is given; hand it no more
// than it reads, plus what keeps its trimming at the end unchanged (the white
// space after those characters and one character more).
QString detectionWindow(const QString &text)
{
    constexpr qsizetype DetectionCharacters = 2000;
    if (text.size() <= 2 * DetectionCharacters)
        return text;
    qsizetype start = 0;
    while (start < text.size() && text.at(start).isSpace())
        ++start;
    qsizetype end = start + Graphemes::prefix(QStringView(text).mid(start), DetectionCharacters).size();
    while (end < text.size() && text.at(end).isSpace())
        ++end;
    if (end < text.size())
        ++end;
    return text.left(end);
}

DocumentType detectFromContent(const QString &content)
{
    return DocumentType::detectFromContent(detectionWindow(content));
}

} // namespace

namespace DocumentTypeRules {

DocumentType detect(const QString &content, const QString &fileExtension)
{
    const DocumentType byContent = detectFromContent(content);
    if (byContent == DocumentType::markdown || byContent == DocumentType::html)
        return byContent;
    if (!fileExtension.isEmpty())
        return DocumentType::fromFileExtension(fileExtension);
    return DocumentType::plainText;
}

std::optional<DocumentType> suggestion(const QString &content, DocumentType current)
{
    const DocumentType byContent = detectFromContent(content);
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
