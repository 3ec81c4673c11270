#include "preview/IncrementalPageRender.h"

#include "document/HTMLRenderer.h"
#include "document/HTMLRenderingOptions.h"
#include "document/MarkdownParser.h"
#include "document/MathSpans.h"
#include "preview/LongParagraphs.h"
#include "vault/VaultManager.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <exception>

namespace {

// How far a window may grow past the blocks an edit touched before the whole
// text is rendered instead.
constexpr int MaxWidening = 8;

QList<qsizetype> lineStartsOf(QStringView text)
{
    QList<qsizetype> starts;
    starts.reserve(text.size() / 40 + 1);
    starts.append(0);
    for (qsizetype at = text.indexOf(QLatin1Char('\n')); at >= 0; at = text.indexOf(QLatin1Char('\n'), at + 1))
        starts.append(at + 1);
    return starts;
}

// The line starts of a text after an edit replaced [prefix, oldEnd) of it
// with `inserted`, from those before: starts up to the edit stay, those in
// it give way to the inserted text's, those after it move.
void updateLineStarts(QList<qsizetype> &starts, qsizetype prefix, qsizetype oldEnd, QStringView inserted)
{
    QList<qsizetype> added;
    for (qsizetype at = inserted.indexOf(QLatin1Char('\n')); at >= 0; at = inserted.indexOf(QLatin1Char('\n'), at + 1))
        added.append(prefix + at + 1);
    const qsizetype from = std::upper_bound(starts.cbegin(), starts.cend(), prefix) - starts.cbegin();
    const qsizetype to = std::upper_bound(starts.cbegin() + from, starts.cend(), oldEnd) - starts.cbegin();
    const qsizetype grow = added.size() - (to - from);
    if (grow > 0) {
        starts.resize(starts.size() + grow);
        std::move_backward(starts.begin() + to, starts.end() - grow, starts.end());
    } else if (grow < 0) {
        std::move(starts.begin() + to, starts.end(), starts.begin() + to + grow);
        starts.resize(starts.size() + grow);
    }
    std::copy(added.cbegin(), added.cend(), starts.begin() + from);
    const qsizetype delta = prefix + inserted.size() - oldEnd;
    for (auto start = starts.begin() + from + added.size(); start != starts.end(); ++start)
        *start += delta;
}

// The length of the common start and of the common end (not overlapping it)
// of two texts, compared in runs that memcmp takes at full speed.
qsizetype commonPrefix(QStringView a, QStringView b)
{
    constexpr qsizetype Run = 512;
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at + Run <= shorter && std::memcmp(a.data() + at, b.data() + at, Run * sizeof(QChar)) == 0)
        at += Run;
    while (at < shorter && a.at(at) == b.at(at))
        ++at;
    return at;
}

qsizetype commonSuffix(QStringView a, QStringView b, qsizetype prefix)
{
    constexpr qsizetype Run = 512;
    const qsizetype room = std::min(a.size(), b.size()) - prefix;
    qsizetype length = 0;
    while (length + Run <= room
           && std::memcmp(a.data() + a.size() - length - Run, b.data() + b.size() - length - Run, Run * sizeof(QChar))
               == 0)
        length += Run;
    while (length < room && a.at(a.size() - 1 - length) == b.at(b.size() - 1 - length))
        ++length;
    return length;
}

QStringView lineOf(QStringView text, const QList<qsizetype> &starts, int line)
{
    if (line < 0 || line >= starts.size())
        return {};
    const qsizetype end = line + 1 < starts.size() ? starts.at(line + 1) - 1 : text.size();
    return text.mid(starts.at(line), end - starts.at(line));
}

// The 0-based line holding the offset.
int lineAt(const QList<qsizetype> &starts, qsizetype offset)
{
    return int(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

bool isBlank(QStringView line)
{
    return std::all_of(line.begin(), line.end(), [](QChar c) { return c == u' ' || c == u'\t'; });
}

// A line of three or more backticks or tildes after at most three spaces: the
// length of the run and its character, else 0.
int fenceRun(QStringView line, QChar *fence)
{
    qsizetype at = 0;
    while (at < line.size() && at < 3 && line.at(at) == u' ')
        ++at;
    if (at >= line.size() || (line.at(at) != u'`' && line.at(at) != u'~'))
        return 0;
    const QChar c = line.at(at);
    qsizetype end = at;
    while (end < line.size() && line.at(end) == c)
        ++end;
    *fence = c;
    return end - at >= 3 ? int(end - at) : 0;
}

// True when no line after a blank line can continue the block: lists and
// indented code can take further lines after a blank one, raw HTML and an
// unclosed fence run on.
bool closedAtBlankLine(const MarkdownNode &node, QStringView firstLine, QStringView lastLine, bool oneLine)
{
    using Kind = MarkdownNodeKind;
    switch (node.kind) {
    case Kind::heading:
    case Kind::paragraph:
    case Kind::thematicBreak:
    case Kind::table:
    case Kind::blockquote:
        return true;
    case Kind::codeBlock: {
        QChar open;
        QChar close;
        const int opening = fenceRun(firstLine, &open);
        if (opening == 0 || oneLine)
            return false;
        const int closing = fenceRun(lastLine, &close);
        if (closing < opening || close != open)
            return false;
        qsizetype end = lastLine.indexOf(close);
        while (end < lastLine.size() && lastLine.at(end) == close)
            ++end;
        return isBlank(lastLine.mid(end));
    }
    default:
        return false;
    }
}

// The second line of a table: pipes, hyphens, colons and blanks.
bool isDelimiterRow(QStringView line)
{
    return line.contains(QLatin1Char('-')) && std::all_of(line.begin(), line.end(), [](QChar c) {
        return c == u'|' || c == u'-' || c == u':' || c == u' ' || c == u'\t';
    });
}

bool holdsRawHtml(const MarkdownNodes &nodes);
bool holdsTable(const MarkdownNodes &nodes);

bool holdsTable(const MarkdownNode &node)
{
    return node.kind == MarkdownNodeKind::table || holdsTable(node.content)
        || std::any_of(node.items.begin(), node.items.end(), [](const MarkdownNodes &item) { return holdsTable(item); });
}

bool holdsTable(const MarkdownNodes &nodes)
{
    return std::any_of(nodes.begin(), nodes.end(), [](const MarkdownNode &node) { return holdsTable(node); });
}

bool holdsRawHtml(const MarkdownNode &node)
{
    if (node.kind == MarkdownNodeKind::html || holdsRawHtml(node.content))
        return true;
    for (const MarkdownNodes &item : node.items) {
        if (holdsRawHtml(item))
            return true;
    }
    const auto rowHolds = [](const TableRow &row) {
        return std::any_of(row.begin(), row.end(), [](const TableCell &cell) { return holdsRawHtml(cell.content); });
    };
    return rowHolds(node.header) || std::any_of(node.rows.begin(), node.rows.end(), rowHolds);
}

bool holdsRawHtml(const MarkdownNodes &nodes)
{
    return std::any_of(nodes.begin(), nodes.end(), [](const MarkdownNode &node) { return holdsRawHtml(node); });
}

// No "[[" in the HTML can start a wikilink match that runs on into the next
// block: a "]" follows the last one.
bool bracketsClose(const QString &html)
{
    const qsizetype brackets = html.lastIndexOf(QLatin1String("[["));
    return brackets < 0 || html.indexOf(QLatin1Char(']'), brackets + 2) >= 0;
}

// Whether the post-processing passes treat the block's emitted HTML the same
// alone as inside the whole body: it is only the renderer's own balanced
// markup (no raw HTML, whose tags could leave a <code> open or hide a
// placeholder), starts with a tag and ends with a tag and a line feed, and no
// "[[" in it can pair with a "]]" of a later block.
bool standsAlone(const QString &html, const MarkdownNode &node)
{
    if (!html.startsWith(QLatin1Char('<')) || !html.endsWith(QLatin1String(">\n")))
        return false;
    if (html.contains(QLatin1String("PRE_BLOCK_")))
        return false;
    return bracketsClose(html) && !holdsRawHtml(node);
}

// A first line of "---" opens front matter once a closing line follows
// anywhere; any edit could add one.
bool mayOpenFrontMatter(const QString &text)
{
    const QStringView body = text.startsWith(QChar(0xFEFF)) ? QStringView(text).mid(1) : QStringView(text);
    return body.startsWith(QLatin1String("---"));
}

// Text whose effect reaches past its own block: link reference and footnote
// definitions ("]:"), and carriage returns (a line end of their own for
// cmark-gfm, not for the line count here).
bool reachesOtherBlocks(QStringView text)
{
    return text.contains(QLatin1String("]:")) || text.contains(QLatin1Char('\r'));
}

// Whether a block's finished HTML stays the same inside the whole body. A
// pass may have copied markup into an attribute as text: source lines there
// could not be moved, and a "[[" left there (the alias links' pass leaves
// one in a link's address) could start a match of the plain links' pass that
// runs on into the next block.
bool finishedAlone(const QString &html)
{
    return bracketsClose(html)
        && html.count(QLatin1String("data-source-line=")) == html.count(QLatin1String(" data-source-line=\""));
}

QString shiftedSourceLines(QStringView html, int delta)
{
    static const QLatin1String attribute(" data-source-line=\"");
    qsizetype at = html.indexOf(attribute);
    if (at < 0)
        return html.toString();
    QString out;
    out.reserve(html.size() + 16);
    qsizetype copied = 0;
    for (; at >= 0; at = html.indexOf(attribute, at)) {
        const qsizetype digits = at + attribute.size();
        const qsizetype quote = html.indexOf(QLatin1Char('"'), digits);
        if (quote < 0)
            break;
        out += html.mid(copied, digits - copied);
        out += QString::number(html.mid(digits, quote - digits).toInt() + delta);
        copied = quote;
        at = quote;
    }
    out += html.mid(copied);
    return out;
}

} // namespace

IncrementalPageRender::IncrementalPageRender()
    : m_embeds(&VaultManager::shared())
{
}

IncrementalPageRender::~IncrementalPageRender() = default;

void IncrementalPageRender::forget()
{
    m_valid = false;
    m_blocks.clear();
    m_lineStarts.clear();
    m_formulas.reset();
    retire(std::exchange(m_page, QString()));
    m_pageBlocks.reset();
    m_frame.reset();
    m_request = {};
    m_headings = {};
    m_headingsAt = -1;
    m_scope = {};
    m_linkBlocks = m_placeBlocks = m_embedBlocks = 0;
}

bool IncrementalPageRender::formulasStay(const QString &newText, QStringView oldWindow, QStringView newWindow,
                                         qsizetype removed, qsizetype inserted)
{
    if (oldWindow.contains(QLatin1Char('$')) || newWindow.contains(QLatin1Char('$')))
        return false;
    if (!m_formulas)
        m_formulas = MathSpans::hide(m_request.text);
    MathSpans::Hidden formulas = MathSpans::hide(newText);
    // The same formulas, and the texts with them hidden differ by the edit
    // alone: every formula is where it was (a formula gone or come anywhere
    // numbers the ones after it anew, and moves the difference out).
    const QString &before = m_formulas->text;
    const QString &after = formulas.text;
    const qsizetype prefix = commonPrefix(before, after);
    const qsizetype suffix = commonSuffix(before, after, prefix);
    if (formulas.sources != m_formulas->sources || before.size() - prefix - suffix > removed
        || after.size() - prefix - suffix > inserted)
        return false;
    m_formulas = std::move(formulas);
    return true;
}

bool IncrementalPageRender::sameOptions(const MarkdownPageRequest &request) const
{
    return request.theme == m_request.theme && request.direction == m_request.direction
        && request.forBrowser == m_request.forBrowser && request.documentBaseURL == m_request.documentBaseURL
        && request.folderBookmarkData == m_request.folderBookmarkData;
}

MarkdownPageResult IncrementalPageRender::render(const MarkdownParsing &parsing, const MarkdownPageRequest &request)
{
    m_embeds.beginRender();
    const auto *parser = dynamic_cast<const MarkdownParser *>(&parsing);
    if (!parser || request.forBrowser || !request.theme.isValid()) {
        forget();
        m_lastKind = Kind::whole;
        return renderMarkdownPage(parsing, request);
    }
    // What the page shows of the note's own styles is what the renderer
    // last left out.
    const auto withStylesNoted = [this](MarkdownPageResult result) {
        result.documentStylesLeftOut = m_renderer && m_renderer->leftOutDocumentStyles();
        result.scope = m_scope;
        return result;
    };
    if (m_valid && request.text == m_request.text && sameOptions(request)
        && std::all_of(m_blocks.cbegin(), m_blocks.cend(), [this](const Block &block) { return embedsCurrent(block); })) {
        m_lastKind = Kind::unchanged;
        m_lastRenderedBlocks = 0;
        return withStylesNoted({m_page, false, m_pageBlocks});
    }
    try {
        if (std::optional<QString> page = renderIncrementally(*parser, request)) {
            m_lastKind = Kind::incremental;
            return withStylesNoted({*page, false, m_pageBlocks});
        }
    } catch (const std::exception &) {
        // The whole render below meets the same failure and makes its page.
    }
    m_lastKind = Kind::whole;
    return withStylesNoted(renderWhole(*parser, request));
}

QString IncrementalPageRender::emitBlock(const MarkdownNode &node, const MarkdownPageRequest &request, Block &block,
                                         bool &alone)
{
    const qsizetype slugsBefore = m_renderer->headingSlugs().size();
    const qsizetype anchorsBefore = m_renderer->headingAnchors().size();
    QString html = m_renderer->renderNode(node, request.theme);
    block.slugs = m_renderer->headingSlugs().mid(slugsBefore);
    block.ids.clear();
    for (qsizetype i = anchorsBefore; i < m_renderer->headingAnchors().size(); ++i)
        block.ids.append(m_renderer->headingAnchors().at(i).id);
    alone = alone && standsAlone(html, node);
    return html;
}

void IncrementalPageRender::setFinishedHTML(Block &block, QString html)
{
    LongParagraphs::Block pieced = LongParagraphs::blockInPieces(html);
    block.traits = HTMLPageWrapper::bodyTraits(pieced.html);
    block.elements = std::move(pieced.elements);
    block.htmlSize = pieced.html.size();
    block.html = std::move(pieced.html);
    block.pageOffset = -1;
}

std::optional<QString> IncrementalPageRender::postProcessed(Block &block, const QString &emitted,
                                                           const MarkdownPageRequest &request, int &notes)
{
    m_renderer->setEmbeddedNotes(notes);
    m_embeds.takeUsed();
    QString finished = m_renderer->postProcessBlock(emitted, request.theme);
    if (!finishedAlone(finished))
        return std::nullopt;
    block.notesAfter = notes;
    notes = m_renderer->embeddedNotes();
    block.notes = notes - block.notesAfter;
    block.embeds = m_embeds.takeUsed();
    block.emitted = block.embeds.isEmpty() ? QString() : emitted;
    block.shownFiles = block.embeds.isEmpty() ? QStringList() : HTMLRenderer::fileTextEmbeds(emitted);
    block.jumps = HtmlSanitizer::jumpPartsOf(finished);
    return finished;
}

bool IncrementalPageRender::finishBlock(Block &block, const QString &emitted, const MarkdownPageRequest &request,
                                        int &notes)
{
    const std::optional<QString> finished = postProcessed(block, emitted, request, notes);
    if (finished)
        setFinishedHTML(block, unwrapDisplayMath(*finished));
    return finished.has_value();
}

bool IncrementalPageRender::numberedAnew(const Block &block, int notesAfter) const
{
    return !block.embeds.isEmpty() && (block.notesAfter != notesAfter || !embedsCurrent(block));
}

bool IncrementalPageRender::embedsCurrent(const Block &block) const
{
    return std::all_of(block.embeds.cbegin(), block.embeds.cend(),
                       [this](const KeptEmbeds::Key &key) { return m_embeds.isCurrent(key); });
}

void IncrementalPageRender::Tally::add(const Block &block)
{
    linkBlocks += block.jumps.placeLinks;
    placeBlocks += block.jumps.embeddedPlaces;
    if (!block.embeds.isEmpty()) {
        ++embedBlocks;
        shownFiles += block.shownFiles;
        embeds += block.embeds;
    }
}

std::optional<PageScope> IncrementalPageRender::scopeOf(Tally &tally)
{
    // A link to a place the note lacks may lead into a note it embeds, as
    // the pass over the whole page finds out.
    if (tally.linkBlocks > 0 && tally.placeBlocks > 0)
        return std::nullopt;
    m_linkBlocks = tally.linkBlocks;
    m_placeBlocks = tally.placeBlocks;
    m_embedBlocks = tally.embedBlocks;
    m_embeds.keepOnly(tally.embeds);
    tally.shownFiles.sort();
    tally.shownFiles.removeDuplicates();
    return PageScope{m_renderer->documentStylesApply(), std::move(tally.shownFiles)};
}

QStringView IncrementalPageRender::htmlOf(const Block &block) const
{
    if (block.pageOffset < 0)
        return block.html;
    return QStringView(m_page).mid(block.pageOffset, block.htmlSize);
}

void IncrementalPageRender::retire(QString page)
{
    if (page.isEmpty())
        return;
    std::move(m_spentPages.begin() + 1, m_spentPages.end(), m_spentPages.begin());
    m_spentPages.back() = std::move(page);
}

void IncrementalPageRender::releaseSparePages()
{
    m_spentPages.fill(QString());
}

QString IncrementalPageRender::pageBuffer(qsizetype size)
{
    // Only a page no one else holds any more can be written again: no one
    // can get hold of it but through this object. A buffer far too large for
    // the page goes, rather than hold memory the page no longer needs.
    for (QString &spent : m_spentPages) {
        if (!spent.isNull() && spent.isDetached() && spent.capacity() >= size && spent.capacity() / 2 <= size) {
            QString page = std::exchange(spent, QString());
            page.truncate(0);
            return page;
        }
    }
    // Room to grow, so that the next pages of a text being typed fit too.
    QString page;
    page.reserve(size + size / 16);
    return page;
}

const HTMLPageWrapper::ScreenFrame &IncrementalPageRender::frameFor(const HTMLPageWrapper::BodyTraits &traits,
                                                                    const MarkdownPageRequest &request)
{
    if (!m_frame || m_frame->first != traits)
        m_frame.emplace(traits, m_renderer->pageFrame(traits, request.theme));
    return m_frame->second;
}

QString IncrementalPageRender::pageOf(std::vector<Block> &blocks, const MarkdownPageRequest &request)
{
    m_pageBlocks.reset();
    HTMLPageWrapper::BodyTraits traits;
    qsizetype bodySize = 0;
    qsizetype elementCount = 0;
    bool elementsKnown = true;
    for (const Block &block : blocks) {
        traits.append(block.traits);
        bodySize += block.htmlSize;
        elementsKnown = elementsKnown && block.elements;
        if (block.elements)
            elementCount += block.elements->size();
    }
    if (!traits.closed) {
        // What the page's head needs could run across blocks: the body is
        // looked at whole.
        QString body;
        body.reserve(bodySize);
        for (const Block &block : blocks)
            body += htmlOf(block);
        traits = HTMLPageWrapper::bodyTraits(body);
    }
    // Display formulas were taken out of their paragraphs block by block
    // (no paragraph spans two blocks): the page needs no second sweep.
    const bool sameFrame = !m_page.isEmpty() && m_frame && m_frame->first == traits;
    const HTMLPageWrapper::ScreenFrame &frame = frameFor(traits, request);
    const qsizetype size = frame.head.size() + bodySize + frame.tail.size();
    // What this page shares with the last one: the start up to the first
    // block not copied from the same place, the end from the last block not
    // copied from as far from the end.
    PageChange change{m_page.size(), size, 0, 0};
    if (sameFrame) {
        change.prefix = frame.head.size();
        for (std::size_t i = 0; i < blocks.size() && blocks[i].pageOffset == change.prefix; ++i)
            change.prefix += blocks[i].htmlSize;
        change.suffix = frame.tail.size();
        for (std::size_t i = blocks.size(); i > 0; --i) {
            const Block &block = blocks[i - 1];
            if (block.pageOffset < 0 || m_page.size() - block.pageOffset - block.htmlSize != change.suffix)
                break;
            change.suffix += block.htmlSize;
        }
        const qsizetype shorter = std::min(change.before, change.after);
        change.prefix = std::min(change.prefix, shorter);
        change.suffix = std::min(change.suffix, shorter - change.prefix);
    }
    // The pieces of the page in order, each either written out or, within
    // [from, to), written into a page that holds the rest already.
    const auto write = [&](QString &page, qsizetype from, qsizetype to) {
        qsizetype at = 0;
        const auto put = [&](QStringView piece) {
            const qsizetype start = std::max(at, from);
            const qsizetype end = std::min(at + piece.size(), to);
            if (end > start)
                std::memcpy(page.data() + start, piece.data() + (start - at), size_t(end - start) * sizeof(QChar));
            at += piece.size();
        };
        put(frame.head);
        // Blocks that stood together in the last page are copied from it in
        // one run: one block's HTML after another would be read from all
        // over memory.
        for (std::size_t i = 0; i < blocks.size();) {
            std::size_t end = i + 1;
            if (blocks[i].pageOffset < 0) {
                put(blocks[i].html);
            } else {
                qsizetype runEnd = blocks[i].pageOffset + blocks[i].htmlSize;
                for (; end < blocks.size() && blocks[end].pageOffset == runEnd; ++end)
                    runEnd += blocks[end].htmlSize;
                put(QStringView(m_page).mid(blocks[i].pageOffset, runEnd - blocks[i].pageOffset));
            }
            i = end;
        }
        put(frame.tail);
    };
    QString page;
    QString &previous = m_spentPages.back();
    if (sameFrame && m_lastChange.before >= 0 && m_lastChange.after == m_page.size() && !previous.isNull()
        && previous.isDetached() && previous.size() == m_lastChange.before) {
        // The page before the last one, which no one holds any more, becomes
        // this one: it already holds what neither edit since changed, its
        // end moves, and only the rest is written (typing at the end of a
        // long page writes a block or two instead of the whole page).
        page = std::exchange(previous, QString());
        const qsizetype prefix = std::min(change.prefix, m_lastChange.prefix);
        const qsizetype suffix = std::min({change.suffix, m_lastChange.suffix, page.size() - prefix, size - prefix});
        const qsizetype oldSize = page.size();
        if (size > oldSize)
            page.resize(size);
        std::memmove(page.data() + size - suffix, page.constData() + oldSize - suffix, size_t(suffix) * sizeof(QChar));
        if (size < oldSize)
            page.resize(size);
        write(page, prefix, size - suffix);
    } else {
        page = pageBuffer(size);
        page.resize(size);
        write(page, 0, size);
    }
    m_lastChange = sameFrame ? change : PageChange{};
    const qsizetype bodyEnd = size - frame.tail.size();

    QList<PreviewBlockDiff::Range> elements;
    if (elementsKnown)
        elements.reserve(elementCount);
    qsizetype at = frame.head.size();
    for (Block &block : blocks) {
        block.pageOffset = at;
        block.html = QString();
        if (elementsKnown) {
            for (const PreviewBlockDiff::Range &element : std::as_const(*block.elements))
                elements.append({at + element.first, at + element.second});
        }
        at += block.htmlSize;
    }
    if (elementsKnown) {
        m_pageBlocks = PreviewBlockDiff::fromPieces(page, frame.head.size(), bodyEnd, std::move(elements));
        if (m_pageBlocks)
            m_pageBlocks->number = PreviewBlockDiff::newPageNumber();
    }
    return page;
}

MarkdownPageResult IncrementalPageRender::renderWhole(const MarkdownParser &parser, const MarkdownPageRequest &request)
{
    forget();
    if (!m_renderer || m_renderer->options().textDirection != request.direction) {
        HTMLRenderingOptions options = HTMLRenderingOptions::preview();
        options.textDirection = request.direction;
        m_renderer = std::make_unique<HTMLRenderer>(options);
    }
    m_renderer->documentBaseURL = request.documentBaseURL;
    m_renderer->folderBookmarkData = request.folderBookmarkData;
    m_renderer->keptEmbeds = &m_embeds;
    if (!(m_embedsTheme == request.theme)) {
        m_embeds.clear();
        m_embedsTheme = request.theme;
    }

    const QString &text = request.text;
    try {
        const MarkdownParser::FrontMatterSplit split = MarkdownParser::splitFrontMatter(text);
        const MarkdownParser::ParsedBlocks parsed =
            parser.parseBlocks(QStringView(text).mid(split.bodyOffset), split.linesBefore);
        const MarkdownNodes &nodes = parsed.ast.nodes;
        const QList<qsizetype> starts = lineStartsOf(text);

        bool alone = true;
        std::vector<Block> blocks;
        QStringList emitted;
        const auto emitAll = [&] {
            alone = !mayOpenFrontMatter(text) && !reachesOtherBlocks(text);
            blocks.assign(nodes.size(), Block());
            emitted.clear();
            emitted.reserve(qsizetype(nodes.size()));
            for (std::size_t i = 0; i < nodes.size(); ++i) {
                Block &block = blocks[i];
                block.first = parsed.lines[i].first - 1;
                block.last = parsed.lines[i].last - 1;
                emitted.append(emitBlock(nodes[i], request, block, alone));
            }
        };
        m_renderer->beginBlocks();
        emitAll();
        // A note that shows a file's text shows without styles of its own.
        if (m_renderer->keptDocumentStyles()
            && m_renderer->mustDropDocumentStyles(emitted.join(QString()) + m_renderer->renderFootnotes())) {
            m_renderer->beginBlocks();
            m_renderer->dropDocumentStyles();
            emitAll();
        }
        // A block without lines goes with the block after it.
        std::vector<bool> joinsNext(nodes.size(), false);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (blocks[i].first < 0 || blocks[i].last < blocks[i].first) {
                if (i + 1 == nodes.size())
                    alone = false;
                else
                    joinsNext[i] = true;
            }
        }
        m_lastRenderedBlocks = int(nodes.size());
        // Some block needs the whole body around it: the passes run over the
        // whole body, as in any render. Only such a page shows a file's text
        // (a block with an embed never stands alone).
        const auto wholePage = [&](const QString &body) -> MarkdownPageResult {
            m_scope = {m_renderer->documentStylesApply(), HTMLRenderer::fileTextEmbeds(body)};
            m_renderer->setEmbeddedNotes(0);
            m_embeds.takeUsed();
            LongParagraphs::Page page = LongParagraphs::pageInPieces(unwrapDisplayMath(
                m_renderer->wrapPage(m_renderer->postProcessBlock(body, request.theme), request.theme)));
            m_embeds.keepOnly(m_embeds.takeUsed());
            return {std::move(page.page), false, std::move(page.blocks)};
        };
        if (!alone || m_renderer->hasFootnotes())
            return wholePage(emitted.join(QString()) + m_renderer->renderFootnotes());
        // The embed pass numbers embedded notes from the body's end: the
        // blocks are post-processed from the last one.
        QStringList finished(emitted.size());
        int notes = 0;
        for (std::size_t i = nodes.size(); i > 0; --i) {
            std::optional<QString> block = postProcessed(blocks[i - 1], emitted.at(qsizetype(i - 1)), request, notes);
            if (!block)
                return wholePage(emitted.join(QString()));
            finished[qsizetype(i - 1)] = std::move(*block);
        }
        // Room for the blocks that typing adds: the first of them would
        // otherwise move every block into fresh memory, which on a long
        // note costs as much as writing its page.
        std::vector<Block> kept;
        kept.reserve(blocks.size() + blocks.size() / 8 + 16);
        Block pending;
        bool joined = false;
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            Block &block = blocks[i];
            setFinishedHTML(block, pending.html + unwrapDisplayMath(finished.at(qsizetype(i))));
            // Blocks joined together hold no embeds: what a block keeps of
            // them is its own.
            if ((joinsNext[i] || joined) && !block.embeds.isEmpty())
                return wholePage(emitted.join(QString()));
            block.jumps.placeLinks = block.jumps.placeLinks || pending.jumps.placeLinks;
            block.slugs = pending.slugs + block.slugs;
            block.ids = pending.ids + block.ids;
            joined = joinsNext[i];
            if (joined) {
                pending = std::move(block);
                continue;
            }
            pending = {};
            block.closedAtBlankLine = closedAtBlankLine(nodes[i], lineOf(text, starts, block.first),
                                                        lineOf(text, starts, block.last), block.first == block.last);
            if (!kept.empty() && block.first <= kept.back().last)
                block.closedAtBlankLine = kept.back().closedAtBlankLine = false;
            kept.push_back(std::move(block));
        }
        std::swap(m_blocks, kept);
        Tally tally;
        for (const Block &block : m_blocks)
            tally.add(block);
        const std::optional<PageScope> scope = scopeOf(tally);
        if (!scope) {
            m_blocks.clear();
            return wholePage(emitted.join(QString()));
        }
        m_page = pageOf(m_blocks, request);
        m_lineStarts = starts;
        m_request = request;
        m_scope = *scope;
        m_valid = true;
        return {m_page, false, m_pageBlocks};
    } catch (const std::exception &) {
        forget();
        MarkdownPageResult whole = renderMarkdownPage(parser, request);
        m_scope = whole.scope;
        return whole;
    }
}

std::optional<QString> IncrementalPageRender::renderIncrementally(const MarkdownParser &parser,
                                                                  const MarkdownPageRequest &request)
{
    if (!m_valid || !sameOptions(request) || mayOpenFrontMatter(request.text))
        return std::nullopt;
    const QString &oldText = m_request.text;
    const QString &newText = request.text;

    // The edit: what lies between the common start and the common end.
    const qsizetype prefix = commonPrefix(oldText, newText);
    const qsizetype suffix = commonSuffix(oldText, newText, prefix);
    const QStringView removed = QStringView(oldText).mid(prefix, oldText.size() - suffix - prefix);
    const QStringView inserted = QStringView(newText).mid(prefix, newText.size() - suffix - prefix);
    const int lineDelta = int(inserted.count(QLatin1Char('\n')) - removed.count(QLatin1Char('\n')));
    const int firstChanged = lineAt(m_lineStarts, prefix);
    const int lastChanged = lineAt(m_lineStarts, oldText.size() - suffix);

    // The window: the blocks the edit touches (and the one before or after
    // when the edit reaches into the blank lines between), widened until it
    // starts and ends at unchanged blank lines that nothing can run across.
    const int count = int(m_blocks.size());
    const int reaching = int(std::find_if(m_blocks.begin(), m_blocks.end(),
                                          [&](const Block &block) { return block.last >= firstChanged; })
                             - m_blocks.begin());
    int first = reaching < count && m_blocks[reaching].first <= firstChanged ? reaching : reaching - 1;
    first = std::clamp(first, 0, std::max(0, count - 1));
    const auto separatedBefore = [&](int i) {
        return i == 0
            || (m_blocks[i - 1].closedAtBlankLine && m_blocks[i - 1].last < m_blocks[i].first - 1
                && isBlank(lineOf(oldText, m_lineStarts, m_blocks[i].first - 1)));
    };
    for (int widened = 0; !separatedBefore(first); ++widened, --first) {
        if (widened == MaxWidening)
            return std::nullopt;
    }
    const int after = int(std::find_if(m_blocks.begin(), m_blocks.end(),
                                       [&](const Block &block) { return block.first > lastChanged; })
                          - m_blocks.begin());
    int last = after < count && m_blocks[after].first - 1 <= lastChanged ? after : after - 1;
    last = std::min(count - 1, std::max(last, first));
    const auto separatedAfter = [&](int i) {
        return i >= count - 1
            || (m_blocks[i].last < m_blocks[i + 1].first - 1
                && isBlank(lineOf(oldText, m_lineStarts, m_blocks[i + 1].first - 1)));
    };
    for (int widened = 0; !separatedAfter(last); ++widened, ++last) {
        if (widened == MaxWidening)
            return std::nullopt;
    }
    const bool toEnd = last >= count - 1;
    const int startLine = first == 0 ? 0 : m_blocks[first].first;
    const int endLine = toEnd ? int(m_lineStarts.size()) : m_blocks[last + 1].first; // exclusive, old numbering

    const qsizetype regionStart = m_lineStarts.at(startLine);
    const qsizetype oldRegionEnd = toEnd ? oldText.size() : m_lineStarts.at(endLine);
    const qsizetype newRegionEnd = oldRegionEnd + (newText.size() - oldText.size());
    const QStringView region = QStringView(newText).mid(regionStart, newRegionEnd - regionStart);
    // Formulas are found by a scan over the whole text whose state (code,
    // raw HTML, list indentation) runs across blank lines: the window holds
    // none, and the scan finds those after it where it found them before.
    if (reachesOtherBlocks(region))
        return std::nullopt;
    if (newText.indexOf(QLatin1Char('$'), regionStart) < 0)
        m_formulas.reset();
    else if (!formulasStay(newText, QStringView(oldText).mid(regionStart, oldRegionEnd - regionStart), region,
                           removed.size(), inserted.size()))
        return std::nullopt;

    const MarkdownParser::ParsedBlocks parsed = parser.parseBlocks(region, startLine);
    const MarkdownNodes &nodes = parsed.ast.nodes;
    const QList<qsizetype> regionStarts = lineStartsOf(region);
    std::vector<Block> fresh(nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        Block &block = fresh[i];
        block.first = parsed.lines[i].first - 1;
        block.last = parsed.lines[i].last - 1;
        if (block.first < startLine || block.last < block.first || (i > 0 && block.first <= fresh[i - 1].last))
            return std::nullopt;
        // A table that takes the last line of a paragraph as its header comes
        // out of cmark-gfm differently where the cut lies: only tables that
        // stand after a blank line, at the top level, are rendered alone.
        if (holdsTable(nodes[i])
            && (nodes[i].kind != MarkdownNodeKind::table
                || !isDelimiterRow(lineOf(region, regionStarts, block.first + 1 - startLine))
                || (block.first > startLine && !isBlank(lineOf(region, regionStarts, block.first - 1 - startLine)))))
            return std::nullopt;
        block.closedAtBlankLine =
            closedAtBlankLine(nodes[i], lineOf(region, regionStarts, block.first - startLine),
                              lineOf(region, regionStarts, block.last - startLine), block.first == block.last);
    }
    // The blocks after the window must start afresh behind it, as before.
    if (!toEnd && !fresh.empty()
        && (!fresh.back().closedAtBlankLine || fresh.back().last >= endLine + lineDelta - 1))
        return std::nullopt;

    // Every block in order, with one renderer: kept blocks only register
    // their headings (whose ids must come out as before), window blocks are
    // rendered. The blocks are changed in place: from here on, a failure
    // renders the whole text again, from nothing.
    m_valid = false;
    const auto keep = [&](const Block &block) {
        for (qsizetype h = 0; h < block.slugs.size(); ++h) {
            if (m_renderer->registerHeadingSlug(block.slugs.at(h)) != block.ids.at(h))
                return false;
        }
        return true;
    };
    // The blocks before the last window are those the last render kept: their
    // headings are taken as it left them instead of registered one by one.
    int kept = 0;
    if (m_headingsAt >= 0 && m_headingsAt <= first) {
        m_renderer->beginBlocks(m_headings);
        kept = m_headingsAt;
    } else {
        m_renderer->beginBlocks();
    }
    for (int i = kept; i < first; ++i) {
        if (!keep(m_blocks[std::size_t(i)]))
            return std::nullopt;
    }
    m_headings = m_renderer->headingIds();
    m_headingsAt = first;
    bool alone = true;
    QStringList emitted;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        emitted.append(emitBlock(nodes[i], request, fresh[i], alone));
        if (!alone)
            return std::nullopt;
    }
    for (int i = last + 1; i < count; ++i) {
        Block &block = m_blocks[std::size_t(i)];
        if (!keep(block))
            return std::nullopt;
    }
    // Post-processed from the page's end, as the embed pass numbers the
    // embedded notes. A kept block with embeds is finished again when lines
    // moved before it (only its own lines move, not an embedded note's),
    // when its notes are numbered anew, or when its embeds' files changed.
    //
    // While no kept block holds embeds, the blocks outside the window have
    // nothing to be finished again for, and what the page answers for as a
    // whole follows from the window's blocks and the last page's counts.
    const bool embedsKept = m_embedBlocks > 0;
    int refinished = 0;
    int notes = 0;
    int firstChangedBlock = first;
    Tally tally;
    Tally replaced;
    if (!embedsKept) {
        for (int i = first; i <= last && i < count; ++i)
            replaced.add(m_blocks[std::size_t(i)]);
    }
    for (int i = count - 1; i > last; --i) {
        Block &block = m_blocks[std::size_t(i)];
        if (lineDelta != 0) {
            block.first += lineDelta;
            block.last += lineDelta;
        }
        if (!embedsKept) {
            if (lineDelta != 0)
                setFinishedHTML(block, shiftedSourceLines(htmlOf(block), lineDelta));
            continue;
        }
        if (lineDelta != 0 && block.embeds.isEmpty()) {
            setFinishedHTML(block, shiftedSourceLines(htmlOf(block), lineDelta));
        } else if (lineDelta != 0 || numberedAnew(block, notes)) {
            const QString shifted = lineDelta != 0 ? shiftedSourceLines(block.emitted, lineDelta) : block.emitted;
            if (!finishBlock(block, shifted, request, notes))
                return std::nullopt;
            ++refinished;
            tally.add(block);
            continue;
        }
        notes += block.notes;
        tally.add(block);
    }
    for (std::size_t i = nodes.size(); i > 0; --i) {
        if (!finishBlock(fresh[i - 1], emitted.at(qsizetype(i - 1)), request, notes))
            return std::nullopt;
        tally.add(fresh[i - 1]);
    }
    for (int i = embedsKept ? first - 1 : -1; i >= 0; --i) {
        Block &block = m_blocks[std::size_t(i)];
        if (numberedAnew(block, notes)) {
            if (!finishBlock(block, QString(block.emitted), request, notes))
                return std::nullopt;
            firstChangedBlock = i;
            ++refinished;
        } else {
            notes += block.notes;
        }
        tally.add(block);
    }
    if (m_renderer->hasFootnotes())
        return std::nullopt;
    const auto window = m_blocks.begin() + first;
    m_blocks.insert(m_blocks.erase(window, window + (last - first + 1)), std::make_move_iterator(fresh.begin()),
                    std::make_move_iterator(fresh.end()));
    if (!embedsKept) {
        tally.linkBlocks += m_linkBlocks - replaced.linkBlocks;
        tally.placeBlocks += m_placeBlocks - replaced.placeBlocks;
    }
    const std::optional<PageScope> scope = scopeOf(tally);
    if (!scope)
        return std::nullopt;
    // The blocks after the last one changed, which stand in the last page.
    std::size_t unchangedEnd = m_blocks.size();
    while (unchangedEnd > std::size_t(first) + fresh.size() && m_blocks[unchangedEnd - 1].pageOffset >= 0)
        --unchangedEnd;

    const std::optional<PreviewBlockDiff::PageBlocks> lastBlocks = std::move(m_pageBlocks);
    QString page = pageOf(m_blocks, request);
    // The page's blocks differ from the last page's in the window only, and
    // after it too where lines moved (their source line numbers changed), and
    // where embeds were finished again.
    if (m_pageBlocks && lastBlocks && lastBlocks->number != 0) {
        const auto elementsIn = [this](std::size_t from, std::size_t to) {
            qsizetype count = 0;
            for (std::size_t i = from; i < to; ++i)
                count += m_blocks[i].elements->size();
            return count;
        };
        PreviewBlockDiff::PageBlocks::Change change;
        change.from = lastBlocks->number;
        change.start = elementsIn(0, std::size_t(firstChangedBlock));
        const qsizetype after = elementsIn(unchangedEnd, m_blocks.size());
        change.removeCount = lastBlocks->blocks.size() - change.start - after;
        change.insertCount = m_pageBlocks->blocks.size() - change.start - after;
        m_pageBlocks->change = change;
    }
    m_lastRenderedBlocks = int(nodes.size()) + refinished;
    updateLineStarts(m_lineStarts, prefix, oldText.size() - suffix, inserted);
    m_request = request;
    m_scope = *scope;
    retire(std::exchange(m_page, page));
    m_valid = true;
    return page;
}
