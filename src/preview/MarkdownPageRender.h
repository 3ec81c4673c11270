#pragma once

#include "document/DocumentTheme.h"
#include "export/settings/TextDirection.h"
#include "preview/PageScope.h"
#include "preview/PreviewBlockDiff.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

class MarkdownParsing;

// Everything a Markdown page render needs, copied, so that it can run on a
// thread of its own without touching the view model.
struct MarkdownPageRequest
{
    QString text;
    DocumentTheme theme;
    TextDirection direction = TextDirection::ltr;
    // The page opened in the browser carries its scripts; the preview's page
    // gets them from the preview pane.
    bool forBrowser = false;
    std::optional<QUrl> documentBaseURL;
    std::optional<QByteArray> folderBookmarkData;
};

struct MarkdownPageResult
{
    QString page;
    // The parse or the render failed; `page` is then the error page.
    bool failed = false;
    // The page's top-level blocks, as PreviewBlockDiff::split() finds them,
    // when the render knows them without splitting the page.
    std::optional<PreviewBlockDiff::PageBlocks> blocks;
    // The page leaves out style rules of the note's own: it shows another
    // note's or a file's text, which the note's styles could measure.
    bool documentStylesLeftOut = false;
    PageScope scope = {};
};

// Parses and renders the text into a complete page. Runs on any thread; the
// parser must be usable from it. A failure gives the short error page.
MarkdownPageResult renderMarkdownPage(const MarkdownParsing &parser, const MarkdownPageRequest &request);

// The preview page with each display formula that the renderer put inside a
// paragraph taken out of it (browsers would split such a paragraph in three).
QString unwrapDisplayMath(QString page);
