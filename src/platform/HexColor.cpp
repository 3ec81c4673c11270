/*
 * Turns hexadecimal text into a QColor in three steps: trim the ends, scan the digits into one
 * 64-bit number, then cut the channels out of it by shift and mask. The trimmed length picks the
 * layout, so the same number can mean different colours. The two readers share the scan but trim
 * differently, and for a length they do not know one falls back to a fixed colour while the other
 * returns none.
 */
#include "platform/HexColor.h"

#include <limits>

namespace {

int hexDigitValue(QChar c)
{
    if (c >= u'0' && c <= u'9')
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

std::optional<quint64> scanHexNumber(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    // The prefix is skipped only when a hex digit follows it. For a bare "0x" the scan starts at
    // the zero instead and reads the value 0, stopping at the x.
    if (i + 2 < text.size() && text.at(i) == u'0' && (text.at(i + 1) == u'x' || text.at(i + 1) == u'X')
        && hexDigitValue(text.at(i + 2)) >= 0)
        i += 2;
    quint64 value = 0;
    bool readDigit = false;
    for (; i < text.size(); ++i) {
        const int digit = hexDigitValue(text.at(i));
        if (digit < 0)
            break;
        readDigit = true;
        // Above max >> 4 another shift would push set bits out at the top, so the value sticks at
        // the maximum; further digits keep it there.
        value = value > (std::numeric_limits<quint64>::max() >> 4) ? std::numeric_limits<quint64>::max()
                                                                     : (value << 4) | quint64(digit);
    }
    return readDigit ? std::optional(value) : std::nullopt;
}

namespace {

QString trimNonAlphanumeric(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && !text.at(start).isLetterOrNumber())
        ++start;
    while (end > start && !text.at(end - 1).isLetterOrNumber())
        --end;
    return text.mid(start, end - start);
}

QString trimHashes(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && text.at(start) == u'#')
        ++start;
    while (end > start && text.at(end - 1) == u'#')
        --end;
    return text.mid(start, end - start);
}

int nibble(quint64 value, int shift)
{
    return int((value >> shift) & 0xF);
}

int byte(quint64 value, int shift)
{
    return int((value >> shift) & 0xFF);
}

} // namespace

QColor colorFromHexARGB(const QString &text)
{
    const QString trimmed = trimNonAlphanumeric(text);
    const quint64 value = scanHexNumber(trimmed).value_or(0);
    switch (trimmed.size()) {
    case 8:
        // Alpha is the top byte of the number, but QColor takes it last: 80FF0000 gives red 255
        // with alpha 128.
        return QColor(byte(value, 16), byte(value, 8), byte(value, 0), byte(value, 24));
    case 6:
        return QColor(byte(value, 16), byte(value, 8), byte(value, 0));
    case 3:
        // Times 17 doubles the digit: F80 becomes 255, 136, 0, just as FF8800 would.
        return QColor(nibble(value, 8) * 17, nibble(value, 4) * 17, nibble(value, 0) * 17);
    default:
        return QColor(1, 1, 0, 1);
    }
}

std::optional<QColor> colorFromHexRGBA(const QString &text)
{
    const QString trimmed = trimHashes(text);
    const std::optional<quint64> scanned = scanHexNumber(trimmed);
    if (!scanned)
        return std::nullopt;
    const quint64 value = *scanned;
    switch (trimmed.size()) {
    case 3:
        return QColor::fromRgbF(nibble(value, 8) / 15.0f, nibble(value, 4) / 15.0f, nibble(value, 0) / 15.0f);
    case 4:
        return QColor::fromRgbF(nibble(value, 12) / 15.0f, nibble(value, 8) / 15.0f, nibble(value, 4) / 15.0f,
                                nibble(value, 0) / 15.0f);
    case 6:
        return QColor(byte(value, 16), byte(value, 8), byte(value, 0));
    case 8:
        return QColor(byte(value, 24), byte(value, 16), byte(value, 8), byte(value, 0));
    default:
        return std::nullopt;
    }
}
