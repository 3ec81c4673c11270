#pragma once

#include "document/HTMLPageWrapper.h"
#include "document/HTMLRenderer.h"
#include "document/HtmlSanitizer.h"
#include "document/KeptEmbeds.h"
#include "document/MarkdownAST.h"
#include "document/MathSpans.h"
#include "preview/MarkdownPageRender.h"
#include "preview/PreviewBlockDiff.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>
#include <vector>

class MarkdownParser;
class MarkdownParsing;

// The preview's Markdown renders, kept between edits: the last page is held
// as its top-level blocks, each with its source lines and finished HTML. A new
// text that differs from the last one inside a few blocks is re-parsed and
// re-rendered only there, and the page is spliced together; the result is the
// very page a whole render of the text gives. Whenever an edit could change
// blocks outside that window (link reference and footnote definitions, front
// matter, formulas, raw HTML, an unclosed fence or list at the window's edge,
// other heading ids) or the request's options differ, the whole text is
// rendered again.
//
// A block may hold embeds: each embed's HTML is kept (KeptEmbeds) while the
// files it shows are unchanged, and a block outside the window whose embeds'
// files changed, or whose embedded notes are numbered anew, is finished
// again from the HTML it was emitted as.
//
// One object serves one window's renders, one at a time, on one thread (its
// renderer keeps the code highlighter of that thread).
class IncrementalPageRender
{
public:
    IncrementalPageRender();
    ~IncrementalPageRender();
    IncrementalPageRender(const IncrementalPageRender &) = delete;
    IncrementalPageRender &operator=(const IncrementalPageRender &) = delete;

    // The page of the request, as renderMarkdownPage() gives it. A parser
    // other than MarkdownParser (a test's) always renders the whole text.
    MarkdownPageResult render(const MarkdownParsing &parser, const MarkdownPageRequest &request);

    // Lets go of the buffers of pages given out before, kept to write the
    // next pages into.
    void releaseSparePages();

    // How the last render() was made (tests and benchmarks).
    enum class Kind { whole, incremental, unchanged };
    Kind lastKind() const { return m_lastKind; }
    // The blocks the last render() rendered (all of them for a whole render).
    int lastRenderedBlocks() const { return m_lastRenderedBlocks; }

private:
    struct Block
    {
        int first = 0; // 0-based first and last source line
        int last = 0;
        bool closedAtBlankLine = false; // nothing after a blank line can join it
        // Emitted and post-processed; held here only until the block stands in
        // m_page, then read from there (htmlOf), so the page's text is kept once.
        QString html;
        qsizetype htmlSize = 0;
        QStringList slugs;              // of its headings, in order
        QStringList ids;
        // What the page around the body needs of this block, and the block's
        // top-level elements (none when they cannot be told apart alone).
        HTMLPageWrapper::BodyTraits traits;
        std::optional<QList<PreviewBlockDiff::Range>> elements;
        // Where the block's HTML stands in m_page; -1 until it is in it.
        qsizetype pageOffset = -1;
        // The notes embedded after the block in the page (the embed pass
        // numbers them from the page's end) and in it, its embeds and, for a
        // block with embeds, the HTML it was emitted as and the names of the
        // files whose text it shows.
        int notesAfter = 0;
        int notes = 0;
        QList<KeptEmbeds::Key> embeds;
        QString emitted;
        QStringList shownFiles;
        HtmlSanitizer::JumpParts jumps;
    };

    std::optional<QString> renderIncrementally(const MarkdownParser &parser, const MarkdownPageRequest &request);
    MarkdownPageResult renderWhole(const MarkdownParser &parser, const MarkdownPageRequest &request);
    // Emits one top-level block with the renderer in its current state and
    // notes its headings; `alone` turns false when the block cannot stand on
    // its own in the page.
    QString emitBlock(const MarkdownNode &node, const MarkdownPageRequest &request, Block &block, bool &alone);
    static void setFinishedHTML(Block &block, QString html);
    // Post-processes the block's emitted HTML with the embedded notes
    // numbered on from `notes`, the notes embedded after it (which it counts
    // on); none when the result cannot stand alone in the page.
    std::optional<QString> postProcessed(Block &block, const QString &emitted, const MarkdownPageRequest &request,
                                         int &notes);
    // The same, made the block's HTML; false when it cannot stand alone.
    bool finishBlock(Block &block, const QString &emitted, const MarkdownPageRequest &request, int &notes);
    // A kept block with embeds that must be post-processed again: its notes
    // come after other notes than before, or its embeds' files changed.
    bool numberedAnew(const Block &block, int notesAfter) const;
    bool embedsCurrent(const Block &block) const;
    // What the blocks of a page hold that the page answers for as a whole,
    // gathered while the blocks are gone through anyway.
    struct Tally
    {
        // Blocks with links to a place on the page, with places of an
        // embedded note, with embeds.
        int linkBlocks = 0;
        int placeBlocks = 0;
        int embedBlocks = 0;
        QStringList shownFiles;
        QList<KeptEmbeds::Key> embeds;

        void add(const Block &block);
    };
    // What the page of the tallied blocks may show, their embeds alone kept;
    // none when the blocks cannot make the page alone (their links may lead
    // into notes they embed).
    std::optional<PageScope> scopeOf(Tally &tally);
    // Those of the last page.
    int m_linkBlocks = 0;
    int m_placeBlocks = 0;
    int m_embedBlocks = 0;
    QStringView htmlOf(const Block &block) const;
    // The page of the blocks; sets m_pageBlocks to its blocks when known and
    // each block's place in the page, which must become m_page.
    QString pageOf(std::vector<Block> &blocks, const MarkdownPageRequest &request);
    // Keeps a page given out before, and gives the memory of one that no one
    // else holds any more for the next page (fresh memory of a page's size
    // costs more than writing the page: the system maps it in page by page).
    void retire(QString page);
    QString pageBuffer(qsizetype size);
    const HTMLPageWrapper::ScreenFrame &frameFor(const HTMLPageWrapper::BodyTraits &traits,
                                                 const MarkdownPageRequest &request);
    bool sameOptions(const MarkdownPageRequest &request) const;
    // Whether the formulas the whole text's scan finds lie where they lay
    // before the edit, and none lies in the edited window.
    bool formulasStay(const QString &newText, QStringView oldWindow, QStringView newWindow, qsizetype removed,
                      qsizetype inserted);
    void forget();

    std::unique_ptr<HTMLRenderer> m_renderer;
    // Usable for an incremental render only when valid.
    bool m_valid = false;
    MarkdownPageRequest m_request; // of the last render, text included
    QList<qsizetype> m_lineStarts; // of m_request.text
    // m_request.text with its formulas hidden, once an edit asked.
    std::optional<MathSpans::Hidden> m_formulas;
    std::vector<Block> m_blocks;
    QString m_page;
    std::optional<PreviewBlockDiff::PageBlocks> m_pageBlocks;
    // The last pages before m_page, oldest first.
    std::array<QString, 2> m_spentPages;
    // How m_page differs from the page before it (the newest spent page,
    // when it is still that page): their sizes and the lengths of the start
    // and of the end they share. None while `before` < 0.
    struct PageChange
    {
        qsizetype before = -1;
        qsizetype after = 0;
        qsizetype prefix = 0;
        qsizetype suffix = 0;
    };
    PageChange m_lastChange;
    // The head and tail of the last page, for the traits they were made for.
    std::optional<std::pair<HTMLPageWrapper::BodyTraits, HTMLPageWrapper::ScreenFrame>> m_frame;
    // The renderer's headings after the blocks before m_headingsAt as the
    // last render left them: the next render starts there when its window
    // starts no earlier. None while m_headingsAt < 0.
    HTMLRenderer::HeadingIds m_headings;
    int m_headingsAt = -1;
    // What the last page may show (see PageScope).
    PageScope m_scope;
    KeptEmbeds m_embeds;
    // The theme m_embeds were made with.
    DocumentTheme m_embedsTheme;
    Kind m_lastKind = Kind::whole;
    int m_lastRenderedBlocks = 0;
};
