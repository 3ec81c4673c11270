#include "document/CssLayerFilter.h"

#include <QRegularExpression>

#include <cstdlib>

namespace {

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

bool isCssNewline(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// The text as the browser's tokenizer reads its words: comments gone,
// escapes undone, ASCII lower-cased.
QString normalized(QStringView css)
{
    QString out;
    out.reserve(css.size());
    const qsizetype n = css.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = css.at(i);
        if (c == QLatin1Char('/') && i + 1 < n && css.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0)
                break;
            i = end + 1;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < n) {
            ++i;
            if (isCssNewline(css.at(i)))
                continue;
            if (!isHexDigit(css.at(i))) {
                out += css.at(i).toLower();
                continue;
            }
            char32_t value = 0;
            qsizetype digits = 0;
            while (i < n && digits < 6 && isHexDigit(css.at(i))) {
                const char16_t u = css.at(i).unicode();
                value = value * 16 + char32_t(u <= u'9' ? u - u'0' : (u | 0x20) - u'a' + 10);
                ++i;
                ++digits;
            }
            if (i < n && (css.at(i).isSpace()))
                ++i;
            --i;
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                value = 0xFFFD;
            out += QString::fromUcs4(&value, 1).toLower();
            continue;
        }
        out += (c.unicode() >= u'A' && c.unicode() <= u'Z') ? QChar(c.unicode() + 32) : c;
    }
    return out;
}

bool isAllowedZIndex(const QString &value)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]{1,4}$"));
    static const QStringList keywords{QStringLiteral("auto"), QStringLiteral("inherit"), QStringLiteral("initial"),
                                      QStringLiteral("unset"), QStringLiteral("revert"), QStringLiteral("revert-layer")};
    if (keywords.contains(value))
        return true;
    return number.match(value).hasMatch() && std::abs(value.toInt()) <= CssLayerFilter::MaxZIndex;
}

// Whether one declaration (or statement) is one the filter takes out.
bool isLayerRule(QStringView segment)
{
    const QString text = normalized(segment);
    if (text.contains(QLatin1String("fixed")) || text.contains(QLatin1String("sticky")))
        return true;
    QString compact;
    for (const QChar c : text) {
        if (!c.isSpace())
            compact += c;
    }
    if (compact.startsWith(QLatin1String("@import")))
        return true;
    if (!compact.contains(QLatin1String("z-index")))
        return false;
    if (!compact.startsWith(QLatin1String("z-index:")))
        return true;
    QString value = compact.mid(8);
    if (value.endsWith(QLatin1String("!important")))
        value.chop(10);
    return !isAllowedZIndex(value);
}

// Splits at every ";", "{" and "}" outside comments and strings (more often
// than a browser does, never less) and leaves out the declarations that lay
// layers. A ";" goes with the declaration it ends; braces always stay.
QString filtered(QStringView css)
{
    QString out;
    out.reserve(css.size());
    const qsizetype n = css.size();
    qsizetype segmentStart = 0;
    const auto endSegment = [&](qsizetype end, bool keepTerminator) {
        const QStringView segment = css.mid(segmentStart, end - segmentStart);
        if (!isLayerRule(segment))
            out += segment;
        if (end < n && (keepTerminator || !isLayerRule(segment)))
            out += css.at(end);
        segmentStart = end + 1;
    };
    qsizetype i = 0;
    while (i < n) {
        const QChar c = css.at(i);
        if (c == QLatin1Char('\\')) {
            i += 2;
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && css.at(i + 1) == QLatin1Char('*')) {
            const qsizetype end = css.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
            continue;
        }
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A string ends at its quote or, unfinished, at a line break.
            ++i;
            while (i < n && css.at(i) != c && !isCssNewline(css.at(i)))
                i += css.at(i) == QLatin1Char('\\') ? 2 : 1;
            if (i < n && css.at(i) == c)
                ++i;
            continue;
        }
        if (c == QLatin1Char(';'))
            endSegment(i, false);
        else if (c == QLatin1Char('{') || c == QLatin1Char('}'))
            endSegment(i, true);
        ++i;
    }
    if (segmentStart < n)
        endSegment(n, true);
    return out;
}

} // namespace

namespace CssLayerFilter {

QString withoutLayers(QStringView css)
{
    const QString once = filtered(css);
    // What a second pass would still take out, or the words read across
    // what the passes split, was hidden from the first: nothing is kept.
    const QString words = normalized(once);
    const bool hidden = words.contains(QLatin1String("fixed")) || words.contains(QLatin1String("sticky"))
        || words.contains(QLatin1String("@import")) || filtered(once) != once;
    return hidden ? QString() : once;
}

} // namespace CssLayerFilter
