#pragma once

#include <QChar>

// The characters that end a line: U+000A to U+000D, U+0085, U+2028, U+2029.
inline bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}
