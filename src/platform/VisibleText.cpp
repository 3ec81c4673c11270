/*
 * Decides whether text is invisible by walking it code point by code point and stopping at the
 * first visible one; empty text shows nothing.
 */
#include "platform/VisibleText.h"

#include <QChar>

namespace {

bool isBlank(char32_t c)
{
    switch (c) {
    case 0x034F: // combining grapheme joiner
    case 0x115F: case 0x1160: case 0x3164: case 0xFFA0: // Hangul fillers
    case 0x2800: // Braille pattern blank
    case 0x180E: // Mongolian vowel separator
        return true;
    default:
        break;
    }
    if ((c >= 0xFE00 && c <= 0xFE0F) || (c >= 0xE0100 && c <= 0xE01EF)) // variation selectors
        return true;
    switch (QChar::category(c)) {
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return QChar::isSpace(c);
    }
}

} // namespace

bool showsNothing(QStringView text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text.at(i).unicode();
        // Joins a surrogate pair before the test: DB40 DD00 becomes U+E0100, a variation selector.
        // An unpaired half stays as it is and counts as visible.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (!isBlank(c))
            return false;
    }
    return true;
}
