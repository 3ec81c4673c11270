#include "editor/HighlightingTextView.h"

#include "editor/BlockFormatLayers.h"
#include "editor/BlockRepaintLayout.h"
#include "editor/DocumentTextMirror.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorContextMenu.h"
#include "editor/EditorText.h"
#include "editor/HexColorSwatches.h"
#include "editor/LineNumberRuler.h"
#include "editor/SpellCheckLayer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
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
    m_ruler->updateLineCount();
    updateRulerGeometry();
}

HighlightingTextView::~HighlightingTextView() = default;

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

// The plain text view draws its caret in the typing colour; the theme's caret
// colour goes over it, in the same place and only while it blinks on.
void HighlightingTextView::paintEvent(QPaintEvent *event)
{
    if (auto *layout = qobject_cast<BlockRepaintLayout *>(document()->documentLayout()))
        layout->setHoldHugeBlocks(false);
    QPlainTextEdit::paintEvent(event);
    if (!m_caretColor.isValid() || overwriteMode())
        return;
    const int caret = getPaintContext().cursorPosition;
    if (caret < 0)
        return;
    const QTextBlock block = document()->findBlock(caret);
    if (!block.isValid() || !block.isVisible() || !block.layout())
        return;
    const QPointF offset = blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    QPainter painter(viewport());
    painter.setPen(m_caretColor);
    block.layout()->drawCursor(&painter, offset, caret - block.position(), cursorWidth());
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
    const QPointF offset = contentOffset();
    const qreal bottom = viewport()->height();
    while (block.isValid()) {
        const QRectF geometry = blockBoundingGeometry(block).translated(offset);
        if (geometry.top() > bottom)
            break;
        if (block.isVisible()) {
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
    QKeyEvent typed(QEvent::KeyPress, m_waitingKey, m_waitingModifiers, text, false, quint16(text.size()));
    QPlainTextEdit::keyPressEvent(&typed);
}

bool HighlightingTextView::eventFilter(QObject *watched, QEvent *event)
{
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

void HighlightingTextView::keyPressEvent(QKeyEvent *event)
{
    if (isStreamLocked) {
        event->accept();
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
    if (isStreamLocked) {
        event->accept();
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
}

void HighlightingTextView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (isStreamLocked) {
        event->accept();
        return;
    }
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void HighlightingTextView::wheelEvent(QWheelEvent *event)
{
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
    if (isStreamLocked) {
        event->accept();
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
    textCursor().insertText(EditorText::toEditor(text));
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
        auto *action = new QAction(suggestion, menu);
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
    if (isStreamLocked) {
        event->accept();
        return;
    }
    QMenu *menu = EditorContextMenu::build(this, this);
    addSpellingSuggestions(menu, event->pos());
    menu->exec(event->globalPos());
    delete menu;
}
