#include "export/ContentAnalyzer.h"

namespace {

// Space separators (Zs), tab, U+000A to U+000D and U+0085. The line and
// paragraph separators U+2028 and U+2029 do not split words. All of these lie
// in the basic plane, so a code-unit walk sees every one.
bool isWordSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\t' || (u >= 0x0A && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Space;
}

} // namespace

int ContentAnalyzer::countWords(const QString &text)
{
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (isWordSeparator(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}
