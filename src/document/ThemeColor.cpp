#include "document/ThemeColor.h"

namespace ThemeColor {

uint64_t scanHexNumber(const QString &text)
{
    const QString digits = text.trimmed().remove(QLatin1Char('#'));
    qsizetype i = 0;
    while (i < digits.size() && digits.at(i).isSpace())
        ++i;
    if (i + 1 < digits.size() && digits.at(i) == QLatin1Char('0')
        && (digits.at(i + 1) == QLatin1Char('x') || digits.at(i + 1) == QLatin1Char('X')))
        i += 2;
    uint64_t value = 0;
    for (; i < digits.size(); ++i) {
        const char16_t c = digits.at(i).unicode();
        int v;
        if (c >= u'0' && c <= u'9')
            v = c - u'0';
        else if (c >= u'a' && c <= u'f')
            v = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            v = c - u'A' + 10;
        else
            break;
        // Like the platform scanner, a number too long for 64 bits saturates.
        value = value > (UINT64_MAX >> 4) ? UINT64_MAX : (value << 4) | uint64_t(v);
    }
    return value;
}

Rgb rgb(const QString &text)
{
    const uint64_t number = scanHexNumber(text);
    return {double((number >> 16) & 0xff) / 255.0, double((number >> 8) & 0xff) / 255.0,
            double(number & 0xff) / 255.0};
}

double perceivedBrightness(const QString &text)
{
    const Rgb c = rgb(text);
    return 0.299 * c.red + 0.587 * c.green + 0.114 * c.blue;
}

} // namespace ThemeColor
