#pragma once

#include "export/ContentAnalysis.h"

struct ExportSettings;
struct MarkdownAST;

// The layout analyser as the export dialog holds it (tests hand in fakes).
// Synchronous; never fails.
class ContentAnalyzing
{
public:
    virtual ~ContentAnalyzing() = default;

    virtual ContentAnalysis analyze(const MarkdownAST &ast, const ExportSettings &settings) const = 0;
};
