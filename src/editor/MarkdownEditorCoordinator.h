#pragma once

#include "editor/EditorTheme.h"
#include "editor/MarkdownInsertItem.h"
#include "editor/TextRange.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class CodeHighlighter;
class Debouncer;
class HighlightApplier;
class HighlightingTextView;
class QColorDialog;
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
    HighlightingTextView *textView() const { return m_textView; }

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
    // Set by the AI chat around a stream into the editor.
    bool isStreamingInsert = false;
    // Set when the user scrolls up during a stream; the stream stops following the text.
    bool editorAutoScrollPaused = false;

    // Called by the view when it is built and on every update.
    void attach(HighlightingTextView *textView);
    void viewDidUpdate();
    // Replaces the editor's text with text from outside, keeping the selection by offset.
    void replaceAllFromOutside(const QString &text);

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
    bool m_passRunning = false;
    bool m_passRequestedMeanwhile = false;
    int m_lastCaretBlock = -1;
    QPointer<QColorDialog> m_colorDialog;
    bool m_settingDialogColor = false;
};
