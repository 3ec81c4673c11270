/*
 * Turns a parsed Markdown answer into the blocks, frames, lists and tables of a QTextDocument. A
 * Builder walks the tree with one cursor that stays at the document's end: block methods open a
 * block with the right margins, and the inline methods then write formatted text into it. Spacing
 * is passed along in m_nextGap, which each step leaves for the block that follows. Blocks also
 * carry properties for quote depth and for links, so that code reading the document later need not
 * look at the tree. The full build ends with breakLongRuns, which puts extra characters into the
 * text; withoutRunBreaks takes them out of text read back.
 */
#include "ai/panel/ChatMarkdownBuilder.h"

#include "document/MathSpans.h"
#include "platform/CodeFont.h"
#include "platform/OutsideText.h"
#include "platform/VisibleText.h"
#include "preview/PreviewNavigationPolicy.h"
#include "style/StyleKit.h"
#include "vault/VaultLinkOpening.h"

#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFrame>
#include <QTextList>
#include <QTextOption>
#include <QTextTable>

namespace ChatMarkdownBuilder {

namespace {

// Top margins, handed on through m_nextGap. A block is followed by the first by default; lists and
// quotes put their smaller value in its place just before they write their next child.
constexpr qreal blockSpacing = 8;
constexpr qreal listItemSpacing = 4;
constexpr qreal quoteSpacing = 6;
constexpr qreal quoteInset = 14; // the 2-point bar and 12 points of padding

QColor bodyColour() { return StyleKit::styleTextPrimary(); }

// Asking the platform for its fixed font costs more than a whole paragraph.
const QFont &answerCodeFont()
{
    // Made on first use and kept until the program ends, so every code block and code span shares
    // it.
    static const QFont font = codeFont(11);
    return font;
}

const QFont &codeLabelFont()
{
    static const QFont font = codeFont(9, QFont::Medium);
    return font;
}

// A link is live when it goes somewhere allowed and shows something: one whose
// text draws nothing (a zero-width space, a direction mark) could not be
// seen or clicked, yet would take the keyboard's focus and open on Return.
bool isLiveLink(const MarkdownNode &link)
{
    // Strict parsing leaves a malformed address invalid instead of repairing it, and isAllowedLink
    // turns invalid ones down.
    return isAllowedLink(QUrl(link.destination, QUrl::StrictMode)) && !showsNothing(link.plainText());
}

// Searches the inline tree below a node for a live link and stops at the first. A dead link counts
// as no link, matching inlineNode, which writes its text without an anchor.
bool containsLink(const MarkdownNode &node)
{
    if (node.kind == MarkdownNodeKind::link)
        return isLiveLink(node);
    for (const MarkdownNode &child : node.content) {
        if (containsLink(child))
            return true;
    }
    return false;
}

// The emphasis in force for a run of text. It is passed down separately from the character format
// so that an inner emphasis can see that an outer one has already decided.
enum class Intent { none, emphasized, strong };

// Writes one document from its start and is used once: its state begins as that of an empty
// document, so the caller clears the document first. Block methods must go through newBlock or do
// its bookkeeping for m_first, m_afterTable and m_nextGap themselves, as codeBlock does.
class Builder
{
public:
    explicit Builder(QTextDocument &document) : m_cursor(&document) {}

    void blocks(const MarkdownNodes &nodes, int indent)
    {
        for (const MarkdownNode &node : nodes)
            block(node, indent);
    }

    // Each paragraph's inline text as one plain block in `base`.
    void inlineParagraphs(const MarkdownNodes &nodes, const QTextCharFormat &base)
    {
        // Blocks other than paragraphs are left out. The first paragraph gets no gap above; each
        // later one gets the 8 that newBlock left behind.
        for (const MarkdownNode &node : nodes) {
            if (node.kind != MarkdownNodeKind::paragraph)
                continue;
            newBlock(QTextBlockFormat(), base);
            inlines(node.content, base, Intent::none);
        }
    }

private:
    // Starts the next block: the document's first block is reused, every
    // later one follows a separator.
    void newBlock(QTextBlockFormat format, const QTextCharFormat &chars)
    {
        // An empty block is already waiting at the start of the document and after a table or code
        // frame. It is formatted and used, since inserting another would show as a blank line.
        // Elsewhere a new block is inserted. The very first block gets no gap, so the answer
        // starts flush with the top.
        if (m_first || m_afterTable) {
            if (!m_first)
                format.setTopMargin(format.topMargin() + m_nextGap);
            m_first = false;
            m_afterTable = false;
            m_cursor.setBlockFormat(format);
            // The block's character format governs what the block draws without text of its own,
            // such as a bullet; the cursor's format governs text inserted next. A reused block
            // needs both set, while insertBlock takes care of them itself.
            m_cursor.setBlockCharFormat(chars);
            m_cursor.setCharFormat(chars);
        } else {
            format.setTopMargin(format.topMargin() + m_nextGap);
            m_cursor.insertBlock(format, chars);
        }
        // Back to the default after each block, so a caller that wants another gap sets it right
        // before the next block and cannot affect later ones.
        m_nextGap = blockSpacing;
    }

    QTextCharFormat bodyFormat() const
    {
        QTextCharFormat format;
        format.setFont(StyleKit::styleFontBody());
        format.setForeground(bodyColour());
        return format;
    }

    // List depth and quote depth add up: at an indent of 1 inside one quote the text starts at 20
    // from the indent width plus 14 for the quote, so 34. The depth property is left off outside
    // quotes.
    QTextBlockFormat indented(int indent) const
    {
        QTextBlockFormat format;
        format.setIndent(indent);
        format.setLeftMargin(m_quoteDepth * quoteInset);
        if (m_quoteDepth > 0)
            format.setProperty(quoteDepthProperty, m_quoteDepth);
        return format;
    }

    void block(const MarkdownNode &node, int indent)
    {
        switch (node.kind) {
        case MarkdownNodeKind::heading: heading(node, indent); break;
        case MarkdownNodeKind::paragraph: paragraph(node.content, indent, bodyFormat(), containsLink(node)); break;
        case MarkdownNodeKind::codeBlock: codeBlock(node, indent); break;
        case MarkdownNodeKind::blockquote: quote(node, indent); break;
        case MarkdownNodeKind::unorderedList:
        case MarkdownNodeKind::orderedList: list(node, indent); break;
        // A list item met on its own adds nothing; its children are written as if they stood in
        // its place.
        case MarkdownNodeKind::listItem: blocks(node.content, indent); break;
        case MarkdownNodeKind::thematicBreak: rule(indent); break;
        case MarkdownNodeKind::table: table(node); break;
        case MarkdownNodeKind::html: break; // raw HTML shows nothing
        // Kinds without a layout of their own still show their plain text. When there is none, no
        // block is opened, which would leave an empty line.
        default: {
            const QString text = node.plainText();
            if (!text.isEmpty()) {
                newBlock(indented(indent), bodyFormat());
                m_cursor.insertText(text, bodyFormat());
            }
            break;
        }
        }
    }

    void paragraph(const MarkdownNodes &content, int indent, const QTextCharFormat &base, bool holdsLink)
    {
        QTextBlockFormat format = indented(indent);
        format.setProperty(holdsLinkProperty, holdsLink);
        newBlock(format, base);
        inlines(content, base, Intent::none);
    }

    void heading(const MarkdownNode &node, int indent)
    {
        static constexpr struct { qreal size; QFont::Weight weight; } looks[] = {
            {20, QFont::Bold}, {17, QFont::Bold}, {15, QFont::DemiBold}, {14, QFont::DemiBold}};
        // Levels below the fourth share its look: level 6 is clamped to 4 and so uses index 3, 14
        // points in demi-bold. The block still records the level as written.
        const auto &look = looks[std::clamp(node.level, 1, 4) - 1];
        QTextCharFormat base = bodyFormat();
        QFont font;
        font.setPointSizeF(look.size);
        font.setWeight(look.weight);
        base.setFont(font);
        // Adds to the pending gap instead of replacing it: 8 becomes 12 after an ordinary block
        // and 6 becomes 10 inside a quote. At the start of the document newBlock ignores it.
        m_nextGap += 4;
        QTextBlockFormat format = indented(indent);
        format.setProperty(holdsLinkProperty, containsLink(node));
        format.setHeadingLevel(node.level);
        newBlock(format, base);
        inlines(node.content, base, Intent::none);
    }

    void codeBlock(const MarkdownNode &node, int indent)
    {
        QString code = node.text;
        // Strips line breaks alone, at both ends. Spaces stay, so the indentation of the first
        // code line is kept.
        while (code.startsWith(u'\n'))
            code.remove(0, 1);
        while (code.endsWith(u'\n'))
            code.chop(1);

        // A frame of its own gives the block its background and border; it
        // follows the text before it directly, the gap being its margin.
        QTextFrameFormat frame;
        // Does newBlock's work by hand, because a frame takes its gap as its own margin: none at
        // the top of the document, else the pending gap, which then returns to the default.
        frame.setTopMargin(m_first ? 0 : m_nextGap);
        m_first = false;
        m_nextGap = blockSpacing;
        frame.setBorder(1);
        frame.setBorderBrush(StyleKit::withAlpha(StyleKit::styleBorder(), 0.3));
        frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        frame.setBackground(StyleKit::withAlpha(StyleKit::styleSurfaceHighest(), 0.6));
        frame.setPadding(10);
        frame.setWidth(QTextLength(QTextLength::PercentageLength, 100));
        // Frames have no block indent, so the list depth is turned into a margin with the
        // document's indent width. The result equals the position that indented gives to text at
        // the same depth.
        frame.setLeftMargin(indent * m_cursor.document()->indentWidth() + m_quoteDepth * quoteInset);
        QTextCursor inside = m_cursor.insertFrame(frame)->firstCursorPosition();
        // The language gets a line of its own inside the frame, and a second block is opened for
        // the code. Without a language the code starts in the frame's first block.
        if (node.language && !node.language->isEmpty()) {
            QTextCharFormat label;
            label.setFont(codeLabelFont());
            label.setForeground(StyleKit::withAlpha(StyleKit::styleTextSecondary(), 0.7));
            inside.insertText(*node.language, label);
            QTextBlockFormat next;
            next.setTopMargin(4);
            inside.insertBlock(next);
        }
        QTextCharFormat codeFormat;
        codeFormat.setFont(answerCodeFont());
        codeFormat.setForeground(bodyColour());
        // The panel has no room to scroll sideways: long lines wrap inside
        // the block (the document breaks anywhere when a word is too long).
        inside.insertText(code, codeFormat);
        // Moves the cursor out of the frame into the empty block behind it. The flag tells
        // newBlock to use that block; m_afterTable covers frames as well as tables.
        m_cursor.movePosition(QTextCursor::End);
        m_afterTable = true;
    }

    void quote(const MarkdownNode &node, int indent)
    {
        // The quote's blocks are moved in and carry their depth; the view
        // draws the bar beside them.
        ++m_quoteDepth;
        bool firstChild = true;
        for (const MarkdownNode &child : node.content) {
            // The first child keeps the gap that was pending before the quote, so the quote stands
            // apart from the text above; the smaller gap applies between its own blocks.
            if (!firstChild)
                m_nextGap = quoteSpacing;
            firstChild = false;
            block(child, indent);
        }
        --m_quoteDepth;
    }

    // Bullets are a QTextList; an ordered list writes its own numbers, so it
    // counts from the number the answer wrote ("5." then "6.").
    void list(const MarkdownNode &node, int indent)
    {
        const bool ordered = node.kind == MarkdownNodeKind::orderedList;
        QTextListFormat format;
        format.setIndent(indent + 1);
        // Bullets alternate with depth: a disc at the outermost level, a circle one level in, then
        // a disc again.
        format.setStyle(indent % 2 == 0 ? QTextListFormat::ListDisc : QTextListFormat::ListCircle);
        QTextList *bullets = nullptr;
        // A negative start counts from 0. The number goes up by one per item, so a list starting
        // at 5 shows "5. " and "6. " whatever numbers its later items had in the source.
        int number = std::max(0, node.start);
        bool firstItem = true;
        for (const MarkdownNodes &item : node.items) {
            if (!firstItem)
                m_nextGap = listItemSpacing;
            firstItem = false;
            m_marker = ordered ? QString::number(number++) + QStringLiteral(". ") : QString();
            // Works out which block itemHead is about to write, since nested children move the
            // cursor far past it. With the cursor in block 3 the head will be block 4, unless
            // block 3 is the empty one waiting to be reused, and then it is 3 itself.
            const int headBlock = m_cursor.blockNumber() + (m_first || m_afterTable ? 0 : 1);
            bool firstBlock = true;
            for (const MarkdownNode &child : item) {
                if (firstBlock) {
                    firstBlock = false;
                    itemHead(child, indent + 1);
                    continue;
                }
                // Further blocks of the same item sit as close together as the items do, and are
                // indented to line up with the item's text.
                m_nextGap = listItemSpacing;
                block(child, indent + 1);
            }
            if (firstBlock) // an empty item still shows its marker
                itemHead(MarkdownNode::makeParagraph({}), indent + 1);
            // Only head blocks join the list, so an item's later paragraphs get no bullet. The
            // first head creates the QTextList and the others are added to it, which keeps one
            // list even when nested blocks lie between them.
            if (!ordered) {
                const QTextBlock head = m_cursor.document()->findBlockByNumber(headBlock);
                if (!bullets)
                    bullets = QTextCursor(head).createList(format);
                else
                    bullets->add(head);
            }
        }
        m_marker.clear();
    }

    // The first block of a list item: its marker sits on it.
    void itemHead(const MarkdownNode &child, int indent)
    {
        QTextBlockFormat format = indented(indent);
        // Takes the number and empties the member in one step, so a nested block cannot write it a
        // second time.
        const QString marker = std::exchange(m_marker, QString());
        if (!marker.isEmpty()) {
            // The number hangs in the marker column left of the item's text.
            const qreal width = QFontMetricsF(StyleKit::styleFontBody()).horizontalAdvance(marker);
            // The column is normally one indent wide and grows for long numbers, keeping 2 between
            // number and text. With an indent width of 20, a marker 15 wide gets a column of 20:
            // text and wrapped lines start at 20, and the negative text indent puts the number at
            // 5. A marker 25 wide gets a column of 27.
            const qreal column = std::max(m_cursor.document()->indentWidth(), width + 2);
            format.setIndent(0);
            format.setLeftMargin(format.leftMargin() + (indent - 1) * m_cursor.document()->indentWidth() + column);
            format.setTextIndent(-width);
        }
        if (marker.isEmpty())
            format.setIndent(0); // the bullet list's own indent places the block
        // Paragraphs and task items write their text on the marker's line. For other kinds that
        // line holds the marker alone, so it is also marked as holding no link.
        const bool textual = child.kind == MarkdownNodeKind::paragraph || child.kind == MarkdownNodeKind::taskListItem;
        if (child.kind == MarkdownNodeKind::taskListItem)
            format.setMarker(child.checked ? QTextBlockFormat::MarkerType::Checked
                                           : QTextBlockFormat::MarkerType::Unchecked);
        format.setProperty(holdsLinkProperty, textual && containsLink(child));
        QTextCharFormat markerLook = bodyFormat(); // a bullet is drawn in the block's format
        markerLook.setForeground(StyleKit::styleTextSecondary());
        newBlock(format, markerLook);
        if (!marker.isEmpty()) {
            QTextCharFormat markerFormat = bodyFormat();
            markerFormat.setForeground(StyleKit::styleTextSecondary());
            m_cursor.insertText(marker, markerFormat);
        }
        if (textual) {
            inlines(child.content, bodyFormat(), Intent::none);
            return;
        }
        // Any other first block (a nested list, code) follows the marker line.
        m_nextGap = 0;
        block(child, indent);
    }

    void rule(int indent)
    {
        // A ruler in the block a table leaves behind is drawn beside the table.
        if (m_afterTable) {
            // Clearing the flag makes newBlock insert a fresh block and leave the empty one where
            // it is. That empty line already separates rule and table, hence no further gap.
            m_afterTable = false;
            m_nextGap = 0;
        }
        QTextBlockFormat format = indented(indent);
        format.setProperty(QTextFormat::BlockTrailingHorizontalRulerWidth,
                           QTextLength(QTextLength::PercentageLength, 100));
        format.setBackground(StyleKit::withAlpha(StyleKit::styleBorder(), 0.5));
        newBlock(format, bodyFormat());
    }

    void table(const MarkdownNode &node)
    {
        // The header decides the number of columns. Without one nothing is written and the pending
        // gap stays for the next block.
        const int columns = int(node.header.size());
        if (columns == 0)
            return;
        // Gives the pending gap to a block ahead of the table. List depth plays no part for
        // tables; just the quote depth moves them in.
        newBlock(indented(0), bodyFormat());
        QTextTableFormat format;
        format.setBorder(1);
        format.setBorderBrush(StyleKit::withAlpha(StyleKit::styleBorder(), 0.6));
        format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
        format.setBorderCollapse(true);
        format.setCellPadding(4);
        format.setCellSpacing(0);
        format.setHeaderRowCount(1);
        format.setLeftMargin(m_quoteDepth * quoteInset);
        QTextTable *table = m_cursor.insertTable(int(node.rows.size()) + 1, columns, format);
        auto fill = [&](int row, const TableRow &cells, bool header) {
            // Rows may differ in length from the header. Under a header of 3 cells, a row of 2
            // leaves its last cell empty, and the fourth cell of a longer row is dropped.
            for (int column = 0; column < columns && column < int(cells.size()); ++column) {
                QTextCursor cell = table->cellAt(row, column).firstCursorPosition();
                QTextCharFormat base = bodyFormat();
                if (header)
                    base.setFontWeight(QFont::Bold);
                QTextBlockFormat blockFormat;
                switch (cells[size_t(column)].alignment) {
                case TableAlignment::center: blockFormat.setAlignment(Qt::AlignHCenter); break;
                case TableAlignment::right: blockFormat.setAlignment(Qt::AlignRight); break;
                default: break;
                }
                blockFormat.setProperty(holdsLinkProperty, containsLinkIn(cells[size_t(column)].content));
                cell.setBlockFormat(blockFormat);
                // The inline methods write through m_cursor, so it is pointed at the cell for the
                // time being and then put back.
                QTextCursor saved = m_cursor;
                m_cursor = cell;
                inlines(cells[size_t(column)].content, base, Intent::none);
                m_cursor = saved;
            }
        };
        fill(0, node.header, true);
        // Row 0 of the table is the header, so row r of the body goes to row r + 1.
        for (size_t r = 0; r < node.rows.size(); ++r)
            fill(int(r) + 1, node.rows[r], false);
        // Leaves the table for the empty block behind it, as codeBlock does with its frame.
        m_cursor.movePosition(QTextCursor::End);
        m_afterTable = true;
    }

    static bool containsLinkIn(const MarkdownNodes &nodes)
    {
        for (const MarkdownNode &node : nodes) {
            if (containsLink(node))
                return true;
        }
        return false;
    }

    // The outermost emphasis or strong decides the run's look: "***word***"
    // (emphasis around strong) shows in italics only.
    void inlines(const MarkdownNodes &nodes, const QTextCharFormat &format, Intent intent)
    {
        for (const MarkdownNode &node : nodes)
            inlineNode(node, format, intent);
    }

    // Each intent sets both weight and slant. An emphasised word in a bold heading or header cell
    // therefore turns to normal weight in italics; without an intent the base look stays.
    static QTextCharFormat withIntent(QTextCharFormat format, Intent intent)
    {
        if (intent == Intent::emphasized) {
            format.setFontItalic(true);
            format.setFontWeight(QFont::Normal);
        } else if (intent == Intent::strong) {
            format.setFontWeight(QFont::Bold);
            format.setFontItalic(false);
        }
        return format;
    }

    void inlineNode(const MarkdownNode &node, const QTextCharFormat &format, Intent intent)
    {
        switch (node.kind) {
        case MarkdownNodeKind::text:
            m_cursor.insertText(MathSpans::withoutMarks(node.text), withIntent(format, intent));
            break;
        case MarkdownNodeKind::emphasis:
            // An intent already set from outside wins, so nested marks of either kind pass it on
            // unchanged.
            inlines(node.content, format, intent == Intent::none ? Intent::emphasized : intent);
            break;
        case MarkdownNodeKind::strong:
            inlines(node.content, format, intent == Intent::none ? Intent::strong : intent);
            break;
        case MarkdownNodeKind::strikethrough: {
            // Strikethrough goes into the format and not into the intent, so it combines with
            // emphasis or strong from outside or inside.
            QTextCharFormat struck = format;
            struck.setFontStrikeOut(true);
            inlines(node.content, struck, intent);
            break;
        }
        case MarkdownNodeKind::code: {
            QTextCharFormat code = withIntent(format, intent);
            code.setFont(answerCodeFont());
            code.setBackground(StyleKit::withAlpha(StyleKit::styleSurfaceHighest(), 0.6));
            // Code is inserted as the node holds it, without the withoutMarks step that ordinary
            // text goes through.
            m_cursor.insertText(node.text, code);
            break;
        }
        case MarkdownNodeKind::link: {
            const QUrl url(node.destination, QUrl::StrictMode);
            // A link that is not live keeps its text in the surrounding look, so nothing of the
            // answer is lost.
            if (!isLiveLink(node)) {
                inlines(node.content, format, intent);
                break;
            }
            QTextCharFormat link = format;
            link.setAnchor(true);
            // The anchor holds the address in percent-encoded form, where "ü" becomes "%C3%BC";
            // the tooltip shows the destination as the answer wrote it.
            link.setAnchorHref(url.toString(QUrl::FullyEncoded));
            link.setForeground(StyleKit::styleAccent());
            link.setFontUnderline(true);
            link.setToolTip(plainToolTip(node.destination));
            inlines(node.content, link, intent);
            break;
        }
        case MarkdownNodeKind::lineBreak:
            // A line separator breaks the line within the same block. A newline character would
            // make the cursor start a new block and split the paragraph.
            m_cursor.insertText(QString(QChar::LineSeparator), withIntent(format, intent));
            break;
        case MarkdownNodeKind::softBreak:
            // A line break in the source that is not meant as one joins the two lines with a
            // space.
            m_cursor.insertText(QStringLiteral(" "), withIntent(format, intent));
            break;
        case MarkdownNodeKind::html:
            break; // inline HTML shows nothing
        default: {
            const QString text = node.plainText(); // an image: its alternative text
            if (!text.isEmpty())
                m_cursor.insertText(text, format);
            break;
        }
        }
    }

    QTextCursor m_cursor;
    // True until something has been written; it suppresses the gap at the top and makes newBlock
    // use the document's existing block.
    bool m_first = true;
    bool m_afterTable = false; // the cursor sits in the empty block a table leaves after it
    // The space above the next block, used up by the next newBlock or code frame.
    qreal m_nextGap = 0;
    // How many quotes enclose the block being written; raised and lowered in pairs by quote, so it
    // is back at 0 after the outermost one.
    int m_quoteDepth = 0;
    QString m_marker; // an ordered item's number, for the item's first block
};

} // namespace

// An address without a scheme, such as "notes/a.md", is relative and refused. One with a scheme
// must either be openable outside the app or name a path in the vault.
bool isAllowedLink(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    return PreviewNavigationPolicy::isExternallyOpenable(url) || VaultLinkOpening::relativePathOf(url).has_value();
}

// Gives a document the same margin, font and wrapping that build sets up, for text that is not run
// through the Builder. Existing content is left alone.
void setUpPlainText(QTextDocument &document)
{
    document.setDocumentMargin(0);
    document.setUndoRedoEnabled(false);
    document.setDefaultFont(StyleKit::styleFontBody());
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
}

// Replaces whatever the document held. The settings come before the Builder runs because it reads
// the indent width while it works out list columns and frame margins.
void build(QTextDocument &document, const MarkdownAST &ast)
{
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(StyleKit::styleFontBody());
    document.setUndoRedoEnabled(false);
    QTextOption option = document.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document.setDefaultTextOption(option);
    document.setIndentWidth(20);
    Builder builder(document);
    // One edit for the whole answer: outside an edit block every piece put in
    // lays its paragraph out again to place the cursor, which makes a long
    // paragraph cost the square of its length.
    QTextCursor batch(&document);
    batch.beginEditBlock();
    builder.blocks(ast.nodes, 0);
    batch.endEditBlock();
    // Runs on the finished blocks, where neighbouring pieces of differently formatted text have
    // become one run; this covers table cells and code frames too.
    breakLongRuns(document);
}

// Gives long stretches without a space places to break, by inserting runBreak after about every
// breakRunLength characters. Were that length 4, "abcdefghij" would get breaks after "d" and "h".
// Work starts at the block containing fromPosition, so a caller that appends text can leave
// earlier blocks out.
void breakLongRuns(QTextDocument &document, int fromPosition)
{
    QTextCursor cursor(&document);
    bool editing = false;
    for (QTextBlock block = document.findBlock(fromPosition); block.isValid(); block = block.next()) {
        const QString text = block.text();
        // A block this short cannot need a break, which spares most of the work for ordinary
        // paragraphs.
        if (text.size() <= breakRunLength)
            continue;
        QList<int> breaks;
        int run = 0;
        // Stops one short of the end: each step looks at the following character, and a break
        // behind the last one would serve nothing.
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c.isSpace() || c == runBreak) {
                run = 0;
                continue;
            }
            const QChar next = text.at(i + 1);
            // Never between the halves of a character or before a mark that belongs to it.
            if (++run >= breakRunLength && !next.isLowSurrogate() && !next.isMark() && !next.isSpace()) {
                breaks.append(block.position() + int(i) + 1);
                run = 0;
            }
        }
        if (breaks.isEmpty())
            continue;
        // The edit block is opened at the first insertion and spans all later ones. A document
        // without long runs is not touched at all.
        if (!editing)
            cursor.beginEditBlock();
        editing = true;
        // Goes from the last break to the first, because each insertion shifts what follows it:
        // putting one in at 4 would move a break planned for 8 to 9. Text inserted this way takes
        // the format before it, so a break inside a link or code stays part of it.
        for (auto at = breaks.crbegin(); at != breaks.crend(); ++at) {
            cursor.setPosition(*at);
            cursor.insertText(QString(runBreak));
        }
    }
    if (editing)
        cursor.endEditBlock();
}

// For text taken out of a document, such as a copy. It removes every such character, including one
// the answer itself contained. The argument is a copy, so the caller's string stays as it is.
QString withoutRunBreaks(QString text)
{
    text.remove(runBreak);
    return text;
}

// A lighter build for short text in one given look: paragraphs with their inline formatting, and
// nothing else from the tree. It leaves the wrap mode alone and adds no run breaks.
void buildInline(QTextDocument &document, const MarkdownAST &ast, const QTextCharFormat &base)
{
    document.clear();
    document.setDocumentMargin(0);
    document.setDefaultFont(base.font());
    document.setUndoRedoEnabled(false);
    Builder builder(document);
    builder.inlineParagraphs(ast.nodes, base);
}

// Answers each request with an empty result, so nothing an answer refers to is loaded;
// QTextDocument's own version would try to read local files.
QVariant ReplyDocument::loadResource(int, const QUrl &)
{
    return {};
}

} // namespace ChatMarkdownBuilder
