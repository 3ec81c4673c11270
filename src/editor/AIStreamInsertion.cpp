// The coordinator's AI insertion, streaming into the editor, and taking an
// insertion back as a whole.
#include "editor/AIStreamInsertion.h"

#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"

#include <QScrollBar>
#include <QTimer>

namespace AIStreamInsertion {

QColor tintColor()
{
    return QColor::fromRgbF(1.0f, 0.667f, 0.969f, 0.08f);
}

QString highlightKind()
{
    return QStringLiteral("ai");
}

} // namespace AIStreamInsertion

namespace {

QTimer *singleShotTimer(QObject *owner, int intervalMs)
{
    auto *timer = new QTimer(owner);
    timer->setSingleShot(true);
    timer->setInterval(intervalMs);
    return timer;
}

} // namespace

qreal MarkdownEditorCoordinator::streamScrollY() const
{
    HighlightingTextView *view = m_textView;
    return view ? view->verticalScrollBar()->value() * qreal(view->fontMetrics().lineSpacing()) : 0;
}

void MarkdownEditorCoordinator::reportContentChange()
{
    // No copy of the text here: on a long document that would cost every key
    // a pass over the whole text. Whoever needs it reads content().
    m_parent->markContentChangedInEditor();
    if (m_parent->callbacks().onContentChange)
        m_parent->callbacks().onContentChange();
}

void MarkdownEditorCoordinator::setAIInsertionKind(AIInsertionKind kind)
{
    if (kind == m_aiInsertionKind)
        return;
    m_aiInsertionKind = kind;
    Q_EMIT aiInsertionKindChanged();
}

void MarkdownEditorCoordinator::insertAIText(const QString &text, AIInsertionKind kind)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    setAIInsertionKind(kind);
    const TextRange selection = selectedRange();
    preAIInsertionSnapshot = AIInsertionSnapshot{view->documentText(), selection};
    isAIInserting = true;
    if (!view->isReadOnly()) {
        replaceText(selection, text);
        highlightAIInsertion({selection.location, int(text.size())});
    }
    isAIInserting = false;
}

void MarkdownEditorCoordinator::highlightAIInsertion(TextRange range)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    clearAIHighlight(false);
    if (range.end() > view->document()->characterCount() - 1)
        return;
    aiInsertedRange = range;
    view->setTemporaryHighlight(AIStreamInsertion::highlightKind(), {{range.location, range.length}},
                                AIStreamInsertion::tintColor());
    if (onAIHighlightChanged)
        onAIHighlightChanged(range);
    if (!m_aiHighlightTimer) {
        m_aiHighlightTimer = singleShotTimer(this, AIStreamInsertion::highlightDurationMs);
        connect(m_aiHighlightTimer, &QTimer::timeout, this, [this] { clearAIHighlight(true); });
    }
    m_aiHighlightTimer->start();
}

void MarkdownEditorCoordinator::clearAIHighlight(bool dropSnapshot)
{
    if (m_aiHighlightTimer)
        m_aiHighlightTimer->stop();
    if (m_textView)
        m_textView->clearTemporaryHighlight(AIStreamInsertion::highlightKind());
    aiInsertedRange.reset();
    if (dropSnapshot) {
        preAIInsertionSnapshot.reset();
        if (onAIHighlightChanged)
            onAIHighlightChanged(std::nullopt);
    }
}

// The snapshot comes back as one undoable replacement of the whole text, so
// the steps recorded before stay valid: Undo afterwards brings back the AI
// text, and a further Undo the state before it.
void MarkdownEditorCoordinator::undoAIInsertion()
{
    HighlightingTextView *view = m_textView;
    if (!view || !preAIInsertionSnapshot)
        return;
    const AIInsertionSnapshot snapshot = *preAIInsertionSnapshot;
    clearAIHighlight(true);
    isUpdating = true;
    isAIInserting = true;
    QTextCursor all(view->document());
    all.setPosition(view->textCursor().position());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(EditorText::toEditor(snapshot.text));
    all.endEditBlock();
    setSelectedRange(snapshot.selectedRange);
    isAIInserting = false;
    hasPendingUpdate = false;
    reportContentChange();
    isUpdating = false;
    preAIInsertionSnapshot.reset();
    scheduleHighlighting();
}

void MarkdownEditorCoordinator::streamInsertChunk(const QString &chunk)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return;
    const TextRange selection = selectedRange();
    if (!streamInsertStartLocation) {
        // An earlier insertion's tint and timer go now: its timer would
        // otherwise drop this stream's snapshot while the answer comes in.
        if (aiInsertedRange || preAIInsertionSnapshot)
            clearAIHighlight(true);
        streamInsertStartLocation = selection.location;
        setAIInsertionKind(AIInsertionKind::aiText);
        preAIInsertionSnapshot = AIInsertionSnapshot{view->documentText(), selection};
        editorAutoScrollPaused = false;
        m_lastStreamScrollY = streamScrollY();
        m_streamUndoGroupOpen = false;
    }
    if (!view->isReadOnly() && (!chunk.isEmpty() || selection.length > 0)) {
        // The whole answer is one undo step: the first change opens the edit
        // block, every later chunk joins it.
        const QString inserted = EditorText::toEditor(chunk);
        QTextCursor cursor(view->document());
        cursor.setPosition(selection.location);
        cursor.setPosition(selection.end(), QTextCursor::KeepAnchor);
        // Opened at the change, so undoing the answer keeps the view there.
        if (m_streamUndoGroupOpen)
            cursor.joinPreviousEditBlock();
        else
            cursor.beginEditBlock();
        cursor.insertText(inserted);
        cursor.endEditBlock();
        m_streamUndoGroupOpen = true;
        setSelectedRange({selection.location + int(inserted.size()), 0});
        if (!editorAutoScrollPaused) {
            view->ensureCursorVisible();
            m_lastStreamScrollY = streamScrollY();
        }
    }
    if (isStreamingInsert) {
        if (!m_streamSyncTimer) {
            m_streamSyncTimer = singleShotTimer(this, AIStreamInsertion::streamSyncIntervalMs);
            connect(m_streamSyncTimer, &QTimer::timeout, this, [this] {
                if (m_textView)
                    reportContentChange();
            });
        }
        if (!m_streamSyncTimer->isActive())
            m_streamSyncTimer->start();
    }
}

void MarkdownEditorCoordinator::finishStreamInsert()
{
    if (m_streamSyncTimer)
        m_streamSyncTimer->stop();
    isStreamingInsert = false;
    m_streamUndoGroupOpen = false;
    HighlightingTextView *view = m_textView;
    if (streamInsertStartLocation && view) {
        const int streamed = selectedRange().location - *streamInsertStartLocation;
        if (streamed >= 1)
            highlightAIInsertion({*streamInsertStartLocation, streamed});
    }
    streamInsertStartLocation.reset();
    if (!view)
        return;
    hasPendingUpdate = false;
    isUpdating = true;
    reportContentChange();
    isUpdating = false;
    scheduleHighlighting();
}
