#pragma once

#include "export/settings/TextDirection.h"

#include <QString>
#include <QUrl>

#include <optional>

// What a renderer produces. Callers copy one of the three presets and change a
// field; only `defaultOptions` opens web links in a new tab and only
// `standalone` (pages that leave the program) embeds the library scripts.
struct HTMLRenderingOptions
{
    // render() wraps its result in the screen page; renderBody() and
    // renderForPDF() do not look at it.
    bool generateCompleteDocument = true;
    // Headings get an id and are recorded in headingAnchors().
    bool addHeadingIds = true;
    // Fenced code with a language is coloured.
    bool enableSyntaxHighlighting = true;
    // Links to http(s) addresses get target="_blank" rel="noopener noreferrer".
    bool openExternalLinksInNewTab = true;
    // Carried for callers; changes nothing in the output.
    bool useSemanticHTML = true;
    // Added to the screen page's style.
    std::optional<QString> customCSS;
    // Added as a script of the screen page.
    std::optional<QString> customJS;
    // Title of the screen and print pages; derived from the body when absent.
    std::optional<QString> documentTitle;
    // Carried for callers; local paths resolve against the renderer's
    // documentBaseURL instead.
    std::optional<QUrl> baseURL;
    // Direction of the screen page (the print page takes the export's).
    TextDirection textDirection = TextDirection::ltr;
    // The pages carry the Mermaid and KaTeX libraries themselves; embedded
    // videos show as cards.
    bool embedScripts = false;

    // The document view model, PDF previews, hover previews, embedded notes
    // and slides.
    static const HTMLRenderingOptions &defaultOptions();
    // The live preview (which sets textDirection from the window's setting).
    static const HTMLRenderingOptions &preview();
    // The exported HTML file and the page opened in the browser.
    static const HTMLRenderingOptions &standalone();

    bool operator==(const HTMLRenderingOptions &) const = default;
};
