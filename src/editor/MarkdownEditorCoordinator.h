#pragma once

#include "editor/AIAnswerLanding.h"
#include "editor/AIStreamInsertion.h"
#include "editor/ChangedStretch.h"
#include "editor/EditorTheme.h"
#include "editor/HighlightingPass.h"
#include "editor/IncomingPlaces.h"
#include "editor/ImagePaste.h"
#include "editor/MarkdownInsertItem.h"
#include "platform/TextRange.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class CodeHighlighter;
class Debouncer;
class HighlightApplier;
class HighlightingTextView;
class QColorDialog;
class QMimeData;
class QTextCursor;
class QTimer;
class MarkdownEditorView;

// The one door into the editor for the rest of the program, and the owner of
// the editor's state: keeps the bound text in step with the text view, applies
// the theme, schedules the recolouring and reports the visible line.
class MarkdownEditorCoordinator : public QObject
{
    Q_OBJECT

public:
    explicit MarkdownEditorCoordinator(MarkdownEditorView *parent);
    ~MarkdownEditorCoordinator() override;

    MarkdownEditorView *parent() const { return m_parent; }
    HighlightingTextView *textView() const;

    // The general insertion primitive every outside change goes through:
    // replaces `range` (clamped to the text) with `text` as one undo step,
    // hands the new text to the binding, then selects `selectionAfter`
    // (clamped) or puts the caret after the inserted text.
    void replaceText(TextRange range, const QString &text, std::optional<TextRange> selectionAfter = std::nullopt);
    // Inserts a snippet at the selection (one undo step).
    void insertMarkdown(MarkdownInsertItem item);
    // The current selection, in UTF-16 offsets of the document text.
    TextRange selectedRange() const;
    void setSelectedRange(TextRange range);

    // Theme and font size; recolours after the debounce.
    void applyTheme(EditorTheme theme, double fontSize);
    // Restarts the 0.1 s wait before the whole text is recoloured.
    void scheduleHighlighting();
    // Runs a pending recolouring now (tests, benchmarks).
    void flushHighlighting();
    // Reports the scroll fraction and the top line (when the text does not fit).
    // Not while the text is replaced from outside: where that leaves the
    // editor is no place the user went to, and the preview keeps its own.
    void reportVisibleLine();

    // The colour swatches: Alt+click (or Ctrl+Alt+click) on a hex code opens
    // the colour dialog with its colour; a picked colour replaces the code.
    bool handleColorSwatchClick(const QPoint &viewportPoint);
    void applyPickedColor(const QColor &color);
    std::optional<TextRange> colorPickerRange;
    bool colorPickCooldown = false;

    // The code highlighter of this editor (none when highlight.js is missing).
    std::shared_ptr<CodeHighlighter> highlighter;
    // Whether a recolouring is waiting, computing or being laid over the text.
    bool isHighlightingPending() const;
    // The longest single main-thread step of laying the last result over the text.
    qint64 longestApplySliceNs() const;

    // State read by the window and the AI chat.
    EditorTheme currentTheme = EditorTheme::system;
    QString currentHighlightLanguage = QStringLiteral("markdown");
    bool lastCollapseHexColors = false;
    QString currentFontFamily;
    QUrl documentURL;
    bool highlightingDisabled = false;
    bool isUpdating = false;
    bool hasPendingUpdate = false;
    // True while replaceAllFromOutside() runs.
    bool isReplacingFromOutside = false;
    // Set by the AI chat around a stream into the editor.
    bool isStreamingInsert = false;
    // Set when the user scrolls up during a stream; the stream stops following the text.
    bool editorAutoScrollPaused = false;

    // Called by the view when it is built and on every update.
    void attach(HighlightingTextView *textView);
    void viewDidUpdate();
    // Replaces the editor's text with text from outside, keeping the selection by offset.
    void replaceAllFromOutside(const QString &text);

    // The find bar: marks the current match (over the colouring, never in the
    // text) and scrolls it into view without touching the selection; clears
    // the mark; replaces one match of the text it searched as one undo step.
    void highlightFindMatch(TextRange range, bool scrollIntoView = true);
    void clearFindMatch();
    void replaceRange(TextRange range, const QString &searchedText, const QString &replacement);
    std::optional<TextRange> currentFindMatchRange;
    // The characters of `range` as the document text has them, without
    // copying the whole text; empty when the range reaches past the text.
    QString textInRange(TextRange range) const;
    // Replaces each of `ranges` (of the current text, none overlapping) with
    // `replacement` as one edit: one undo step, one hand-over of the text.
    // Ranges past the end are skipped. The caret ends after the first
    // replacement in text order. Returns how many were replaced.
    int replaceRanges(QList<TextRange> ranges, const QString &replacement);

    // AI text. insertAIText replaces the selection as one undo step and tints
    // it; insertAIAnswer does the same for an answer of the chat (or a voice
    // note), which lands as AIAnswerLanding says (on lines of its own, after
    // the front matter, fences closed). The tint and the chance to take the
    // text out stay until the user keeps it, takes it out, edits it or a new
    // insertion comes: however long reading it takes, and whatever the caret
    // does meanwhile. undoAIInsertion takes exactly the inserted text out
    // again, as one undo step of its own, also after edits elsewhere in the
    // text; an edit that touches the inserted text ends that chance. A stream
    // (the chat's, through the window's EditorChatLink) sets the text view's
    // isStreamLocked and isStreamingInsert, passes each chunk to
    // streamInsertChunk, then calls finishStreamInsert (telling how the answer
    // was cut short, when it was) and unlocks. The whole answer is one undo
    // step (the coordinator groups it; the chat opens no undo group of its
    // own), with whatever the coordinator put into the note while it
    // streamed (openEditStep). Voice notes, transcripts and dictation come
    // in through insertFromSource, which takes one of these, named by their
    // kind. `at`, when given, is replaced instead of the selection
    // (InsertionPlace). Both return where the caret stands at the end of
    // what went in.
    int insertAIText(const QString &text, AIInsertionKind kind = AIInsertionKind::aiText,
                     std::optional<TextRange> at = std::nullopt);
    // While an answer streams, text put in elsewhere (dictated words) moves
    // the answer along, the caret stays the answer's, and the answer's pill,
    // when it ends, takes out only the answer. The note is read with the
    // answer whole: its open fence as its end will close it.
    int insertAIAnswer(const QString &text, AIInsertionKind kind = AIInsertionKind::aiText,
                       std::optional<TextRange> at = std::nullopt);
    // Sources of text from outside the keyboard (a dictation, a voice note
    // and its transcript), each with its own place in the note, also while
    // an answer streams in (IncomingPlaces). A source opens at the caret;
    // its words go in through insertFromSource, each time as one undo step
    // (the answer's, while one streams and has made its step). Returns
    // where the words end, none when nothing went in.
    IncomingPlaces::Source openSource();
    void closeSource(IncomingPlaces::Source source);
    std::optional<int> insertFromSource(IncomingPlaces::Source source, const QString &words, AIInsertionKind kind);
    const IncomingPlaces &incomingPlaces() const { return m_incoming; }
    void highlightAIInsertion(TextRange range);
    void clearAIHighlight(bool dropSnapshot);
    void undoAIInsertion();
    // Where the answer a stream is about to bring lands: taken from the
    // selection when the answer is asked for, so that text put in before its
    // first piece comes (words dictated meanwhile) moves it along rather
    // than take its place. Without it, the first piece takes it.
    void takeAnswerPlace();
    void streamInsertChunk(const QString &chunk);
    void finishStreamInsert(std::optional<AIInsertionKind> cutShortAs = std::nullopt);
    bool isAIInserting = false;
    std::optional<TextRange> aiInsertedRange;
    std::optional<AIInsertionSnapshot> preAIInsertionSnapshot;
    // The kind of the latest insertion (a stream is AI text, or a cut-off
    // answer when it was stopped or failed).
    AIInsertionKind aiInsertionKind() const { return m_aiInsertionKind; }
    // Told the tinted range, and none when the tint goes with its snapshot.
    std::function<void(std::optional<TextRange>)> onAIHighlightChanged;

    // Pasted and dropped images: stored by the view's onSaveImage, which
    // gives the Markdown to insert (none without the callback).
    std::optional<QString> saveAndInsertImage(const QImage &image);
    // Inserts the link of the first image the data offers that was stored;
    // false when the standard paste or drop should run instead.
    // A paste, or a drop at `dropPosition` in the text.
    bool pasteImages(const QMimeData &data, std::optional<int> dropPosition);
    // Shows an alert after a paste or drop; unset, a message box is queued.
    std::function<void(const ImagePaste::Alert &)> showAlert;

Q_SIGNALS:
    void aiInsertionKindChanged();

private:
    void textDidChange();
    void selectionDidChange();
    void streamScrollWatch();
    void applyDisabledHighlighting();
    void applyHighlighting();
    void recolorCaretSwatches();
    QColorDialog *colorDialog();

    MarkdownEditorView *m_parent;
    QPointer<HighlightingTextView> m_textView;
    Debouncer *m_highlightDebouncer;
    qreal m_lastStreamScrollY = 0;
    HighlightApplier *m_applier = nullptr;
    quint64 m_textRevision = 0; // counts every change of the text
    // Where the text changed since it was last handed to a pass, followed
    // only from the first pass on. The next pass compares the texts only there.
    bool m_followingChanges = false;
    ChangedStretch m_changedSincePass;
    bool m_passRunning = false;
    // The running pass, and its stop sign: a pass never outlives the editor.
    QFuture<std::shared_ptr<const HighlightingPass::Result>> m_passFuture;
    std::shared_ptr<std::atomic_bool> m_passCancelled;
    bool m_passRequestedMeanwhile = false;
    // The last pass and what it coloured with besides the text: the next
    // pass with the same settings reuses its sections.
    std::shared_ptr<const HighlightingPass::Result> m_lastPass;
    QStringList m_lastPassSettings;
    int m_lastCaretBlock = -1;
    QPointer<QColorDialog> m_colorDialog;
    bool m_settingDialogColor = false;

    qreal streamScrollY() const;
    void reportContentChange();
    void presentAlert(const ImagePaste::Alert &alert);
    void setAIInsertionKind(AIInsertionKind kind);
    AIInsertionKind m_aiInsertionKind = AIInsertionKind::aiText;
    QTimer *m_streamSyncTimer = nullptr;
    bool m_streamUndoGroupOpen = false;

    // The answer being streamed in: where it lands and the edits that put it there.
    void beginAnswer(const QString &documentText, TextRange selection);
    // Its first piece has come: the pill is the answer's.
    bool m_answerHasPill = false;
    // Opens the undo step of an edit the coordinator makes: one of its own
    // (or, `joinsPrevious`, the step just made), but the answer's while one
    // streams in and has made its step. Whatever goes into the note
    // meanwhile (dictated words, a voice note, a pill's Undo, a replacement)
    // joins it, so that no Undo takes back a part of the answer alone, such
    // as its tail after words dictated meanwhile, leaving a fence it opened
    // unclosed.
    void openEditStep(QTextCursor &cursor, bool joinsPrevious = false);
    void closeEditStep(QTextCursor &cursor);
    // The edit being made joins the answer's undo step.
    bool m_editJoinsAnswer = false;
    void applyAnswerEdits(const QList<AIAnswerLanding::Edit> &edits, bool &undoGroupOpen);
    void typeAnswerEdits(const QList<AIAnswerLanding::Edit> &edits);
    TextRange endAnswer();
    void followEditForIncoming(int position, int removed, int added);
    int landOnLinesOfItsOwn(const QString &text, AIInsertionKind kind, TextRange at, NoteReading reading);
    bool m_typingAnswer = false;
    // The note before the streamed answer, for its pill at its end.
    std::optional<AIInsertionSnapshot> m_answerSnapshot;
    bool m_answerSnapshotWasUnmodified = false;
    // Widens what changed since the text was last handed to a pass.
    void followEditForPass(int position, int removed, int added);
    void followEditForAIRange(int position, int removed, int added);
    void measureAIRangeGaps();
    // The streaming answer's span and the places of the sources.
    IncomingPlaces m_incoming;
    // The blank text the note already had between the inserted text and the
    // text before and after it (the answer's own blank lines are in the range).
    int m_aiGapBefore = 0;
    int m_aiGapAfter = 0;
    // Where the latest insertion took text out of the snapshot's text: Undo
    // puts it back.
    TextRange m_replacedByInsertion;
    // The document was saved when the latest insertion began.
    bool m_snapshotWasUnmodified = false;
};
