#pragma once

#include "platform/PlainTextEdit.h"

#include <QColor>
#include <QMap>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include <functional>
#include <optional>
#include <utility>

class BlockFormatLayers;
class BlockRepaintLayout;
class CaretBlink;
class DocumentTextMirror;
class LineNumberRuler;
class QMenu;
class SpellCheckLayer;

// The editor's one highlight colour: yellow at alpha 0.35, used for the
// selection, the find match and other temporary backgrounds.
QColor editorHighlightColor();

// The text view the Markdown source is edited in. It stays a QPlainTextEdit
// (block-based layout that only lays out what is shown), keeps colours outside
// the document (BlockFormatLayers), can be locked while an AI answer streams
// in, and keeps an empty space below the last line.
class HighlightingTextView : public PlainTextEdit
{
    Q_OBJECT

public:
    explicit HighlightingTextView(QWidget *parent = nullptr);
    ~HighlightingTextView() override;

    // The whole text as the document has it (line ends as they were read) and
    // the replacement of it; UTF-16 offsets are the same on both sides. Kept
    // between reads: a read after an edit takes only what the edit changed.
    QString documentText() const;
    void setDocumentText(const QString &text);

    // True while an AI answer streams into the editor: keys and clicks are
    // dropped, each telling inputDroppedWhileLocked.
    bool isStreamLocked = false;
    // The undo step just made (a paste, text the program put in) stays
    // whole: a key typed right after it starts a step of its own, which the
    // keys typed after it then join. The text control would otherwise join
    // text typed where the step's text ended to the step itself.
    void keepStepFromTyping();
    // Called when the wheel moves vertically while locked.
    std::function<void()> streamScrollCallback;
    // An Alt+click or Ctrl+Alt+click at a point of the viewport; true takes the click.
    std::function<bool(const QPoint &)> onColorSwatchClick;
    bool colorPickerSessionActive = false;
    // First chance at pasted and dropped data; true when it was handled (images).
    std::function<bool(const QMimeData *)> onInsertMimeData;
    // First chance at a drop at `position` in the text; true when it was
    // handled (an image file, placed on a line of its own there).
    std::function<bool(const QMimeData *, int position)> onDropMimeData;

    // Extra scroll room below the last line, in pixels (300 or 0).
    qreal scrollPastEndSpace() const { return m_scrollPastEndSpace; }
    void setScrollPastEndSpace(qreal space);
    // The scroll bar's maximum without the extra room; the scroll fraction is
    // taken against it so that it reaches 1 with the last line at the bottom.
    int scrollMaximumWithoutPadding() const { return m_naturalScrollMaximum; }

    void setTextDirection(Qt::LayoutDirection direction);
    Qt::LayoutDirection textDirection() const { return m_textDirection; }

    // Theme colours: background, typed text and caret. Selected text keeps its
    // own colours; the selection only lays its tint under them.
    void setEditorColors(const QColor &background, const QColor &text, const QColor &caret);
    QColor caretColor() const { return m_caretColor; }

    // The colour of text without a colour of its own (what is typed until the next recolouring).
    void setTypingColor(const QColor &color);

    // The character under a viewport point (not the caret gap nearest to it);
    // none beyond the end of the text.
    std::optional<int> characterIndexAt(const QPoint &viewportPoint) const;

    LineNumberRuler *lineNumberRuler() const { return m_ruler; }
    void setLineNumbersVisible(bool visible);
    bool lineNumbersVisible() const;

    BlockFormatLayers *formatLayers() const { return m_layers; }
    SpellCheckLayer *spellCheck() const { return m_spellCheck; }

    // Adds "replace with suggestion" entries for a misspelt word at a viewport
    // point to a context menu (at its top); false when there is none there.
    bool addSpellingSuggestions(QMenu *menu, const QPoint &viewportPoint);

    // Temporary backgrounds (the find match, the marker of an AI insertion),
    // kept apart from the colouring so that recolouring never clears them.
    // Each kind has its own ranges; they follow edits like the caret does.
    void setTemporaryHighlight(const QString &kind, const QList<QPair<int, int>> &ranges, const QColor &background);
    void clearTemporaryHighlight(const QString &kind);
    QList<QPair<int, int>> temporaryHighlight(const QString &kind) const;

    // The source lines shown now: 1-based number and top y in viewport
    // coordinates of each block's first visual line.
    struct VisibleLine
    {
        int number = 0;
        qreal top = 0;
        bool operator==(const VisibleLine &) const = default;
    };
    QList<VisibleLine> visibleLineTops() const;

    // The 1-based source line at the top of the visible area.
    int topVisibleLine() const;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

public Q_SLOTS:
    // The plain text view's, but in a huge line without laying it out (the
    // menus call these by name).
    void cut();
    void undo();
    void redo();

Q_SIGNALS:
    // A key, a click or typed text was dropped: the editor is locked.
    void inputDroppedWhileLocked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;

private:
    QTextDocument *adoptBlockRepaintDocument();
    BlockRepaintLayout *blockLayout() const;
    // The first line of the top block the view shows.
    int shownTopLine() const;
    // A line of hundreds of thousands of characters edited is not laid out
    // again until something needs its layout (BlockRepaintLayout): its lines
    // are drawn from the layout's table of them, and the caret kept in view
    // with it.
    // Typed text, Backspace, Delete, a cut, a paste and their undo and redo
    // go in that way; text with a line end, or a removal that joins lines,
    // goes the plain text view's way.
    bool typeIntoHugeLine(const QString &text);
    bool pasteIntoHugeLine(const QString &text);
    // What a Backspace or Delete removes from a huge line, as the text
    // control would remove it: the selection, the character before the caret
    // or the one after it; from the second towards the first.
    std::optional<std::pair<int, int>> removalInHugeLine(const QKeyEvent *event) const;
    // Whether a key edits a huge line that way (a removal, cut, paste, undo, redo).
    bool editsHugeLine(const QKeyEvent *event) const;
    bool editsHugeLineByKey(const QKeyEvent *event);
    // A modifier pressed or released alone (Shift before a capital) while a
    // huge line waits: the text control has nothing to do with it but asks
    // where the view's top line is, which would lay the line out.
    bool isModifierWhileLineWaits(const QKeyEvent *event) const;
    // Typing and erasing join the undo step of the same edit before them;
    // text that replaces a selection starts one of its own, and so does a
    // paste, which nothing typed after it joins either.
    enum class HugeLineEdit { None, Typing, Erasing, Replacing, Pasting };
    // Replaces the text between `anchor` and `position` of the caret's huge
    // line by `text` (no line end); false when the line is not huge or the
    // edit leaves it.
    bool editHugeLine(HugeLineEdit kind, int anchor, int position, const QString &text);
    bool cutFromHugeLine();
    bool undoInHugeLine(bool redo);
    void keepCaretInView();
    void keepCaretInViewOfWaitingLine();
    void forgetCaretColumnBeforeHugeLineEdit();
    // The caret's line of a waiting line, across the viewport; none above the top block.
    std::optional<QRectF> caretLineInWaitingLine() const;
    void paintWaitingLine(const QRect &exposed);
    // The caret in a laid-out line, in the theme's colour, in place of the
    // plain text view's.
    void paintCaret();
    QColor caretPaintColor() const;
    bool mayShowCaret() const;
    // Repaints where the caret stands, once the edit or move under way is done.
    void updateCaretAreaSoon();
    void updateCaretArea();
    void layOutWaitingLine();
    void updateRulerGeometry();
    void extendScrollRange(int minimum, int maximum);
    void keepCaretBeforeCarriageReturn();
    bool deleteLineEndPair(bool backwards);

    void updateExtraSelections();

    // A paste is an undo step of its own: the text control joins text typed
    // or pasted next to the text before it into one step, so the paste goes
    // in as an edit block, kept from the keys typed after it.
    void pasteIntoLine(const QString &text);
    bool followsStepKeptFromTyping() const;
    int m_keptStepRevision = -1;
    int m_keptStepUndoSteps = -1;

    // Text typed into a line of hundreds of thousands of characters, where
    // every edit lays the whole line out again, waits until the keys already
    // queued behind it have come in and goes in with them as one edit:
    // typed faster than the line is laid out, each key would otherwise wait
    // for the layouts of all the keys before it. Anything else that reaches
    // the program meanwhile (another key, a click, a shortcut) puts the
    // waiting text in first, so that everything happens in the order typed.
    bool batchesTypedKey(const QKeyEvent *event) const;
    void typeWaitingText();
    QString m_waitingText;
    // What was last typed or erased in a huge line, where it ended, and the
    // document's revision and undo steps then.
    HugeLineEdit m_hugeLineEdit = HugeLineEdit::None;
    int m_editedEnd = -1;
    int m_editedRevision = -1;
    int m_editedUndoSteps = -1;
    // A cursor one character before where the last huge-line edit ended,
    // placed while the edit was open: where a Backspace that follows starts.
    QTextCursor m_beforeEditedEnd;
    int m_waitingKey = 0;
    Qt::KeyboardModifiers m_waitingModifiers;

    QMap<QString, QList<QTextEdit::ExtraSelection>> m_temporaryHighlights;
    // First, so that it follows every edit before anyone reads the text on it.
    DocumentTextMirror *m_textMirror;
    BlockFormatLayers *m_layers;
    SpellCheckLayer *m_spellCheck;
    LineNumberRuler *m_ruler;
    qreal m_scrollPastEndSpace = 0;
    int m_naturalScrollMaximum = 0;
    bool m_adjustingScrollRange = false;
    int m_lastCaretPosition = 0;
    Qt::LayoutDirection m_textDirection = Qt::LeftToRight;
    QColor m_caretColor; // invalid: the typing colour
    // The plain text view's own text control, whose caret blinks on a timer.
    QObject *m_textControl = nullptr;
    // The view blinks its caret itself: the text control's caret shows only
    // while it happens to blink on, not at once after a click or a caret move.
    CaretBlink *m_caretBlink;
    bool m_caretAreaUpdatePosted = false;
};
