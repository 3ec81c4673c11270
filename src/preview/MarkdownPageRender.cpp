#include "preview/MarkdownPageRender.h"

#include "document/HTMLRenderer.h"
#include "document/HTMLRenderingOptions.h"
#include "document/MarkdownParser.h"

#include <exception>

MarkdownPageResult renderMarkdownPage(const MarkdownParsing &parser, const MarkdownPageRequest &request)
{
    HTMLRenderingOptions options =
        request.forBrowser ? HTMLRenderingOptions::standalone() : HTMLRenderingOptions::preview();
    options.textDirection = request.forBrowser ? TextDirection::ltr : request.direction;

    HTMLRenderer renderer(options);
    renderer.documentBaseURL = request.documentBaseURL;
    renderer.folderBookmarkData = request.folderBookmarkData;
    try {
        return {renderer.render(parser.parse(request.text), request.theme), false};
    } catch (const std::exception &error) {
        // The message goes into the page as text, never as markup.
        return {QStringLiteral("<html><body><p>Error: ")
                    + HTMLRenderer::escapeHTML(QString::fromUtf8(error.what()))
                    + QStringLiteral("</p></body></html>"),
                true};
    }
}
