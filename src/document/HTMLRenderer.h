#pragma once

#include "document/DocumentTheme.h"
#include "document/HTMLPageWrapper.h"
#include "document/HTMLRendering.h"
#include "document/HTMLRenderingOptions.h"
#include "document/MarkdownAST.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QUrl>

#include <memory>
#include <optional>

class CodeHighlighter;
class KeptEmbeds;
class QColor;
struct EmbedSource;
struct ExportSettings;

// One heading of the last render (recorded only while heading ids are on).
struct HeadingAnchor
{
    int level = 1;     // as emitted, 1...6
    QString text;      // rendered inner HTML with every tag removed
    QString id;        // the heading's id attribute

    bool operator==(const HeadingAnchor &) const = default;
};

// MarkdownAST to HTML: a screen page, a body fragment or a print page. One
// pipeline behind every view of a document: reset the per-render state, emit
// every top-level node, append the footnote section, post-process the whole
// fragment, then wrap (or not) by entry point.
//
// Rendering never fails: every problem met on the way (an unreadable image, a
// block that cannot be coloured) is absorbed where it occurs and leaves usable
// HTML. Raw HTML of the document passes through HtmlSanitizer, so no page the
// renderer makes can run script from the document.
//
// One render at a time per object: the per-render state lives here. Nested
// renders (embedded notes) use their own renderer.
class HTMLRenderer : public HTMLRendering
{
public:
    explicit HTMLRenderer(HTMLRenderingOptions options = HTMLRenderingOptions::defaultOptions());
    ~HTMLRenderer() override;
    HTMLRenderer(const HTMLRenderer &) = delete;
    HTMLRenderer &operator=(const HTMLRenderer &) = delete;

    const HTMLRenderingOptions &options() const { return m_options; }

    // The screen page when options().generateCompleteDocument, else the same
    // fragment renderBody() gives.
    QString render(const MarkdownAST &ast, const DocumentTheme &theme) override;
    // The post-processed body fragment, whatever the options say.
    QString renderBody(const MarkdownAST &ast, const DocumentTheme &theme) override;
    // The complete print page for the PDF exporter.
    QString renderForPDF(const MarkdownAST &ast, const DocumentTheme &theme,
                         const ExportSettings &settings) override;

    // The HTML of the nodes joined with nothing between them (block emitters
    // end their own output with a line feed).
    QString renderNodes(const MarkdownNodes &nodes, const DocumentTheme &theme);
    QString renderNode(const MarkdownNode &node, const DocumentTheme &theme);

    // The footnote section of the current render, or empty text when nothing
    // was referenced.
    QString renderFootnotes() const;

    // Rendering one body block by block, for the preview's re-render of only
    // the blocks an edit touched: beginBlocks() resets the per-render state,
    // renderNode() emits each top-level block in document order (or
    // registerHeadingSlug() stands in for the headings of a block kept from
    // before), postProcessBlock() runs the passes over one block's HTML, and
    // wrapPage() makes the screen page of the joined body (or pageFrame()
    // the page's head and tail, for a body kept in pieces).
    void beginBlocks() { resetRenderState(); }
    // The headings registered so far in a render block by block; a later
    // render whose blocks up to that point are the same begins from it
    // instead of registering every heading before its first changed block.
    struct HeadingIds
    {
        QStringList slugs;
        QSet<QString> usedIds;
        QHash<QString, int> nextIdSuffix;
    };
    HeadingIds headingIds() const;
    void beginBlocks(const HeadingIds &state);
    QString postProcessBlock(const QString &html, const DocumentTheme &theme) { return postProcess(html, theme); }
    // The notes embedded so far in a render block by block: each embedded
    // note's ids carry its number in the page, which the embed pass gives
    // from the body's end, so a block's embeds are numbered on from those of
    // the blocks after it (beginBlocks() starts at 0).
    int embeddedNotes() const { return m_embeddedNotes; }
    void setEmbeddedNotes(int count) { m_embeddedNotes = count; }
    QString wrapPage(const QString &body, const DocumentTheme &theme) const { return wrapInDocument(body, theme); }
    HTMLPageWrapper::ScreenFrame pageFrame(const HTMLPageWrapper::BodyTraits &traits, const DocumentTheme &theme) const
    {
        return HTMLPageWrapper::screenFrame(traits, theme, m_options);
    }
    // Registers a heading of that slug as used and gives its id, as a heading
    // rendered at this point would get.
    QString registerHeadingSlug(const QString &slug);
    // The slug of every heading of the current render, in document order.
    const QStringList &headingSlugs() const { return m_headingSlugs; }
    // A footnote was referenced or defined in the current render.
    bool hasFootnotes() const { return !m_footnoteReferences.isEmpty() || !m_footnoteDefinitions.isEmpty(); }

    // The headings of the last render, in document order.
    const QList<HeadingAnchor> &headingAnchors() const { return m_headingAnchors; }

    // True only while renderForPDF() runs (the embed pass reads it).
    bool isPDFRender() const { return m_isPDFRender; }

    // Folder that relative image paths resolve against; kept between renders.
    std::optional<QUrl> documentBaseURL;
    // Access grant for that folder; kept between renders.
    std::optional<QByteArray> folderBookmarkData;
    // Canonical paths of the notes whose embedding led to this render,
    // outermost first; empty for a top-level render.
    QStringList embedChain;
    // Put before every id the render gives (headings, footnotes, raw HTML)
    // and in every link to one: an embedded note shares the page of the note
    // around it, whose ids its own must not meet. Letters, digits and
    // underscores only; empty for a top-level render.
    QString idPrefix;
    // Where the HTML of this render's embeds comes from when set: kept
    // between renders while their files are unchanged. Not handed to the
    // renders of embedded notes.
    KeptEmbeds *keptEmbeds = nullptr;
    // Where the files this render's embeds are made from are noted, the
    // embeds of embedded notes too, when set.
    QList<EmbedSource> *embedSources = nullptr;

    // A note that shows the text of a file it embeds (another note, a text,
    // RTF, CSV or TSV file) shows without style rules of its own, and what it
    // embeds shows without its own either: a note's styles could otherwise
    // measure the embedded text and tell a server what it holds.
    //
    // Every render leaves out the document's own style rules while this is
    // set, whatever it embeds: a page made of parts of a note (a slide, a
    // card) leaves them out when the note embeds anywhere. Kept between
    // renders.
    bool withoutDocumentStyles = false;
    // Whether the document's embeds put a file's text in the page (looked
    // up as the embed pass looks them up, without reading any file).
    bool embedsFileText(const MarkdownAST &ast, const DocumentTheme &theme);
    // Whether raw HTML of the current render may have brought style rules of
    // the document's own (never while they are left out).
    bool keptDocumentStyles() const { return m_keptDocumentStyles; }
    // After the blocks of a render block by block were emitted (`emitted`,
    // their HTML joined): true when they kept style rules of the document
    // while it embeds a file's text. The blocks must then be emitted again,
    // after beginBlocks() and dropDocumentStyles().
    bool mustDropDocumentStyles(const QString &emitted) const;
    void dropDocumentStyles() { m_dropDocumentStyles = true; }
    // The last render of a note (not of one it embeds) left out style rules
    // that the note's own HTML holds.
    bool leftOutDocumentStyles() const { return m_leftOutDocumentStyles; }
    // Whether the document's own style rules apply in the last render (they
    // do not while it shows a file's text).
    bool documentStylesApply() const { return !m_dropDocumentStyles; }
    // The embeds of emitted HTML that put a file's text in the page, by the
    // names they are written with (looked up as showsFileText looks them
    // up): sorted, each once.
    static QStringList fileTextEmbeds(const QString &emitted);
    // Those of the last whole render (render, renderBody, renderForPDF).
    const QStringList &shownFiles() const { return m_shownFiles; }

    // "&", "<", ">", '"' and "'" as character references, code point by code
    // point; a text without any of them comes back unchanged (shared data).
    static QString escapeHTML(const QString &text);
    static void appendEscaped(QString &out, QStringView text);
    // True when the text is a URL whose scheme is exactly "http" or "https".
    static bool isExternalURL(const QString &text);
    // ' style="text-align: …"' for left, center and right; empty for none.
    static QString alignmentStyle(TableAlignment alignment);

    // The id of a heading with this content, registered as used.
    QString headingId(const MarkdownNodes &content);
    // A heading's id before duplicates are numbered: lower-cased, spaces as
    // hyphens, letters, marks, numbers and single hyphens kept, no edge
    // hyphens, "heading" when nothing is left. The table of contents links with it.
    static QString headingSlug(const QString &plainText);
    // Highlight marks, superscripts and footnote references of escaped text.
    QString renderInlineExtensions(const QString &escapedText);

    // The page-break element for markers outside paragraphs.
    static QLatin1String pageBreakDiv();

    // The coloured HTML of code (spans with inline colours), or none when it
    // cannot be coloured. Keeps one highlighter per colour scheme.
    std::optional<QString> highlightCode(const QString &code, const QString &language, const DocumentTheme &theme);
    // "atom-one-dark" or "atom-one-light" by the theme's background.
    static QString highlighterThemeName(const DocumentTheme &theme);
    // "#" and six lower-case hex digits of the colour's sRGB red, green, blue.
    static QString colorHexString(const QColor &color);
    // The theme name the cached highlighter was set up with (empty before the
    // first coloured block).
    const QString &cachedHighlighterTheme() const { return m_cachedHighlighterTheme; }
    const CodeHighlighter *cachedHighlighter() const { return m_cachedHighlighter.get(); }

    // An image source as the page gets it: a data URL for a readable local
    // image file, else the source as written.
    QString resolveImageSource(const QString &source) const;
    // Raw HTML made safe by HtmlSanitizer, with the source of every <img>
    // naming a readable local image replaced by its data URL (on the parsed
    // attributes, written back escaped).
    QString rewriteImageSources(const QString &html) const;
    // The MIME type of an image file extension; image/png for any other.
    static QString imageMIMEType(const QString &extension);
    // The file as a data URL when the granted folder can be read, else the
    // file's URL text.
    static QString readImageThroughBookmark(const QString &filePath, const QByteArray &bookmark);

private:
    void resetRenderState();
    QString renderFragment(const MarkdownAST &ast, const DocumentTheme &theme);
    QString postProcess(const QString &html, const DocumentTheme &theme);
    QString wrapInDocument(const QString &body, const DocumentTheme &theme) const;
    QString wrapInPrintDocument(const QString &body, const DocumentTheme &theme, const ExportSettings &settings) const;

    void appendNodes(QString &out, const MarkdownNodes &nodes, const DocumentTheme &theme);
    // A paragraph's, heading's, table cell's or task's text: the first
    // `count` of its nodes (all by default).
    void appendInlineContent(QString &out, const MarkdownNodes &nodes, const DocumentTheme &theme,
                             std::size_t count = std::size_t(-1));
    void appendNode(QString &out, const MarkdownNode &node, const DocumentTheme &theme);
    void appendText(QString &out, const QString &text);
    // Words of a text: escaped, with highlights, superscripts and footnote
    // references; formulas kept for the math passes.
    void appendInlineText(QString &out, const QString &text);
    void appendInlineExtensions(QString &out, QStringView escaped);
    void appendHeading(QString &out, const MarkdownNode &node, const DocumentTheme &theme);
    void appendParagraph(QString &out, const MarkdownNode &node, const DocumentTheme &theme);
    void appendList(QString &out, const MarkdownNode &node, const DocumentTheme &theme);
    void appendTaskListItem(QString &out, const MarkdownNode &node, const DocumentTheme &theme);
    void appendTable(QString &out, const MarkdownNode &node, const DocumentTheme &theme);
    void appendLink(QString &out, const MarkdownNode &node, const DocumentTheme &theme);
    void appendImage(QString &out, const MarkdownNode &node);
    void appendRawHtml(QString &out, const QString &html);
    // Whether `node` is content of an element a raw HTML piece of the same
    // text opened and the sanitizer dropped (see droppedElementLeftOpen):
    // then it goes with it, up to and with the piece that ends the element.
    bool skipsDroppedContent(const MarkdownNode &node);
    void appendCodeBlock(QString &out, const MarkdownNode &node, const DocumentTheme &theme);

    const HTMLRenderingOptions m_options;
    bool m_isPDFRender = false;
    bool m_dropDocumentStyles = false;
    // Raw HTML of the render may have brought styles of its own.
    bool m_keptDocumentStyles = false;
    bool m_leftOutDocumentStyles = false;
    QStringList m_shownFiles;
    int m_embeddedNotes = 0;
    // While the text of a paragraph (heading, cell, task) is written, and
    // whether raw HTML stood in it.
    bool m_inInlineContent = false;
    bool m_inlineHtml = false;
    // The element (lower case) whose content the text's nodes are, up to
    // its end tag; empty outside one.
    QString m_droppedUntilEndOf;
    QList<HeadingAnchor> m_headingAnchors;
    QStringList m_headingSlugs;
    QSet<QString> m_usedIds;
    QHash<QString, int> m_nextIdSuffix;   // last suffix handed out per slug
    // Those of the state a render began from (beginBlocks()), read as they
    // are shared with it: copying them would cost what registering them did.
    QSet<QString> m_usedIdsBefore;
    QHash<QString, int> m_nextIdSuffixBefore;
    QHash<QString, QString> m_footnoteDefinitions;
    QStringList m_footnoteReferences;
    std::unique_ptr<CodeHighlighter> m_cachedHighlighter;
    QString m_cachedHighlighterTheme;
};
