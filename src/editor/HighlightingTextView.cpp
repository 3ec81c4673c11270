#include "editor/HighlightingTextView.h"

#include "editor/BlockFormatLayers.h"
#include "editor/BlockRepaintLayout.h"
#include "editor/CaretBlink.h"
#include "editor/CharacterCluster.h"
#include "editor/DocumentTextMirror.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorText.h"
#include "editor/HexColorSwatches.h"
#include "editor/LineNumberRuler.h"
#include "editor/SpellCheckLayer.h"
#include "platform/OutsideText.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QToolTip>
#include <QMenu>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>

#include <algorithm>
#include <cmath>
#include <utility>

QColor editorHighlightColor()
{
    static const QColor color = QColor::fromRgbF(1, 1, 0, 0.35f);
    return color;
}

namespace {

// A selection without a text colour of its own is drawn as a tint under the
// text, which keeps its syntax colours; any colour here would repaint every
// selected character in it.
void keepTextColorsInSelection(QPalette &colors)
{
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colors.setBrush(group, QPalette::HighlightedText, QBrush());
}

// Qt's text layout draws a caret by inverting what lies under it wherever the
// painter can (any raster surface, which every window and grab is): such a
// caret shows none of the theme's colour, and a second one drawn over it
// takes it away again. The editor's caret is a bar filled in its colour, as
// high as its line.
void fillCaret(QPainter &painter, const QTextLayout &layout, const QPointF &position, int cursor, int width, const QColor &color)
{
    const QTextLine line = layout.lineForTextPosition(cursor);
    if (!line.isValid())
        return;
    painter.fillRect(QRectF(position.x() + line.cursorToX(cursor), position.y() + line.y(), width, line.height()), color);
}

} // namespace

// The text view's own document, laid out so that colouring or typing in a
// block repaints that block rather than the whole visible text.
QTextDocument *HighlightingTextView::adoptBlockRepaintDocument()
{
    auto *text = new QTextDocument(this);
    text->setDefaultFont(document()->defaultFont());
    auto *layout = new BlockRepaintLayout(text);
    // A line of hundreds of thousands of characters waits for the view's
    // first paint: by then the view has its width and its scroll bar.
    layout->setHoldHugeBlocks(true);
    text->setDocumentLayout(layout);
    setDocument(text);
    return text;
}

HighlightingTextView::HighlightingTextView(QWidget *parent)
    : PlainTextEdit(parent)
    , m_textMirror(new DocumentTextMirror(adoptBlockRepaintDocument()))
    , m_layers(new BlockFormatLayers(document()))
    , m_spellCheck(new SpellCheckLayer(this, m_layers))
    , m_ruler(new LineNumberRuler(this, Qt::LeftToRight))
    , m_caretBlink(new CaretBlink(this))
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document()->setDocumentMargin(16);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QPalette colors = palette();
    colors.setColor(QPalette::Highlight, editorHighlightColor());
    colors.setColor(QPalette::Inactive, QPalette::Highlight, editorHighlightColor());
    keepTextColorsInSelection(colors);
    setPalette(colors);

    connect(m_ruler, &LineNumberRuler::ruleThicknessChanged, this, &HighlightingTextView::updateRulerGeometry);
    connect(this, &QPlainTextEdit::blockCountChanged, m_ruler, &LineNumberRuler::updateLineCount);
    connect(this, &QPlainTextEdit::updateRequest, m_ruler, &LineNumberRuler::textViewUpdated);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &HighlightingTextView::extendScrollRange);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &HighlightingTextView::keepCaretBeforeCarriageReturn);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (hasFocus())
            m_caretBlink->show();
    });
    connect(m_caretBlink, &CaretBlink::onChanged, this, &HighlightingTextView::updateCaretAreaSoon);
    m_ruler->updateLineCount();
    updateRulerGeometry();
    // The text control's caret blinks by repainting where the control places
    // it, which lays out a huge line whose layout waits; the view draws
    // and blinks its caret itself.
    for (QObject *child : children()) {
        if (qstrcmp(child->metaObject()->className(), "QPlainTextEditControl") == 0) {
            m_textControl = child;
            child->installEventFilter(this);
        }
    }
}

HighlightingTextView::~HighlightingTextView() = default;

BlockRepaintLayout *HighlightingTextView::blockLayout() const
{
    return qobject_cast<BlockRepaintLayout *>(document()->documentLayout());
}

int HighlightingTextView::shownTopLine() const
{
    const QTextBlock top = firstVisibleBlock();
    return top.isValid() ? std::max(0, verticalScrollBar()->value() - top.firstLineNumber()) : 0;
}

void HighlightingTextView::layOutWaitingLine()
{
    if (BlockRepaintLayout *layout = blockLayout())
        layout->layOutWaitingBlock();
}

bool HighlightingTextView::typeIntoHugeLine(const QString &text)
{
    const QTextCursor caret = textCursor();
    return editHugeLine(caret.hasSelection() ? HugeLineEdit::Replacing : HugeLineEdit::Typing, caret.anchor(), caret.position(), text);
}

bool HighlightingTextView::pasteIntoHugeLine(const QString &text)
{
    const QTextCursor caret = textCursor();
    return editHugeLine(HugeLineEdit::Pasting, caret.anchor(), caret.position(), text);
}

void HighlightingTextView::pasteIntoLine(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    keepStepFromTyping();
}

void HighlightingTextView::keepStepFromTyping()
{
    m_keptStepRevision = document()->revision();
    m_keptStepUndoSteps = document()->availableUndoSteps();
}

bool HighlightingTextView::followsStepKeptFromTyping() const
{
    return document()->revision() == m_keptStepRevision && document()->availableUndoSteps() == m_keptStepUndoSteps;
}

namespace {

// Text that goes into a line as it is: none of the characters that a text
// cursor turns into a new block.
bool staysOnOneLine(const QString &text)
{
    return std::none_of(text.cbegin(), text.cend(), [](QChar c) {
        return c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QChar::ParagraphSeparator || c.unicode() == 0xFDD0
               || c.unicode() == 0xFDD1;
    });
}

} // namespace

std::optional<std::pair<int, int>> HighlightingTextView::removalInHugeLine(const QKeyEvent *event) const
{
    const bool backspace = event->key() == Qt::Key_Backspace && (event->modifiers() & ~Qt::ShiftModifier) == Qt::NoModifier;
    const bool forward = event->matches(QKeySequence::Delete);
    const QTextCursor caret = textCursor();
    if ((!backspace && !forward) || isReadOnly() || !BlockRepaintLayout::isHugeBlock(caret.block()))
        return std::nullopt;
    const QTextBlock block = caret.block();
    const int lineStart = block.position();
    const int lineEnd = lineStart + block.length() - 1;
    if (caret.hasSelection()) {
        // Both ends in the line: a selection reaching into another line
        // removes a line end.
        if (std::min(caret.anchor(), caret.position()) < lineStart || std::max(caret.anchor(), caret.position()) > lineEnd)
            return std::nullopt;
        return std::pair{caret.anchor(), caret.position()};
    }
    const QTextDocument *doc = document();
    const int position = caret.position();
    if (backspace) {
        if (position == lineStart)
            return std::nullopt;
        // Both halves of a surrogate pair, as the text cursor removes them.
        const bool pair = position - 2 >= lineStart && doc->characterAt(position - 1).isLowSurrogate()
                          && doc->characterAt(position - 2).isHighSurrogate();
        return std::pair{position - (pair ? 2 : 1), position};
    }
    // The whole character after the caret; a carriage return's mark goes
    // with the line end after it.
    if (position == lineEnd || (doc->characterAt(position) == EditorText::carriageReturnMark && position + 1 == lineEnd))
        return std::nullopt;
    const auto end = CharacterCluster::endAfter(
        [doc, lineStart](int start, int end) { return DocumentTextMirror::range(doc, lineStart + start, lineStart + end); },
        lineEnd - lineStart, position - lineStart);
    if (!end)
        return std::nullopt;
    // Removed from the caret onward: undone, the text goes back after the caret.
    return std::pair{lineStart + *end, position};
}

bool HighlightingTextView::editsHugeLine(const QKeyEvent *event) const
{
    if (removalInHugeLine(event))
        return true;
    if (isReadOnly() || isStreamLocked)
        return false;
    const bool inHugeLine = BlockRepaintLayout::isHugeBlock(textCursor().block());
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste))
        return inHugeLine;
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        const BlockRepaintLayout *layout = blockLayout();
        return inHugeLine || (layout && layout->waitingBlock().isValid());
    }
    return false;
}

bool HighlightingTextView::editHugeLine(HugeLineEdit kind, int anchor, int position, const QString &text)
{
    const QTextCursor caret = textCursor();
    const QTextBlock block = caret.block();
    const int start = std::min(anchor, position);
    const int end = std::max(anchor, position);
    if (isReadOnly() || !BlockRepaintLayout::isHugeBlock(block) || start < block.position()
        || end >= block.position() + block.length() || !staysOnOneLine(text))
        return false;
    // Edited as the plain text view edits on a key, but inside an edit block:
    // a cursor placed by an edit otherwise asks at once where it stands on its
    // line, which lays the line out. The edit block opens where the edit
    // starts, as the edit does: undo otherwise counts a move of the caret as
    // a step of its own. Placed outside an edit block, the cursor asks where
    // it stands on its line, which the line's table answers, but that still
    // has the line's scripts worked out (tens of milliseconds for megabytes):
    // where the edit starts at the caret, the caret is taken as it stands,
    // and where it starts a character before (a Backspace after an edit),
    // the cursor placed there while that edit was open.
    QTextDocument *doc = document();
    BlockRepaintLayout *layout = blockLayout();
    const bool afterEdit = !caret.hasSelection() && doc->revision() == m_editedRevision && caret.position() == m_editedEnd;
    QTextCursor cursor = caret;
    if (cursor.position() != start) {
        if (afterEdit && !m_beforeEditedEnd.isNull() && m_beforeEditedEnd.position() == start) {
            cursor = m_beforeEditedEnd;
        } else if (!caret.hasSelection() && text.isEmpty() && caret.position() == end) {
            // A Backspace with no edit before it to take a cursor from
            // removes from where the caret stands, as the text control
            // removes it: a cursor placed before the caret would have the
            // line's scripts worked out (a first Backspace took 80 ms and
            // more in a line of megabytes).
        } else {
            const BlockRepaintLayout::TableScope scope(layout);
            cursor.setPosition(start);
        }
    }
    // An edit of the same kind that goes on where the last one ended, with
    // nothing edited between, joins its undo step, as consecutive typing (or
    // erasing, either way) does. Text that replaces a selection starts a step
    // of its own, which typing then goes on in; a paste is a step of its own.
    if (kind != HugeLineEdit::Replacing && kind != HugeLineEdit::Pasting && kind == m_hugeLineEdit && afterEdit
        && doc->availableUndoSteps() == m_editedUndoSteps)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
    if (end > start) {
        // Removed in the direction the text cursor removes it: the other
        // cursors at its start stay there when it comes back (Delete), or go
        // after it (Backspace, a selection made forwards).
        cursor.setPosition(anchor);
        cursor.setPosition(position, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    if (!text.isEmpty())
        cursor.insertText(text);
    // Placed while the edit is open, the cursor does not ask its line.
    m_beforeEditedEnd = QTextCursor();
    if (cursor.position() > block.position()) {
        m_beforeEditedEnd = QTextCursor(doc);
        m_beforeEditedEnd.setPosition(cursor.position() - 1);
    }
    cursor.endEditBlock();
    if (kind == HugeLineEdit::Replacing)
        kind = text.isEmpty() ? HugeLineEdit::None : HugeLineEdit::Typing;
    m_hugeLineEdit = kind;
    m_editedEnd = cursor.position();
    m_editedRevision = doc->revision();
    m_editedUndoSteps = doc->availableUndoSteps();
    keepCaretInView();
    return true;
}

void HighlightingTextView::keepCaretInView()
{
    const BlockRepaintLayout *layout = blockLayout();
    if (layout && layout->waitingBlock().isValid() && layout->waitingBlock() == textCursor().block())
        keepCaretInViewOfWaitingLine();
    else
        ensureCursorVisible();
}

bool HighlightingTextView::cutFromHugeLine()
{
    const QTextCursor caret = textCursor();
    if (!caret.hasSelection() || isReadOnly() || !BlockRepaintLayout::isHugeBlock(caret.block()))
        return false;
    const int lineStart = caret.block().position();
    const int lineEnd = lineStart + caret.block().length() - 1;
    if (caret.selectionStart() < lineStart || caret.selectionEnd() > lineEnd)
        return false;
    copy();
    return editHugeLine(HugeLineEdit::Replacing, caret.anchor(), caret.position(), QString());
}

bool HighlightingTextView::undoInHugeLine(bool redo)
{
    BlockRepaintLayout *layout = blockLayout();
    if (!layout || isReadOnly() || (!BlockRepaintLayout::isHugeBlock(textCursor().block()) && !layout->waitingBlock().isValid()))
        return false;
    // The caret goes where the document puts it after the step: the end of
    // the text the step put back or in, where the document reports its change
    // ending. A cursor placed outside an edit asks where it stands on its
    // line, which works out the scripts of the whole line (tens of
    // milliseconds for megabytes) even while the line's table answers for its
    // layout; placed while the document reports the change, it does not.
    QTextDocument *doc = document();
    QTextCursor placed;
    QTextCursor before;
    const QMetaObject::Connection reported = connect(doc, &QTextDocument::contentsChange, this, [doc, &placed, &before](int from, int, int added) {
        const int end = std::clamp(from + added, 0, doc->characterCount() - 1);
        placed = QTextCursor(doc);
        placed.setPosition(end);
        before = QTextCursor();
        if (end > 0) {
            before = QTextCursor(doc);
            before.setPosition(end - 1);
        }
    });
    {
        const BlockRepaintLayout::TableScope scope(layout);
        if (redo)
            doc->redo();
        else
            doc->undo();
    }
    disconnect(reported);
    // The view's caret has followed the step's edits, and mostly stands where
    // the step ends already; only when it does not is it placed, which asks
    // its line once.
    const QTextCursor caret = textCursor();
    if (!placed.isNull() && (caret.hasSelection() || caret.position() != placed.position())) {
        const BlockRepaintLayout::TableScope scope(layout);
        setTextCursor(placed);
    }
    // What is edited next starts a step of its own, and a Backspace there
    // starts at the cursor placed a character before.
    m_hugeLineEdit = HugeLineEdit::None;
    m_editedEnd = textCursor().position();
    m_editedRevision = doc->revision();
    m_editedUndoSteps = doc->availableUndoSteps();
    m_beforeEditedEnd = before;
    keepCaretInView();
    return true;
}

void HighlightingTextView::cut()
{
    if (!cutFromHugeLine())
        PlainTextEdit::cut();
}

void HighlightingTextView::undo()
{
    if (!undoInHugeLine(false))
        PlainTextEdit::undo();
}

void HighlightingTextView::redo()
{
    if (!undoInHugeLine(true))
        PlainTextEdit::redo();
}

void HighlightingTextView::forgetCaretColumnBeforeHugeLineEdit()
{
    // The text control moves its caret up and down at the column where it
    // last placed it; text typed into a huge line went in past it (asking
    // for the column lays the line out), so it is placed anew.
    const QTextCursor caret = textCursor();
    if (m_hugeLineEdit == HugeLineEdit::None || caret.hasSelection() || caret.position() != m_editedEnd
        || document()->revision() != m_editedRevision)
        return;
    QTextCursor placed(document());
    placed.setPosition(caret.position());
    setTextCursor(placed);
}

std::optional<QRectF> HighlightingTextView::caretLineInWaitingLine() const
{
    BlockRepaintLayout *layout = blockLayout();
    const QTextBlock block = layout ? layout->waitingBlock() : QTextBlock();
    const int caret = textCursor().position() - block.position();
    const QTextBlock top = firstVisibleBlock();
    if (!block.isVisible() || caret < 0 || caret >= block.length() || !top.isValid() || block.blockNumber() < top.blockNumber())
        return std::nullopt;
    const WrappedLineTable &lines = layout->waitingLines();
    const int caretLine = lines.lineAt(caret);
    const int topLine = shownTopLine();
    const BlockRepaintLayout::TableScope scope(layout, top.blockNumber(), topLine);
    qreal blockTop = 0;
    if (block == top)
        blockTop = contentOffset().y() - lines.lineTop(std::min(topLine, lines.lineCount() - 1));
    else
        blockTop = blockBoundingGeometry(block).translated(contentOffset()).top();
    return QRectF(0, blockTop + lines.lineTop(caretLine), viewport()->width(), lines.lineHeight(caretLine));
}

void HighlightingTextView::keepCaretInViewOfWaitingLine()
{
    BlockRepaintLayout *layout = blockLayout();
    const QTextBlock block = layout->waitingBlock();
    const auto caretLine = caretLineInWaitingLine();
    const WrappedLineTable &lines = layout->waitingLines();
    const int caret = textCursor().position() - block.position();
    const qreal height = viewport()->height();
    int first = -1;
    if (!caretLine) {
        // Above the top block: brought to the top.
        if (block.isVisible() && caret >= 0 && caret < block.length())
            first = lines.lineAt(caret);
    } else if (caretLine->bottom() > height) {
        // The caret's line at the bottom, with as many above it as fit.
        first = lines.lineAt(caret);
        qreal shown = lines.lineHeight(first);
        while (first > 0 && shown + lines.lineHeight(first - 1) <= height) {
            --first;
            shown += lines.lineHeight(first);
        }
    } else if (caretLine->top() < 0) {
        first = lines.lineAt(caret);
    }
    if (first < 0)
        return;
    const BlockRepaintLayout::TableScope scope(layout, firstVisibleBlock().blockNumber(), shownTopLine());
    verticalScrollBar()->setValue(block.firstLineNumber() + first);
    viewport()->update();
}

QVariant HighlightingTextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // Where the caret stands for an input method's window, from the table of
    // a line waiting to be laid out.
    if (query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle) {
        BlockRepaintLayout *layout = blockLayout();
        if (layout && layout->waitingBlock().isValid() && !textCursor().hasSelection()) {
            if (const auto line = caretLineInWaitingLine()) {
                const QTextBlock block = layout->waitingBlock();
                const WrappedLineTable &lines = layout->waitingLines();
                const int caret = textCursor().position() - block.position();
                QTextLayout text;
                lines.layoutLine(text, lines.lineAt(caret), layout->lineSetup(block));
                const qreal x = text.lineAt(0).cursorToX(caret - lines.lineStart(lines.lineAt(caret))) + contentOffset().x();
                return QRectF(x, line->top(), cursorWidth(), line->height()).translated(viewport()->pos()).toRect();
            }
        }
    }
    return PlainTextEdit::inputMethodQuery(query);
}

void HighlightingTextView::paintWaitingLine(const QRect &exposed)
{
    BlockRepaintLayout *layout = blockLayout();
    const QTextBlock block = layout->waitingBlock();
    const QTextBlock top = firstVisibleBlock();
    if (!block.isVisible() || !top.isValid() || block.blockNumber() < top.blockNumber())
        return;
    const WrappedLineTable &lines = layout->waitingLines();
    const QPointF offset = contentOffset();
    int line = 0;
    qreal y = 0;
    if (block == top) {
        line = std::clamp(shownTopLine(), 0, lines.lineCount() - 1);
        y = offset.y();
    } else {
        y = blockBoundingGeometry(block).translated(offset).top();
    }
    const qreal firstTop = lines.lineTop(line);
    const WrappedLineTable::Setup setup = layout->lineSetup(block);
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    const int caret = textCursor().position() - block.position();
    const bool drawCaret = m_caretBlink->isOn() && mayShowCaret() && caret >= 0 && caret < block.length();
    QPainter painter(viewport());
    painter.setClipRect(exposed);
    // From the line above the first shown: a glyph may reach below its line.
    for (line = std::max(0, line - 1); line < lines.lineCount(); ++line) {
        const qreal lineY = y + lines.lineTop(line) - firstTop;
        if (lineY > exposed.bottom())
            break;
        if (lineY + 2 * lines.lineHeight(line) < exposed.top())
            continue;
        const int start = lines.lineStart(line);
        const int end = lines.lineEnd(line);
        QList<QTextLayout::FormatRange> selections;
        for (const QAbstractTextDocumentLayout::Selection &selection : context.selections) {
            const int from = std::max(selection.cursor.selectionStart() - block.position(), start);
            const int to = std::min(selection.cursor.selectionEnd() - block.position(), end);
            if (to > from)
                selections << QTextLayout::FormatRange{from - start, to - from, selection.format};
        }
        QTextLayout text;
        lines.layoutLine(text, line, setup);
        const QPointF position(offset.x(), lineY);
        painter.setPen(context.palette.text().color());
        text.draw(&painter, position, selections, exposed);
        if (drawCaret && caret >= start && (caret < end || line == lines.lineCount() - 1))
            fillCaret(painter, text, position, caret - start, cursorWidth(), caretPaintColor());
    }
}

QString HighlightingTextView::documentText() const
{
    return m_textMirror->text();
}

void HighlightingTextView::setDocumentText(const QString &text)
{
    setPlainText(EditorText::toEditor(text));
}

void HighlightingTextView::setScrollPastEndSpace(qreal space)
{
    if (m_scrollPastEndSpace == space)
        return;
    m_scrollPastEndSpace = space;
    QScrollBar *bar = verticalScrollBar();
    extendScrollRange(bar->minimum(), m_naturalScrollMaximum);
}

void HighlightingTextView::extendScrollRange(int minimum, int maximum)
{
    if (m_adjustingScrollRange)
        return;
    m_naturalScrollMaximum = maximum;
    // The plain text layout scrolls by lines: the extra room is counted in
    // lines, and kept below one page so the top line always exists.
    int extraLines = 0;
    if (m_scrollPastEndSpace > 0) {
        const qreal lineHeight = std::max<qreal>(1, fontMetrics().lineSpacing());
        extraLines = std::min(int(std::ceil(m_scrollPastEndSpace / lineHeight)), std::max(0, verticalScrollBar()->pageStep() - 1));
    }
    m_adjustingScrollRange = true;
    verticalScrollBar()->setRange(minimum, maximum + extraLines);
    m_adjustingScrollRange = false;
}

void HighlightingTextView::setTextDirection(Qt::LayoutDirection direction)
{
    m_textDirection = direction;
    QTextOption option = document()->defaultTextOption();
    option.setTextDirection(direction);
    option.setAlignment(direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft);
    document()->setDefaultTextOption(option);
    document()->markContentsDirty(0, document()->characterCount());
    m_ruler->setTextDirection(direction);
}

void HighlightingTextView::setEditorColors(const QColor &background, const QColor &text, const QColor &caret)
{
    m_caretColor = caret;
    QPalette colors = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Base, background);
        colors.setColor(group, QPalette::Window, background);
        colors.setColor(group, QPalette::Text, text);
        colors.setColor(group, QPalette::Highlight, editorHighlightColor());
    }
    keepTextColorsInSelection(colors);
    setPalette(colors);
    viewport()->update();
}

void HighlightingTextView::paintEvent(QPaintEvent *event)
{
    BlockRepaintLayout *layout = blockLayout();
    if (layout)
        layout->setHoldHugeBlocks(false);
    if (layout && layout->waitingBlock().isValid()) {
        const BlockRepaintLayout::TableScope scope(layout, firstVisibleBlock().blockNumber(), shownTopLine());
        QPlainTextEdit::paintEvent(event);
        paintWaitingLine(event->rect());
        paintCaret();
        return;
    }
    QPlainTextEdit::paintEvent(event);
    paintCaret();
}

QColor HighlightingTextView::caretPaintColor() const
{
    return m_caretColor.isValid() ? m_caretColor : palette().color(QPalette::Text);
}

bool HighlightingTextView::mayShowCaret() const
{
    return !isReadOnly() || (textInteractionFlags() & Qt::TextSelectableByKeyboard);
}

// The plain text view draws its caret where the paint context places it
// while its own blinking has it on, as the text layout draws one (see
// fillCaret): drawn there once more, it is gone. The view's caret then goes
// where the text cursor is while it blinks on. In overwrite mode the caret
// over a character is a block, drawn as a selection in the typing colour, and
// a composing input method has the caret drawn in its text; both are left as
// the plain text view draws them.
void HighlightingTextView::paintCaret()
{
    const int drawnByView = getPaintContext().cursorPosition;
    if (drawnByView < -1 || !mayShowCaret())
        return;
    const auto laidOut = [this](int position) -> std::optional<std::pair<QTextBlock, int>> {
        const QTextBlock block = document()->findBlock(position);
        if (!block.isValid() || !block.isVisible() || !block.layout() || block.layout()->lineCount() == 0)
            return std::nullopt;
        const int inBlock = position - block.position();
        if (overwriteMode() && inBlock < block.length() - 1)
            return std::nullopt;
        return std::pair{block, inBlock};
    };
    const auto drawn = drawnByView >= 0 ? laidOut(drawnByView) : std::nullopt;
    const auto caret = m_caretBlink->isOn() ? laidOut(textCursor().position()) : std::nullopt;
    if (!drawn && !caret)
        return;
    QPainter painter(viewport());
    if (drawn) {
        const QPointF offset = blockBoundingGeometry(drawn->first).translated(contentOffset()).topLeft();
        drawn->first.layout()->drawCursor(&painter, offset, drawn->second, cursorWidth());
    }
    if (caret) {
        const QPointF offset = blockBoundingGeometry(caret->first).translated(contentOffset()).topLeft();
        fillCaret(painter, *caret->first.layout(), offset, caret->second, cursorWidth(), caretPaintColor());
    }
}

void HighlightingTextView::updateCaretAreaSoon()
{
    // A caret move is told in the middle of an edit, when asking where the
    // caret stands would lay out a huge line the edit leaves waiting.
    if (std::exchange(m_caretAreaUpdatePosted, true))
        return;
    QMetaObject::invokeMethod(this, &HighlightingTextView::updateCaretArea, Qt::QueuedConnection);
}

void HighlightingTextView::updateCaretArea()
{
    m_caretAreaUpdatePosted = false;
    const BlockRepaintLayout *layout = blockLayout();
    const QTextBlock block = textCursor().block();
    if (layout && layout->waitingBlock().isValid() && layout->waitingBlock() == block) {
        if (const auto line = caretLineInWaitingLine())
            viewport()->update(line->toAlignedRect());
        return;
    }
    if (!block.isValid() || !block.layout() || block.layout()->lineCount() == 0) {
        // Not laid out yet: it is when it is next drawn.
        viewport()->update();
        return;
    }
    // As wide as the plain text view repaints its own caret, for the marks
    // of the writing direction it may draw beside it.
    viewport()->update(cursorRect().adjusted(-5, 0, 5, 0));
}

void HighlightingTextView::focusInEvent(QFocusEvent *event)
{
    PlainTextEdit::focusInEvent(event);
    m_caretBlink->show();
}

void HighlightingTextView::focusOutEvent(QFocusEvent *event)
{
    PlainTextEdit::focusOutEvent(event);
    m_caretBlink->hide();
}

void HighlightingTextView::setTypingColor(const QColor &color)
{
    QPalette colors = palette();
    if (colors.color(QPalette::Text) == color)
        return;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colors.setColor(group, QPalette::Text, color);
    setPalette(colors);
}

std::optional<int> HighlightingTextView::characterIndexAt(const QPoint &viewportPoint) const
{
    const QTextCursor cursor = cursorForPosition(viewportPoint);
    int index = cursor.position();
    // The nearest caret gap lies after the character when the point is on its right half.
    const QRect gap = cursorRect(cursor);
    const bool beforeGap = m_textDirection == Qt::RightToLeft ? viewportPoint.x() > gap.x() : viewportPoint.x() < gap.x();
    if (beforeGap && index > cursor.block().position())
        --index;
    if (index >= document()->characterCount() - 1 || viewportPoint.y() > cursorRect(cursor).bottom())
        return std::nullopt;
    if (document()->characterAt(index) == QChar::ParagraphSeparator)
        return std::nullopt;
    return index;
}

bool HighlightingTextView::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QPoint point = viewport()->mapFrom(this, help->pos());
        if (const auto index = characterIndexAt(point)) {
            const QTextBlock block = document()->findBlock(*index);
            if (HexColorSwatches::codeAt(block.text(), *index - block.position())) {
                QToolTip::showText(help->globalPos(), tr("Alt+Click or Ctrl+Alt+Click to pick the color"), this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // A typed character is no shortcut (the text control says so for any of
    // them); asking the control places the view's top line, which lays out a
    // huge line whose layout waits.
    if (event->type() == QEvent::ShortcutOverride
        && (batchesTypedKey(static_cast<QKeyEvent *>(event)) || editsHugeLine(static_cast<QKeyEvent *>(event)))) {
        event->accept();
        return true;
    }
    // A modifier alone is no shortcut of the text control's either; left
    // unaccepted, the window's shortcuts see it as before.
    if (event->type() == QEvent::ShortcutOverride && isModifierWhileLineWaits(static_cast<QKeyEvent *>(event))) {
        event->ignore();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void HighlightingTextView::setLineNumbersVisible(bool visible)
{
    if (m_ruler->isVisibleTo(this) == visible && !m_ruler->isHidden() == visible)
        return;
    m_ruler->setVisible(visible);
    updateRulerGeometry();
}

bool HighlightingTextView::lineNumbersVisible() const
{
    return !m_ruler->isHidden();
}

void HighlightingTextView::updateRulerGeometry()
{
    const int thickness = m_ruler->isHidden() ? 0 : int(std::ceil(m_ruler->ruleThickness()));
    setViewportMargins(thickness, 0, 0, 0);
    const QRect contents = contentsRect();
    m_ruler->setGeometry(contents.left(), contents.top(), thickness, contents.height());
}

void HighlightingTextView::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    updateRulerGeometry();
}

void HighlightingTextView::setTemporaryHighlight(const QString &kind, const QList<QPair<int, int>> &ranges, const QColor &background)
{
    QList<QTextEdit::ExtraSelection> selections;
    const int last = document()->characterCount() - 1;
    for (const auto &[start, length] : ranges) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(document());
        selection.cursor.setPosition(std::clamp(start, 0, last));
        selection.cursor.setPosition(std::clamp(start + length, 0, last), QTextCursor::KeepAnchor);
        selection.format.setBackground(background);
        selections << selection;
    }
    m_temporaryHighlights.insert(kind, selections);
    updateExtraSelections();
}

void HighlightingTextView::clearTemporaryHighlight(const QString &kind)
{
    if (m_temporaryHighlights.remove(kind))
        updateExtraSelections();
}

QList<QPair<int, int>> HighlightingTextView::temporaryHighlight(const QString &kind) const
{
    QList<QPair<int, int>> ranges;
    for (const QTextEdit::ExtraSelection &selection : m_temporaryHighlights.value(kind))
        ranges << qMakePair(selection.cursor.selectionStart(), selection.cursor.selectionEnd() - selection.cursor.selectionStart());
    return ranges;
}

void HighlightingTextView::updateExtraSelections()
{
    QList<QTextEdit::ExtraSelection> all;
    for (const auto &selections : std::as_const(m_temporaryHighlights))
        all += selections;
    setExtraSelections(all);
}

QList<HighlightingTextView::VisibleLine> HighlightingTextView::visibleLineTops() const
{
    QList<VisibleLine> lines;
    QTextBlock block = firstVisibleBlock();
    BlockRepaintLayout *layout = blockLayout();
    const QTextBlock waiting = layout ? layout->waitingBlock() : QTextBlock();
    const int topLine = shownTopLine();
    const BlockRepaintLayout::TableScope scope(layout, block.blockNumber(), topLine);
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->height();
    // Each block's top is the one before's plus its height, as the view
    // itself adds them up: asking the view for each block's place would add
    // up every block from the top of the screen again (a screen of short
    // lines, squared, at every key).
    QAbstractTextDocumentLayout *documentLayout = document()->documentLayout();
    qreal top = block.isValid() ? blockBoundingGeometry(block).translated(offset).top() : 0;
    while (block.isValid()) {
        const QRectF geometry = documentLayout->blockBoundingRect(block).translated(offset.x(), top);
        top += geometry.height();
        if (geometry.top() > bottom)
            break;
        if (block == waiting && block == firstVisibleBlock() && topLine > 0) {
            // Measured from its first line shown: its own first line is above.
            const WrappedLineTable &table = layout->waitingLines();
            lines << VisibleLine{block.blockNumber() + 1, geometry.top() - table.lineTop(std::min(topLine, table.lineCount() - 1))};
        } else if (block.isVisible()) {
            const QTextLayout *layout = block.layout();
            const qreal firstLineY = layout && layout->lineCount() > 0 ? layout->lineAt(0).y() : 0;
            lines << VisibleLine{block.blockNumber() + 1, geometry.top() + firstLineY};
        }
        block = block.next();
    }
    if (lines.isEmpty())
        lines << VisibleLine{1, document()->documentMargin()};
    return lines;
}

int HighlightingTextView::topVisibleLine() const
{
    const QTextBlock block = firstVisibleBlock();
    return block.isValid() ? block.blockNumber() + 1 : 1;
}

bool HighlightingTextView::isModifierWhileLineWaits(const QKeyEvent *event) const
{
    switch (event->key()) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
    case Qt::Key_Mode_switch:
        break;
    default:
        return false;
    }
    const BlockRepaintLayout *layout = blockLayout();
    return layout && layout->waitingBlock().isValid();
}

bool HighlightingTextView::batchesTypedKey(const QKeyEvent *event) const
{
    const Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    const QString text = event->text();
    if (text.isEmpty() || (event->modifiers() & commandModifiers) || isReadOnly() || overwriteMode()
        || !BlockRepaintLayout::isHugeBlock(textCursor().block()))
        return false;
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.isPrint(); });
}

void HighlightingTextView::typeWaitingText()
{
    if (m_waitingText.isEmpty())
        return;
    qApp->removeEventFilter(this);
    // Typed through the plain text view as one key, as it types any key: one
    // undo step with the text typed around it, the caret shown and kept in view.
    const QString text = std::exchange(m_waitingText, QString());
    if (typeIntoHugeLine(text))
        return;
    QKeyEvent typed(QEvent::KeyPress, m_waitingKey, m_waitingModifiers, text, false, quint16(text.size()));
    QPlainTextEdit::keyPressEvent(&typed);
}

bool HighlightingTextView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textControl && event->type() == QEvent::Timer) {
        BlockRepaintLayout *layout = blockLayout();
        return layout && layout->waitingBlock().isValid();
    }
    // Set only while typed text waits. A key reaches the window first, and
    // from there the view with the focus.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::ShortcutOverride:
        if ((watched == this || QApplication::focusWidget() == this) && batchesTypedKey(static_cast<QKeyEvent *>(event)))
            break;
        [[fallthrough]];
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
    case QEvent::FocusAboutToChange:
    case QEvent::FocusOut:
    case QEvent::ContextMenu:
    case QEvent::Drop:
        typeWaitingText();
        break;
    default:
        break;
    }
    return PlainTextEdit::eventFilter(watched, event);
}

bool HighlightingTextView::editsHugeLineByKey(const QKeyEvent *event)
{
    // As the text control takes these keys, without asking the line's layout.
    if (const auto removal = removalInHugeLine(event)) {
        const bool selection = textCursor().hasSelection();
        return editHugeLine(selection ? HugeLineEdit::Replacing : HugeLineEdit::Erasing, removal->first, removal->second, QString());
    }
    if (!editsHugeLine(event))
        return false;
    if (event->matches(QKeySequence::Cut))
        return cutFromHugeLine() || !textCursor().hasSelection();
    if (event->matches(QKeySequence::Paste)) {
        // Ctrl+Shift+Insert pastes the primary selection, as in the text control.
        const bool selection = QApplication::clipboard()->supportsSelection()
                               && event->modifiers() == (Qt::ControlModifier | Qt::ShiftModifier) && event->key() == Qt::Key_Insert;
        if (const QMimeData *source = QApplication::clipboard()->mimeData(selection ? QClipboard::Selection : QClipboard::Clipboard))
            insertFromMimeData(source);
        return true;
    }
    return undoInHugeLine(event->matches(QKeySequence::Redo));
}

void HighlightingTextView::keyPressEvent(QKeyEvent *event)
{
    m_caretBlink->show();
    if (isStreamLocked) {
        event->accept();
        static const QList<int> modifiers = {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt,   Qt::Key_AltGr,
                                             Qt::Key_Meta,  Qt::Key_Super_L, Qt::Key_Super_R};
        if (!modifiers.contains(event->key()))
            Q_EMIT inputDroppedWhileLocked();
        return;
    }
    if (batchesTypedKey(event)) {
        if (m_waitingText.isEmpty()) {
            qApp->installEventFilter(this);
            // Posted behind the events already queued.
            QMetaObject::invokeMethod(this, &HighlightingTextView::typeWaitingText, Qt::QueuedConnection);
        }
        m_waitingText += event->text();
        m_waitingKey = event->key();
        m_waitingModifiers = event->modifiers();
        event->accept();
        return;
    }
    typeWaitingText();
    if (editsHugeLineByKey(event)) {
        event->accept();
        return;
    }
    if (isModifierWhileLineWaits(event)) {
        // Ignored, as the text control ignores it, without laying the line out.
        event->ignore();
        return;
    }
    layOutWaitingLine();
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down || event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown)
        forgetCaretColumnBeforeHugeLineEdit();
    const Qt::KeyboardModifiers commandModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (event->key() == Qt::Key_Tab && !(event->modifiers() & commandModifiers)) {
        // A typed tab becomes four spaces.
        textCursor().insertText(QStringLiteral("    "));
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (event->modifiers() == Qt::NoModifier && !textCursor().hasSelection()) {
        if ((event->key() == Qt::Key_Backspace && deleteLineEndPair(true))
            || (event->key() == Qt::Key_Delete && deleteLineEndPair(false))) {
            event->accept();
            return;
        }
    }
    if (!event->text().isEmpty() && followsStepKeptFromTyping()) {
        QTextCursor step = textCursor();
        step.beginEditBlock();
        QPlainTextEdit::keyPressEvent(event);
        step.endEditBlock();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// A CRLF line end is one block separator after an invisible carriage-return
// mark; deleting the line end removes both, as one character would.
bool HighlightingTextView::deleteLineEndPair(bool backwards)
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    QTextDocument *doc = document();
    int start = -1;
    if (backwards && cursor.atBlockStart() && position >= 2 && doc->characterAt(position - 2) == EditorText::carriageReturnMark)
        start = position - 2;
    else if (!backwards && doc->characterAt(position) == EditorText::carriageReturnMark
             && doc->characterAt(position + 1) == QChar::ParagraphSeparator && position + 2 < doc->characterCount())
        start = position;
    if (start < 0)
        return false;
    cursor.setPosition(start);
    cursor.setPosition(start + 2, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    setTextCursor(cursor);
    return true;
}

// The caret never stands between a carriage-return mark and its line end, so
// that typing at the end of a CRLF line goes before the "\r".
void HighlightingTextView::keepCaretBeforeCarriageReturn()
{
    QTextCursor cursor = textCursor();
    const int position = cursor.position();
    QTextDocument *doc = document();
    if (position > 0 && doc->characterAt(position - 1) == EditorText::carriageReturnMark
        && doc->characterAt(position) == QChar::ParagraphSeparator) {
        // One step right from before the mark goes on to the next line; any
        // other way of arriving here lands before the mark.
        const bool movingForward = m_lastCaretPosition == position - 1 && cursor.block().next().isValid();
        const int target = movingForward ? position + 1 : position - 1;
        cursor.setPosition(target, cursor.hasSelection() ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        m_lastCaretPosition = target;
        setTextCursor(cursor);
        return;
    }
    m_lastCaretPosition = position;
}

void HighlightingTextView::mousePressEvent(QMouseEvent *event)
{
    layOutWaitingLine();
    if (isStreamLocked) {
        event->accept();
        Q_EMIT inputDroppedWhileLocked();
        return;
    }
    // Alt+click picks a colour; window managers often take Alt+drag, so
    // Ctrl+Alt+click does the same.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier | Qt::MetaModifier);
    const bool swatchModifiers = modifiers == Qt::AltModifier || modifiers == (Qt::AltModifier | Qt::ControlModifier);
    if (event->button() == Qt::LeftButton && swatchModifiers && onColorSwatchClick
        && onColorSwatchClick(event->position().toPoint())) {
        event->accept();
        return;
    }
    QPlainTextEdit::mousePressEvent(event);
    // A click where the caret stands already moves nothing.
    if (hasFocus())
        m_caretBlink->show();
}

void HighlightingTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    layOutWaitingLine();
    if (isStreamLocked) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void HighlightingTextView::wheelEvent(QWheelEvent *event)
{
    layOutWaitingLine();
    QPlainTextEdit::wheelEvent(event);
    if (isStreamLocked && event->angleDelta().y() != 0 && streamScrollCallback)
        streamScrollCallback();
}

bool HighlightingTextView::canInsertFromMimeData(const QMimeData *source) const
{
    if (isStreamLocked)
        return false;
    const bool mayHoldImage = source->hasImage() || source->hasUrls() || source->hasFormat(QStringLiteral("image/png"))
                              || source->hasFormat(QStringLiteral("image/tiff"));
    return QPlainTextEdit::canInsertFromMimeData(source) || (onInsertMimeData && mayHoldImage);
}

void HighlightingTextView::dropEvent(QDropEvent *event)
{
    layOutWaitingLine();
    if (isStreamLocked) {
        event->ignore();
        return;
    }
    if (onDropMimeData && onDropMimeData(event->mimeData(), cursorForPosition(event->position().toPoint()).position())) {
        event->acceptProposedAction();
        return;
    }
    QPlainTextEdit::dropEvent(event);
}

void HighlightingTextView::inputMethodEvent(QInputMethodEvent *event)
{
    layOutWaitingLine();
    if (isStreamLocked) {
        event->accept();
        if (!event->commitString().isEmpty())
            Q_EMIT inputDroppedWhileLocked();
        return;
    }
    if (!event->commitString().isEmpty() && followsStepKeptFromTyping()) {
        QTextCursor step = textCursor();
        step.beginEditBlock();
        QPlainTextEdit::inputMethodEvent(event);
        step.endEditBlock();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void HighlightingTextView::insertFromMimeData(const QMimeData *source)
{
    if (isStreamLocked)
        return;
    if (onInsertMimeData && onInsertMimeData(source))
        return;
    if (!source->hasText()) {
        PlainTextEdit::insertFromMimeData(source);
        return;
    }
    QString text = source->text();
    // A pasted lone tab is a tab key press; a tab among other text stays.
    if (text == QLatin1String("\t"))
        text = QStringLiteral("    ");
    text = EditorText::toEditor(text);
    // Into a huge line as typed text goes.
    if (pasteIntoHugeLine(text))
        return;
    pasteIntoLine(text);
    ensureCursorVisible();
}

bool HighlightingTextView::addSpellingSuggestions(QMenu *menu, const QPoint &viewportPoint)
{
    if (!m_spellCheck->isEnabled())
        return false;
    const auto misspelling = m_spellCheck->misspellingAt(cursorForPosition(viewportPoint).position());
    if (!misspelling)
        return false;
    QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
    QList<QAction *> added;
    const QStringList suggestions = m_spellCheck->suggestions(misspelling->word);
    for (const QString &suggestion : suggestions.mid(0, 8)) {
        auto *action = new QAction(mnemonicSafe(suggestion), menu);
        connect(action, &QAction::triggered, this, [this, start = misspelling->start, length = misspelling->length, suggestion] {
            QTextCursor cursor(document());
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            cursor.insertText(suggestion);
        });
        added << action;
    }
    if (added.isEmpty()) {
        auto *none = new QAction(tr("No Guesses Found"), menu);
        none->setEnabled(false);
        added << none;
    }
    menu->insertActions(first, added);
    if (first)
        menu->insertSeparator(first);
    return true;
}

void HighlightingTextView::contextMenuEvent(QContextMenuEvent *event)
{
    layOutWaitingLine();
    if (isStreamLocked) {
        event->accept();
        return;
    }
    QMenu *menu = EditorContextMenu::build(this, this);
    addSpellingSuggestions(menu, event->pos());
    menu->exec(event->globalPos());
    delete menu;
}
