#include "preview/MarkdownPageRender.h"

#include "document/HTMLRenderer.h"
#include "document/HTMLRenderingOptions.h"
#include "document/MarkdownParser.h"
#include "preview/LongParagraphs.h"

#include <QRegularExpression>

#include <exception>

// Display math on lines of its own comes out of the renderer as a division
// inside a paragraph. Browsers split that into three elements (an empty
// paragraph on each side), so the page's top-level blocks no longer match the
// rendered ones and every in-place patch of the preview would fall back to
// sending the whole page. The division alone shows the same.
QString unwrapDisplayMath(QString page)
{
    if (!page.contains(QLatin1String("><div class=\"math-display\">")))
        return page;
    static const QRegularExpression wrapped(
        QStringLiteral("<p( data-source-line=\"[0-9]+\")?><div class=\"math-display\">((?:(?!</div>).)*)</div></p>"),
        QRegularExpression::DotMatchesEverythingOption);
    page.replace(wrapped, QStringLiteral("<div class=\"math-display\"\\1>\\2</div>"));
    return page;
}

MarkdownPageResult renderMarkdownPage(const MarkdownParsing &parser, const MarkdownPageRequest &request)
{
    HTMLRenderingOptions options =
        request.forBrowser ? HTMLRenderingOptions::standalone() : HTMLRenderingOptions::preview();
    options.textDirection = request.forBrowser ? TextDirection::ltr : request.direction;

    HTMLRenderer renderer(options);
    renderer.documentBaseURL = request.documentBaseURL;
    renderer.folderBookmarkData = request.folderBookmarkData;
    try {
        QString page = renderer.render(parser.parse(request.text), request.theme);
        const bool stylesLeftOut = renderer.leftOutDocumentStyles();
        const PageScope scope{renderer.documentStylesApply(), renderer.shownFiles()};
        if (request.forBrowser)
            return {page, false, std::nullopt, stylesLeftOut, scope};
        LongParagraphs::Page pieced = LongParagraphs::pageInPieces(unwrapDisplayMath(std::move(page)));
        return {std::move(pieced.page), false, std::move(pieced.blocks), stylesLeftOut, scope};
    } catch (const std::exception &error) {
        // The message goes into the page as text, never as markup.
        return {QStringLiteral("<html><body><p>Error: ")
                    + HTMLRenderer::escapeHTML(QString::fromUtf8(error.what()))
                    + QStringLiteral("</p></body></html>"),
                true};
    }
}
