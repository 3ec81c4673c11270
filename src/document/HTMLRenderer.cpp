#include "document/HTMLRenderer.h"

#include "document/EmbedRenderer.h"
#include "document/HTMLPageWrapper.h"
#include "document/HTMLPostProcessor.h"
#include "document/HtmlSanitizer.h"
#include "document/KeptEmbeds.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/settings/ExportSettings.h"
#include "platform/CodeHighlighter.h"
#include "platform/Log.h"
#include "vault/VaultManager.h"

#include <algorithm>

HTMLRenderer::HTMLRenderer(HTMLRenderingOptions options)
    : m_options(std::move(options))
{
}

HTMLRenderer::~HTMLRenderer() = default;

void HTMLRenderer::resetRenderState()
{
    m_headingAnchors.clear();
    m_headingSlugs.clear();
    m_usedIds.clear();
    m_nextIdSuffix.clear();
    m_usedIdsBefore.clear();
    m_nextIdSuffixBefore.clear();
    m_footnoteDefinitions.clear();
    m_footnoteReferences.clear();
    // What a note embeds never brings styles of its own.
    m_dropDocumentStyles = withoutDocumentStyles || !embedChain.isEmpty();
    m_keptDocumentStyles = false;
    m_leftOutDocumentStyles = false;
    m_embeddedNotes = 0;
    m_inInlineContent = false;
    m_inlineHtml = false;
    m_droppedUntilEndOf.clear();
}

namespace {

// Whether the embed pass, run over emitted HTML, puts a file's text in the
// page: the names it will be asked for, looked up as it looks them up.
bool showsFileText(const QString &emitted)
{
    const QStringList names = HTMLPostProcessor::embedNames(emitted);
    return std::any_of(names.begin(), names.end(), [](const QString &name) {
        return EmbedRenderer::showsFileText(&VaultManager::shared(), name);
    });
}

} // namespace

QStringList HTMLRenderer::fileTextEmbeds(const QString &emitted)
{
    QStringList names = HTMLPostProcessor::embedNames(emitted);
    names.removeIf([](const QString &name) { return !EmbedRenderer::showsFileText(&VaultManager::shared(), name); });
    names.sort();
    names.removeDuplicates();
    return names;
}

bool HTMLRenderer::mustDropDocumentStyles(const QString &emitted) const
{
    return !m_dropDocumentStyles && m_keptDocumentStyles && showsFileText(emitted);
}

namespace {

// Theme values are written into style sheets and a script as they stand; a
// theme that fails its checks (an edited one, a caller's own) never gets there.
const DocumentTheme &usableTheme(const DocumentTheme &theme)
{
    if (theme.isValid())
        return theme;
    qCWarning(lcDocument) << "Rendering with the default theme:" << theme.validationError();
    return ThemeManager::defaultTheme();
}

} // namespace

QString HTMLRenderer::renderFragment(const MarkdownAST &ast, const DocumentTheme &theme)
{
    resetRenderState();
    QString html;
    appendNodes(html, ast.nodes, theme);
    html += renderFootnotes();
    if (mustDropDocumentStyles(html)) {
        resetRenderState();
        dropDocumentStyles();
        html.clear();
        appendNodes(html, ast.nodes, theme);
        html += renderFootnotes();
    }
    m_shownFiles = fileTextEmbeds(html);
    return postProcess(html, theme);
}

bool HTMLRenderer::embedsFileText(const MarkdownAST &ast, const DocumentTheme &theme)
{
    resetRenderState();
    QString html;
    appendNodes(html, ast.nodes, usableTheme(theme));
    html += renderFootnotes();
    return showsFileText(html);
}

QString HTMLRenderer::render(const MarkdownAST &ast, const DocumentTheme &requestedTheme)
{
    const DocumentTheme &theme = usableTheme(requestedTheme);
    const QString body = renderFragment(ast, theme);
    return m_options.generateCompleteDocument ? wrapInDocument(body, theme) : body;
}

QString HTMLRenderer::renderBody(const MarkdownAST &ast, const DocumentTheme &theme)
{
    return renderFragment(ast, usableTheme(theme));
}

QString HTMLRenderer::renderForPDF(const MarkdownAST &ast, const DocumentTheme &requestedTheme,
                                   const ExportSettings &settings)
{
    const DocumentTheme &theme = usableTheme(requestedTheme);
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
    // Each embedded note's ids get a prefix of their own, numbered as the
    // pass meets the embeds (on from the blocks before, block by block).
    int embedded = m_embeddedNotes;
    const auto renderEmbed = [this, &theme, &embedded](const QString &name, QList<EmbedSource> *sources) {
        const EmbedRenderer embeds(
            &VaultManager::shared(), {.isPDFRender = m_isPDFRender, .embedScripts = m_options.embedScripts},
            embedChain,
            [this, &theme, &embedded, sources](const QString &noteText, const QUrl &noteFolder,
                                               const QStringList &chain) -> std::optional<QString> {
                HTMLRenderer nested(HTMLRenderingOptions::defaultOptions());
                nested.documentBaseURL = noteFolder;
                nested.embedChain = chain;
                nested.idPrefix = idPrefix + QStringLiteral("embed%1_").arg(++embedded);
                nested.embedSources = sources;
                return nested.renderBody(MarkdownParser().parse(noteText), theme);
            },
            nullptr, sources);
        return embeds.render(name);
    };
    const auto embed = [this, &renderEmbed, &embedded](const QString &name) {
        if (!keptEmbeds)
            return renderEmbed(name, embedSources);
        return keptEmbeds->html(name, embedded, [&renderEmbed, &name, this](QList<EmbedSource> *sources) {
            QString html = renderEmbed(name, sources);
            if (embedSources)
                embedSources->append(*sources);
            return html;
        });
    };
    const int embeddedBefore = embedded;
    // Raw HTML pieces were cleaned one by one; how SVG and MathML read
    // across them is settled over the whole.
    QString body = HtmlSanitizer::closeForeignContent(HTMLPostProcessor::postProcess(html, embed));
    m_embeddedNotes = embedded;
    // The page's "#" links that reach nothing of the note's own may lead into
    // a note it embeds, whose places carry its prefix. (A page kept in blocks
    // never holds such links and embedded notes' places both: see
    // HtmlSanitizer::jumpPartsOf.)
    if (embedded > embeddedBefore && idPrefix.isEmpty())
        body = HtmlSanitizer::withJumpsIntoEmbeds(body);
    return body;
}

QString HTMLRenderer::wrapInDocument(const QString &body, const DocumentTheme &theme) const
{
    return HTMLPageWrapper::wrapInDocument(body, theme, m_options);
}

QString HTMLRenderer::wrapInPrintDocument(const QString &body, const DocumentTheme &theme,
                                          const ExportSettings &settings) const
{
    return HTMLPageWrapper::wrapInPrintDocument(body, theme, m_options, settings);
}
