#pragma once

#include "export/ContentAnalyzing.h"

#include <QString>

// Inspects a parsed document for content that lays out poorly on a printed
// page (wide tables, long code lines, images, long headings, deep lists),
// counts a few things on the way and estimates the page count. Immutable, so
// one analyser may be shared freely.
class ContentAnalyzer : public ContentAnalyzing
{
public:
    // A measured value exceeds a threshold only when strictly greater.
    static constexpr int64_t wideTableThreshold = 5;      // header cells
    static constexpr int64_t longCodeLineThreshold = 80;  // characters of a code line
    static constexpr int64_t longHeadingThreshold = 60;   // characters of a level 1 or 2 heading
    static constexpr int64_t deepNestingThreshold = 4;    // list level

    // One walk over the tree. Reads only the paper, orientation and margins
    // of the settings (for the page estimate). Never fails.
    ContentAnalysis analyze(const MarkdownAST &ast, const ExportSettings &settings) const override;

    // Number of maximal runs of characters other than the word separators
    // (Unicode space separators, tab, U+000A to U+000D, U+0085); 0 for an
    // empty or all-blank text.
    static int countWords(const QString &text);

    // Pages the counted content fills on the settings' page: 7 × 14 pt per
    // character cell, plus fixed line allowances per heading, code block,
    // table and image. At least 1.
    static int64_t estimatePageCount(const ContentStats &stats, const ExportSettings &settings);
};
