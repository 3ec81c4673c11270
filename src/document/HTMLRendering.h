#pragma once

#include <QString>

struct DocumentTheme;
struct ExportSettings;
struct MarkdownAST;

// The HTML renderer's three entry points, as models that take a renderer hold
// it (tests hand in fakes). HTMLRenderer is the one implementation.
class HTMLRendering
{
public:
    virtual ~HTMLRendering() = default;

    // The screen page, or the body fragment when the options ask for no page.
    virtual QString render(const MarkdownAST &ast, const DocumentTheme &theme) = 0;
    // The body fragment alone.
    virtual QString renderBody(const MarkdownAST &ast, const DocumentTheme &theme) = 0;
    // The complete print page for the PDF exporter.
    virtual QString renderForPDF(const MarkdownAST &ast, const DocumentTheme &theme,
                                 const ExportSettings &settings) = 0;
};
