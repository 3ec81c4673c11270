/*
 * Turns a theme into JSON and back, checks the values that go into style sheets, and hashes it.
 * Two tables pair JSON keys with member pointers, and the loops over them do most of the work.
 * Reading checks only that fields are present and of the right type; whether the colours and font
 * lists may reach a page is the separate answer of validationError.
 */
#include "document/DocumentTheme.h"

#include "document/ThemeColor.h"

#include <QHashFunctions>
#include <QJsonValue>

#include <cmath>

namespace {

// One table for the text fields keeps the JSON reader, writer and checks in step.
struct TextField
{
    const char *key;
    // A pointer to member lets the same row read a field from one theme and write it into another.
    QString DocumentTheme::*member;
};

constexpr TextField textFields[] = {
    {"id", &DocumentTheme::id},
    {"name", &DocumentTheme::name},
    {"displayName", &DocumentTheme::displayName},
    {"backgroundColor", &DocumentTheme::backgroundColor},
    {"bodyTextColor", &DocumentTheme::bodyTextColor},
    {"headingColor", &DocumentTheme::headingColor},
    {"linkColor", &DocumentTheme::linkColor},
    {"linkHoverColor", &DocumentTheme::linkHoverColor},
    {"codeBackgroundColor", &DocumentTheme::codeBackgroundColor},
    {"codeTextColor", &DocumentTheme::codeTextColor},
    {"blockquoteBorderColor", &DocumentTheme::blockquoteBorderColor},
    {"blockquoteTextColor", &DocumentTheme::blockquoteTextColor},
    {"tableBorderColor", &DocumentTheme::tableBorderColor},
    {"tableHeaderBackground", &DocumentTheme::tableHeaderBackground},
    {"bodyFontFamily", &DocumentTheme::bodyFontFamily},
    {"headingFontFamily", &DocumentTheme::headingFontFamily},
    {"codeFontFamily", &DocumentTheme::codeFontFamily},
};
// Positions in textFields: rows 3 to 13 are colours and rows 14 to 16 font lists. A row added or
// moved there must keep these groups together and these two numbers in step, or validationError
// applies the wrong check.
constexpr int firstColorField = 3;
constexpr int firstFontField = 14;

struct IntegerField
{
    const char *key;
    int64_t DocumentTheme::*member;
};

constexpr IntegerField integerFields[] = {
    {"baseFontSize", &DocumentTheme::baseFontSize},
    {"paragraphSpacing", &DocumentTheme::paragraphSpacing},
    {"headingSpacing", &DocumentTheme::headingSpacing},
    {"pageMarginTop", &DocumentTheme::pageMarginTop},
    {"pageMarginBottom", &DocumentTheme::pageMarginBottom},
    {"pageMarginLeft", &DocumentTheme::pageMarginLeft},
    {"pageMarginRight", &DocumentTheme::pageMarginRight},
};

// Refuses the characters that could end the declaration or its rule, or start a tag where the
// sheet stands in HTML. Quotes and commas pass, since a list such as 'Space Grotesk', sans-serif
// needs them.
bool isSafeFontStack(const QString &text)
{
    for (const QChar c : text) {
        if (c == QLatin1Char('<') || c == QLatin1Char('{') || c == QLatin1Char('}') || c == QLatin1Char(';'))
            return false;
    }
    return true;
}

// A JSON number that is a whole number inside the 64-bit range.
std::optional<int64_t> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // The limit is 2^53, up to which a double holds every whole number exactly, and it keeps the
    // cast below in range. So 12.0 gives 12, while 12.5 gives none.
    if (std::trunc(number) != number || std::abs(number) > 9.007199254740992e15)
        return std::nullopt;
    return int64_t(number);
}

} // namespace

bool DocumentTheme::isDark() const
{
    // A brightness of exactly 0.5 counts as light.
    return ThemeColor::perceivedBrightness(backgroundColor) < 0.5;
}

QString DocumentTheme::validationError() const
{
    for (int i = firstColorField; i < firstFontField; ++i) {
        const QString &value = this->*textFields[i].member;
        // The first failing field in table order is the one reported. The two-argument arg() fills
        // both places in one pass, so a "%2" inside the value stays as written.
        if (!ThemeColor::isCssColor(value))
            return QStringLiteral("The colour \"%1\" of %2 is not a CSS colour such as #1a2b3c, rebeccapurple or "
                                  "rgb(26, 43, 60).")
                .arg(value, QLatin1String(textFields[i].key));
    }
    for (int i = firstFontField; i < int(std::size(textFields)); ++i) {
        if (!isSafeFontStack(this->*textFields[i].member))
            return QStringLiteral("The font list of %1 may not contain \"<\", \"{\", \"}\" or \";\".")
                .arg(QLatin1String(textFields[i].key));
    }
    return {};
}

QJsonObject DocumentTheme::toJson() const
{
    QJsonObject object;
    for (const TextField &field : textFields)
        object.insert(QLatin1String(field.key), this->*field.member);
    // The cast picks QJsonValue's qint64 constructor; where int64_t is long rather than long long,
    // the call would otherwise be ambiguous.
    for (const IntegerField &field : integerFields)
        object.insert(QLatin1String(field.key), qint64(this->*field.member));
    object.insert(QLatin1String("lineHeight"), lineHeight);
    return object;
}

std::optional<DocumentTheme> DocumentTheme::fromJson(const QJsonObject &object)
{
    DocumentTheme theme;
    for (const TextField &field : textFields) {
        // A missing key gives an undefined value, which is no string, so the struct's defaults
        // never fill a gap.
        const QJsonValue value = object.value(QLatin1String(field.key));
        if (!value.isString())
            return std::nullopt;
        theme.*field.member = value.toString();
    }
    for (const IntegerField &field : integerFields) {
        const std::optional<int64_t> value = jsonInteger(object.value(QLatin1String(field.key)));
        if (!value)
            return std::nullopt;
        theme.*field.member = *value;
    }
    const QJsonValue lineHeight = object.value(QLatin1String("lineHeight"));
    if (!lineHeight.isDouble())
        return std::nullopt;
    theme.lineHeight = lineHeight.toDouble();
    return theme;
}

size_t qHash(const DocumentTheme &theme, size_t seed)
{
    // The integers are listed by hand here, not taken from integerFields, so a new one needs its
    // own line. Equal themes would still hash alike without it, but themes differing only in that
    // field would collide.
    QtPrivate::QHashCombine combine;
    for (const TextField &field : textFields)
        seed = combine(seed, theme.*field.member);
    seed = combine(seed, theme.baseFontSize);
    seed = combine(seed, theme.lineHeight);
    seed = combine(seed, theme.paragraphSpacing);
    seed = combine(seed, theme.headingSpacing);
    seed = combine(seed, theme.pageMarginTop);
    seed = combine(seed, theme.pageMarginBottom);
    seed = combine(seed, theme.pageMarginLeft);
    seed = combine(seed, theme.pageMarginRight);
    return seed;
}
