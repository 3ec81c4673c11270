#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// How a rendered Markdown page looks in the preview, the exports and
// presentation mode. A plain value; the JSON form keys every field by its name.
struct DocumentTheme
{
    QString id;
    QString name;
    QString displayName;
    QString backgroundColor;
    QString bodyTextColor;
    QString headingColor;
    QString linkColor;
    QString linkHoverColor;
    QString codeBackgroundColor;
    QString codeTextColor;
    QString blockquoteBorderColor;
    QString blockquoteTextColor;
    QString tableBorderColor;
    QString tableHeaderBackground;
    QString bodyFontFamily;
    QString headingFontFamily;
    QString codeFontFamily;
    int64_t baseFontSize = 12;
    double lineHeight = 1.6;
    int64_t paragraphSpacing = 16;
    int64_t headingSpacing = 24;
    int64_t pageMarginTop = 54;
    int64_t pageMarginBottom = 54;
    int64_t pageMarginLeft = 54;
    int64_t pageMarginRight = 54;

    // The theme's complete style sheet. Equal themes give equal text.
    QString css() const;

    // True when the background reads as dark (the Light/Dark badge).
    bool isDark() const;

    // Why this theme must not reach a page, or empty when it may: every colour
    // must be a hex colour and no font stack may hold "<", "{", "}" or ";",
    // since both are written into style sheets and scripts as they stand.
    QString validationError() const;
    bool isValid() const { return validationError().isEmpty(); }

    QJsonObject toJson() const;
    // None when a field is missing or has the wrong type.
    static std::optional<DocumentTheme> fromJson(const QJsonObject &object);

    bool operator==(const DocumentTheme &) const = default;
};

size_t qHash(const DocumentTheme &theme, size_t seed = 0);
