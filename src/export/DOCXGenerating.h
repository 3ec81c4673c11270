#pragma once

#include "export/ExportResult.h"

struct DocumentTheme;
struct ExportSettings;
struct MarkdownAST;

// The Word generator as its callers hold it (tests hand in fakes).
class DOCXGenerating
{
public:
    virtual ~DOCXGenerating() = default;

    // The bytes of a Word package of the tree, styled by the theme and laid
    // out by the settings; answers once through reply (export/ExportResult.h).
    // The generator keeps its own copies of the arguments while it runs.
    virtual void generate(const MarkdownAST &ast, const DocumentTheme &theme, const ExportSettings &settings,
                          ExportReply reply) = 0;
};
