#pragma once

#include <QString>

// Layout analysis of a document before export. For now it holds the word
// counter shared with the status bar's document statistics.
class ContentAnalyzer
{
public:
    // Number of maximal runs of characters other than the word separators
    // (Unicode space separators, tab, U+000A to U+000D, U+0085); 0 for an
    // empty or all-blank text.
    static int countWords(const QString &text);
};
