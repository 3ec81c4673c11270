#include "document/HTMLRenderer.h"

#include "document/EmbedRenderer.h"
#include "document/HTMLPostProcessor.h"
#include "document/MarkdownParser.h"
#include "export/ExportSettings.h"
#include "vault/VaultManager.h"

HTMLRenderer::HTMLRenderer(HTMLRenderingOptions options)
    : m_options(std::move(options))
{
}

HTMLRenderer::~HTMLRenderer() = default;

void HTMLRenderer::resetRenderState()
{
    m_headingAnchors.clear();
    m_usedIds.clear();
    m_nextIdSuffix.clear();
    m_footnoteDefinitions.clear();
    m_footnoteReferences.clear();
}

QString HTMLRenderer::renderFragment(const MarkdownAST &ast, const DocumentTheme &theme)
{
    resetRenderState();
    QString html;
    appendNodes(html, ast.nodes, theme);
    html += renderFootnotes();
    return postProcess(html, theme);
}

QString HTMLRenderer::render(const MarkdownAST &ast, const DocumentTheme &theme)
{
    const QString body = renderFragment(ast, theme);
    return m_options.generateCompleteDocument ? wrapInDocument(body, theme) : body;
}

QString HTMLRenderer::renderBody(const MarkdownAST &ast, const DocumentTheme &theme)
{
    return renderFragment(ast, theme);
}

QString HTMLRenderer::renderForPDF(const MarkdownAST &ast, const DocumentTheme &theme, const ExportSettings &settings)
{
    struct PdfRenderFlag
    {
        bool &flag;
        explicit PdfRenderFlag(bool &f) : flag(f) { flag = true; }
        ~PdfRenderFlag() { flag = false; }
    } pdfRender(m_isPDFRender);
    const QString body = renderFragment(ast, theme);
    return wrapInPrintDocument(body, theme, settings);
}

// The math, embed, YouTube, wikilink, tag, callout and dataview passes.
// Embedded notes are rendered by a renderer of their own (never this one: its
// per-render state is in use), with the theme of this render.
QString HTMLRenderer::postProcess(const QString &html, const DocumentTheme &theme)
{
    const EmbedRenderer embeds(
        &VaultManager::shared(), {.isPDFRender = m_isPDFRender, .embedScripts = m_options.embedScripts}, embedChain,
        [&theme](const QString &noteText, const QUrl &noteFolder,
                 const QStringList &chain) -> std::optional<QString> {
            HTMLRenderer nested(HTMLRenderingOptions::defaultOptions());
            nested.documentBaseURL = noteFolder;
            nested.embedChain = chain;
            return nested.renderBody(MarkdownParser().parse(noteText), theme);
        });
    return HTMLPostProcessor::postProcess(html, embeds);
}
