// The coordinator's AI insertion, streaming into the editor, and taking an
// insertion back as a whole.
#include "editor/AIStreamInsertion.h"

#include "editor/AIAnswerLanding.h"
#include "editor/EditorText.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/TextTrim.h"

#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace AIStreamInsertion {

QColor tintColor()
{
    return QColor::fromRgbF(1.0f, 0.667f, 0.969f, 0.08f);
}

QString highlightKind()
{
    return QStringLiteral("ai");
}

int streamSyncIntervalMs(qsizetype noteCharacters)
{
    return int(std::clamp<qsizetype>(noteCharacters / 500, 300, 3000));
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

int MarkdownEditorCoordinator::insertAIText(const QString &text, AIInsertionKind kind, std::optional<TextRange> at)
{
    HighlightingTextView *view = m_textView;
    if (!view)
        return 0;
    setAIInsertionKind(kind);
    const TextRange selection = selectedRange();
    const TextRange target = at.value_or(selection).clampedTo(view->document()->characterCount() - 1);
    preAIInsertionSnapshot = AIInsertionSnapshot{view->documentText(), selection};
    m_snapshotWasUnmodified = !view->document()->isModified();
    m_replacedByInsertion = target;
    isAIInserting = true;
    const int end = target.location + int(EditorText::toEditor(text).size());
    if (!view->isReadOnly()) {
        replaceText(target, text);
        // While an answer streams, the caret stays the answer's.
        const AIAnswerLanding *answer = m_incoming.answer();
        if (answer && answer->landed().length > 0)
            setSelectedRange({answer->caret(), 0});
        m_incoming.placedCaret(selectedRange());
        highlightAIInsertion({target.location, int(text.size())});
    }
    isAIInserting = false;
    return end;
}

int MarkdownEditorCoordinator::insertAIAnswer(const QString &text, AIInsertionKind kind, std::optional<TextRange> at)
{
    HighlightingTextView *view = m_textView;
    if (!view || view->isReadOnly())
        return selectedRange().location;
    const NoteReading reading = m_incoming.reading(view->documentText());
    return landOnLinesOfItsOwn(text, kind, reading.toReading(at.value_or(selectedRange())), reading);
}

namespace {

// Edits made in `reading`, one after the other, as edits of the note.
QList<AIAnswerLanding::Edit> inNote(NoteReading &reading, const QList<AIAnswerLanding::Edit> &edits)
{
    QList<AIAnswerLanding::Edit> result;
    for (const AIAnswerLanding::Edit &edit : edits) {
        result.append({reading.toNote(edit.range), edit.text});
        reading.follow(edit.range, int(edit.text.size()));
    }
    return result;
}

} // namespace

// `at` is a range of `reading`: the landing reads the note with a
// streaming answer whole, and its edits go into the note itself.
int MarkdownEditorCoordinator::landOnLinesOfItsOwn(const QString &text, AIInsertionKind kind, TextRange at,
                                                   NoteReading reading)
{
    HighlightingTextView *view = m_textView;
    isAIInserting = true;
    const QString document = view->documentText();
    const TextRange selection = selectedRange();
    // An earlier insertion's tint and snapshot go now: this one has its own.
    if (aiInsertedRange || preAIInsertionSnapshot)
        clearAIHighlight(true);
    setAIInsertionKind(kind);
    preAIInsertionSnapshot = AIInsertionSnapshot{document, selection};
    m_snapshotWasUnmodified = !view->document()->isModified();
    const NoteReading before = reading;
    AIAnswerLanding landing(reading.text, at);
    bool undoGroupOpen = false;
    applyAnswerEdits(inNote(reading, landing.take(EditorText::toEditor(text))), undoGroupOpen);
    applyAnswerEdits(inNote(reading, landing.finish()), undoGroupOpen);
    const TextRange inserted = reading.toNote(landing.landed());
    if (inserted.length == 0) {
        isAIInserting = false;
        return selection.location;
    }
    const int end = reading.toNote(landing.caret());
    // While an answer streams, the caret stays the answer's.
    const AIAnswerLanding *answer = m_incoming.answer();
    if (!answer) {
        setSelectedRange({end, 0});
        view->ensureCursorVisible();
    } else if (answer->landed().length > 0) {
        setSelectedRange({answer->caret(), 0});
    }
    m_incoming.placedCaret(selectedRange());
    m_replacedByInsertion = before.toNote(landing.replaced());
    highlightAIInsertion(inserted);
    isAIInserting = false;
    return end;
}

IncomingPlaces::Source MarkdownEditorCoordinator::openSource()
{
    const IncomingPlaces::Source source = m_incoming.openSource(selectedRange());
    typeAnswerEdits(m_incoming.keepApart());
    return source;
}

void MarkdownEditorCoordinator::closeSource(IncomingPlaces::Source source)
{
    m_incoming.closeSource(source);
}

std::optional<int> MarkdownEditorCoordinator::insertFromSource(IncomingPlaces::Source source, const QString &words,
                                                               AIInsertionKind kind)
{
    HighlightingTextView *view = m_textView;
    if (!view || view->isReadOnly())
        return std::nullopt;
    typeAnswerEdits(m_incoming.keepApart());
    const IncomingPlaces::Words shape = kind == AIInsertionKind::dictation ? IncomingPlaces::Words::dictated
                                                                            : IncomingPlaces::Words::onLinesOfTheirOwn;
    const IncomingPlaces::Landing landing = m_incoming.landingFor(source, shape, selectedRange(), view->documentText());
    const QString fitted = landing.place.fitted(words, landing.reading.text);
    // Empty text would only delete the selection.
    if (isBlank(fitted))
        return std::nullopt;
    const int end = landing.place.separation == InsertionPlace::Separation::inSentence
                        ? insertAIText(fitted, kind, landing.reading.toNote(landing.place.target))
                        : landOnLinesOfItsOwn(fitted, kind, landing.at, landing.reading);
    m_incoming.landed(source, end);
    return end;
}

void MarkdownEditorCoordinator::takeAnswerPlace()
{
    if (m_textView)
        beginAnswer(m_textView->documentText(), selectedRange());
}

// Where the answer lands is taken now; the pill is the answer's from its
// first piece on (streamInsertChunk).
void MarkdownEditorCoordinator::beginAnswer(const QString &documentText, TextRange selection)
{
    // Kept apart: words dictated while the answer streams take the pill for
    // a while, and the answer's own pill needs this back.
    m_answerSnapshot = AIInsertionSnapshot{documentText, selection};
    m_answerSnapshotWasUnmodified = m_textView && !m_textView->document()->isModified();
    m_incoming.beginAnswer(documentText, selection);
    m_answerHasPill = false;
    m_streamUndoGroupOpen = false;
}

void MarkdownEditorCoordinator::openEditStep(QTextCursor &cursor, bool joinsPrevious)
{
    m_editJoinsAnswer = m_incoming.answering() && m_streamUndoGroupOpen;
    if (joinsPrevious || m_editJoinsAnswer)
        cursor.joinPreviousEditBlock();
    else
        cursor.beginEditBlock();
}

void MarkdownEditorCoordinator::closeEditStep(QTextCursor &cursor)
{
    cursor.endEditBlock();
    m_editJoinsAnswer = false;
    // What the program put in is undone whole, without the keys typed after it.
    if (m_textView)
        m_textView->keepStepFromTyping();
}

// The edits of an insertion, as one undo step: its first edits open the
// edit block, every later edit joins it.
void MarkdownEditorCoordinator::applyAnswerEdits(const QList<AIAnswerLanding::Edit> &edits, bool &undoGroupOpen)
{
    HighlightingTextView *view = m_textView;
    if (!view || view->isReadOnly() || edits.isEmpty())
        return;
    const int length = view->document()->characterCount() - 1;
    QTextCursor cursor(view->document());
    // Opened at the change, so undoing the insertion keeps the view there.
    cursor.setPosition(std::clamp(edits.first().range.location, 0, length));
    openEditStep(cursor, undoGroupOpen);
    for (const AIAnswerLanding::Edit &edit : edits) {
        const TextRange range = edit.range.clampedTo(view->document()->characterCount() - 1);
        cursor.setPosition(range.location);
        cursor.setPosition(range.end(), QTextCursor::KeepAnchor);
        cursor.insertText(edit.text);
    }
    closeEditStep(cursor);
    undoGroupOpen = true;
}

// The streamed answer is one undo step (unless other text went in between
// two of its pieces), and the caret follows it.
void MarkdownEditorCoordinator::typeAnswerEdits(const QList<AIAnswerLanding::Edit> &edits)
{
    HighlightingTextView *view = m_textView;
    if (!view || view->isReadOnly() || !m_incoming.answering() || edits.isEmpty())
        return;
    m_typingAnswer = true;
    applyAnswerEdits(edits, m_streamUndoGroupOpen);
    m_typingAnswer = false;
    setSelectedRange({m_incoming.answer()->caret(), 0});
    m_incoming.placedCaret(selectedRange());
    if (!editorAutoScrollPaused) {
        view->ensureCursorVisible();
        m_lastStreamScrollY = streamScrollY();
    }
}

// What the answer put into the text, blank lines around it included; what
// it took out is kept for taking it back.
TextRange MarkdownEditorCoordinator::endAnswer()
{
    TextRange inserted;
    const AIAnswerLanding *answer = m_incoming.answer();
    if (answer && answer->landed().length > 0) {
        inserted = answer->landed();
        m_replacedByInsertion = answer->replaced();
    }
    m_incoming.endAnswer();
    m_streamUndoGroupOpen = false;
    return inserted;
}

// Every edit but the answer's own (whose places move as it makes them):
// the answer and the sources' places move along with it. While an answer
// streams, or before its first piece, an edit that made an undo step of its
// own (none of the coordinator's does once the answer has one) ends the
// answer's step: its next piece opens a new one.
void MarkdownEditorCoordinator::followEditForIncoming(int position, int removed, int added)
{
    if (m_typingAnswer)
        return;
    m_incoming.followEdit(position, removed, added);
    if (m_incoming.answering() && removed != added && !m_editJoinsAnswer)
        m_streamUndoGroupOpen = false;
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
    measureAIRangeGaps();
    view->setTemporaryHighlight(AIStreamInsertion::highlightKind(), {{range.location, range.length}},
                                AIStreamInsertion::tintColor());
    if (onAIHighlightChanged)
        onAIHighlightChanged(range);
}

void MarkdownEditorCoordinator::clearAIHighlight(bool dropSnapshot)
{
    if (m_textView)
        m_textView->clearTemporaryHighlight(AIStreamInsertion::highlightKind());
    aiInsertedRange.reset();
    if (dropSnapshot) {
        preAIInsertionSnapshot.reset();
        if (onAIHighlightChanged)
            onAIHighlightChanged(std::nullopt);
    }
}

void MarkdownEditorCoordinator::measureAIRangeGaps()
{
    QTextDocument *document = m_textView ? m_textView->document() : nullptr;
    if (!document || !aiInsertedRange)
        return;
    // Enough to see the line feeds of a few blank lines.
    constexpr int limit = 64;
    const int length = document->characterCount() - 1;
    const auto blank = [document](int at) {
        const QChar c = document->characterAt(at);
        return c == QChar::ParagraphSeparator || c == QLatin1Char('\n') || c == QLatin1Char(' ')
               || c == QLatin1Char('\t');
    };
    m_aiGapBefore = 0;
    while (m_aiGapBefore < limit && aiInsertedRange->location - m_aiGapBefore > 0
           && blank(aiInsertedRange->location - m_aiGapBefore - 1))
        ++m_aiGapBefore;
    m_aiGapAfter = 0;
    while (m_aiGapAfter < limit && aiInsertedRange->end() + m_aiGapAfter < length
           && blank(aiInsertedRange->end() + m_aiGapAfter))
        ++m_aiGapAfter;
}

// Edits elsewhere move the inserted text along; an edit of the inserted text
// itself ends the chance to take it out whole. The blank lines around an
// answer belong to it, but typing (or Enter) at the end of the line just
// before them, or at the start of the line just after them, is an edit of
// that line: the text there grows away from the answer. Where the answer
// stands next to blank lines the note already had, taking text out of them
// (a Backspace at the start of the paragraph below) joins the user's text to
// the answer: taking the answer out then would join the user's paragraphs,
// so that edit ends the chance too.
void MarkdownEditorCoordinator::followEditForAIRange(int position, int removed, int added)
{
    if (!aiInsertedRange || isAIInserting)
        return;
    const TextRange range = *aiInsertedRange;
    if (isStreamingInsert) {
        // Text put in while an answer streams (dictated words) moves along
        // with what the answer types before it; nothing lands inside it.
        if (position + removed <= range.location) {
            aiInsertedRange = TextRange{range.location + added - removed, range.length};
            measureAIRangeGaps();
        }
        return;
    }
    const auto overlaps = [position, removed](int from, int to) { return position < to && position + removed > from; };
    if (removed > 0
        && (overlaps(range.location - m_aiGapBefore, range.location) || overlaps(range.end(), range.end() + m_aiGapAfter))) {
        clearAIHighlight(true);
        return;
    }
    QTextDocument *document = m_textView ? m_textView->document() : nullptr;
    const auto isLineFeed = [document](int at) {
        const QChar c = document ? document->characterAt(at) : QChar();
        return c == QChar::ParagraphSeparator || c == QLatin1Char('\n');
    };
    const int shift = added - removed;
    if (position + removed < range.location
        || (position + removed == range.location && (removed > 0 || isLineFeed(range.location + shift)))) {
        aiInsertedRange = TextRange{range.location + shift, range.length};
    } else if (position <= range.end()) {
        if (position != range.end() || removed != 0 || range.length == 0 || !isLineFeed(range.end() - 1)) {
            clearAIHighlight(true);
            return;
        }
        // The tint's end moved with the text typed at it: it goes back.
        m_textView->setTemporaryHighlight(AIStreamInsertion::highlightKind(), {{range.location, range.length}},
                                          AIStreamInsertion::tintColor());
    }
    measureAIRangeGaps();
}

// Exactly the inserted text goes, and what it replaced comes back, as one
// undoable edit of its own, so the steps recorded before stay valid: Undo
// afterwards brings the AI text back, and a further Undo the state before
// it. When nothing else changed, the selection and the saved state of that
// moment come back too.
void MarkdownEditorCoordinator::undoAIInsertion()
{
    HighlightingTextView *view = m_textView;
    if (!view || !preAIInsertionSnapshot || !aiInsertedRange)
        return;
    const AIInsertionSnapshot snapshot = *preAIInsertionSnapshot;
    const TextRange inserted = aiInsertedRange->clampedTo(view->document()->characterCount() - 1);
    const QString replaced = EditorText::toEditor(
        snapshot.text.mid(m_replacedByInsertion.location, m_replacedByInsertion.length));
    // The selection of that moment, moved along with the text put back; the
    // spaces an answer took with it around a selection stay unselected.
    const int shift = inserted.location - m_replacedByInsertion.location;
    const int restoredEnd = inserted.location + int(replaced.size());
    const int selectionStart = std::clamp(snapshot.selectedRange.location + shift, inserted.location, restoredEnd);
    const TextRange movedSelection{selectionStart,
                                   std::clamp(snapshot.selectedRange.end() + shift, selectionStart, restoredEnd)
                                       - selectionStart};
    clearAIHighlight(true);
    isUpdating = true;
    isAIInserting = true;
    QTextCursor cursor(view->document());
    cursor.setPosition(inserted.location);
    openEditStep(cursor);
    cursor.setPosition(inserted.end(), QTextCursor::KeepAnchor);
    cursor.insertText(replaced);
    closeEditStep(cursor);
    const bool restoredWhole = view->documentText() == snapshot.text;
    // While an answer streams, the caret stays the answer's.
    if (!m_incoming.answering()) {
        setSelectedRange(restoredWhole ? snapshot.selectedRange : movedSelection);
        m_incoming.placedCaret(selectedRange());
    }
    if (restoredWhole && m_snapshotWasUnmodified)
        view->document()->setModified(false);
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
    if (!m_incoming.answering())
        beginAnswer(view->documentText(), selectedRange());
    if (!m_answerHasPill) {
        // An earlier insertion's tint and snapshot go now: this answer has
        // its own, of the note as it was when the answer was asked for.
        if (aiInsertedRange || preAIInsertionSnapshot)
            clearAIHighlight(true);
        setAIInsertionKind(AIInsertionKind::aiText);
        preAIInsertionSnapshot = m_answerSnapshot;
        m_snapshotWasUnmodified = m_answerSnapshotWasUnmodified;
        m_answerHasPill = true;
        editorAutoScrollPaused = false;
        m_lastStreamScrollY = streamScrollY();
    }
    typeAnswerEdits(m_incoming.takeAnswerPiece(EditorText::toEditor(chunk), [view] { return view->documentText(); }));
    if (isStreamingInsert) {
        if (!m_streamSyncTimer) {
            m_streamSyncTimer = singleShotTimer(this, 0);
            connect(m_streamSyncTimer, &QTimer::timeout, this, [this] {
                if (m_textView)
                    reportContentChange();
            });
        }
        if (!m_streamSyncTimer->isActive())
            m_streamSyncTimer->start(AIStreamInsertion::streamSyncIntervalMs(view->document()->characterCount()));
    }
}

void MarkdownEditorCoordinator::finishStreamInsert(std::optional<AIInsertionKind> cutShortAs)
{
    if (m_streamSyncTimer)
        m_streamSyncTimer->stop();
    if (const AIAnswerLanding *answer = m_incoming.answer()) {
        typeAnswerEdits(m_incoming.finishAnswer());
        // Its last edits may have left the caret short of where the answer
        // puts it at its end (past a closing fence line).
        if (answer->landed().length > 0 && m_textView) {
            setSelectedRange({answer->caret(), 0});
            m_incoming.placedCaret(selectedRange());
        }
    }
    isStreamingInsert = false;
    const TextRange streamed = endAnswer();
    HighlightingTextView *view = m_textView;
    if (streamed.length >= 1 && view) {
        // The pill names the answer again, also after words dictated while
        // it streamed took it for a while.
        if (m_answerSnapshot) {
            preAIInsertionSnapshot = m_answerSnapshot;
            m_snapshotWasUnmodified = m_answerSnapshotWasUnmodified;
        }
        setAIInsertionKind(cutShortAs.value_or(AIInsertionKind::aiText));
        highlightAIInsertion(streamed);
    } else if (cutShortAs && !aiInsertedRange) {
        setAIInsertionKind(*cutShortAs);
    }
    m_answerSnapshot.reset();
    if (!view)
        return;
    hasPendingUpdate = false;
    isUpdating = true;
    reportContentChange();
    isUpdating = false;
    scheduleHighlighting();
}
