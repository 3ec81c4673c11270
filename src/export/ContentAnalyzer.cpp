#include "export/ContentAnalyzer.h"

int ContentAnalyzer::countWords(const QString &text)
{
    // QChar::isSpace is exactly the separator categories plus tab, U+000A to
    // U+000D and U+0085; all of them lie in the basic plane, so a code-unit walk
    // sees every separator.
    int words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        if (c.isSpace()) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}
