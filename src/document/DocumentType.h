#pragma once

#include "platform/RawValueTable.h"

#include <QString>

#include <cstdint>
#include <optional>

// The kind of an open file. Use like an enum (`DocumentType::markdown`,
// switch over it); detection and the editor's code language live here too.
class DocumentType
{
public:
    enum Value : std::uint8_t { markdown, html, code, plainText };

    constexpr DocumentType(Value value) : m_value(value) {}
    constexpr operator Value() const { return m_value; }

    // "markdown", "html", "code", "plainText"
    QString rawValue() const;
    static std::optional<DocumentType> fromRawValue(const QString &raw);

    // Extension without the dot, any case; unknown extensions are code, the
    // empty one plain text.
    static DocumentType fromFileExtension(const QString &extension);

    // Markdown, HTML or plain text from the first characters of the text;
    // never code.
    static DocumentType detectFromContent(const QString &text);

    // Highlighter language of a lower-cased extension; "plaintext" for any
    // extension without one.
    static QString highlightLanguage(const QString &lowerCasedExtension);

private:
    Value m_value;
};

template <>
struct RawValues<DocumentType::Value>
{
    static constexpr std::array<std::pair<DocumentType::Value, const char *>, 4> table{{
        {DocumentType::markdown, "markdown"},
        {DocumentType::html, "html"},
        {DocumentType::code, "code"},
        {DocumentType::plainText, "plainText"},
    }};
};
