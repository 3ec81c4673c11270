#pragma once

#include "document/DocumentType.h"
#include "window/WindowSlot.h"

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class MarkdownEditorCoordinator;
class MarkdownEditorView;
class SlotHost;
class StreamLockNotice;
class WindowState;

// The source side of a document window: the editor pane bar, the find bar
// and the Markdown editor, top to bottom; over them the AI streaming bar
// (top edge) with, once a key is dropped while it streams, the notice that
// the editor is locked, the AI undo pill (bottom centre) and the template picker
// (over the editor of a blank untitled document). The bars, the picker and
// the find bar are other parts' widgets in slots; the pane builds the
// editor from the window's state and settings and does what the window does
// with the editor's callbacks. It keeps no state of its own: what it shows
// follows WindowState, SharedWindowSettings and the DocumentViewModel.
class EditorPane : public QWidget
{
    Q_OBJECT

public:
    // Where pasted and dropped images go; each gives the Markdown that refers
    // to the image, or none.
    struct ImageStore
    {
        std::function<std::optional<QString>(const QImage &)> saveImage;
        std::function<std::optional<QString>(const QString &path)> placeImageFile;
    };

    // `window` is the window's state, settings and model.
    EditorPane(const WindowSlotContext &window, const QString &text, const QString &filePath, ImageStore images,
               QWidget *parent = nullptr);

    MarkdownEditorView *editor() const { return m_editor; }
    SlotHost *paneBar() const { return m_paneBar; }
    SlotHost *findBar() const { return m_findBar; }
    SlotHost *streamingBar() const { return m_streamingBar; }
    SlotHost *undoPill() const { return m_undoPill; }
    // Shown while an answer streams into the editor once the editor dropped
    // a key or a click.
    StreamLockNotice *lockNotice() const { return m_lockNotice; }
    SlotHost *templatePicker() const { return m_templatePicker; }

    // A text from outside the editor (a template, the file read again): the
    // editor shows it and the view model gets it, as after an edit, but the
    // document is not marked as changed by it.
    void setText(const QString &text);
    // The document's file (empty while untitled): the editor's document URL
    // and, for code, the highlighting language follow it.
    void setFilePath(const QString &filePath);

    // The language the editor colours a document in: by its type, and for
    // code by the lower-cased extension of its file; "plaintext" for code
    // without a file or with an extension no grammar knows.
    static QString highlightLanguage(DocumentType type, const QString &filePath);
    // Where the editor's scrolling goes: nowhere while sync is off, else the
    // preview follows by fraction, or by source line with line-based sync.
    enum class ScrollSync { none, byFraction, bySourceLine };
    static ScrollSync scrollSync(bool scrollSyncEnabled, bool useLineBasedScrollSync);
    // The template picker covers the editor of a document that is blank
    // (white space only), has never been saved and is not in focus mode,
    // unless the user has set it aside for that blank text.
    static bool showsTemplatePicker(bool isBlank, bool hasFile, bool isFocusMode, bool setAside = false);
    bool isTemplatePickerShown() const;
    // The user starts writing without a template (a click in the editor's
    // place, a key typed there): the picker goes and the caret waits at the
    // end of the text, the focus in the editor. It stays away while the text
    // stays blank; emptied again after holding something, it comes back.
    void setTemplatePickerAside();
    // Puts the keyboard focus in the editor's text, the caret at its end.
    void focusEditorAtEnd();

    // What the window floats over the pane's bottom (its toasts, such as the
    // recording capsule), in the pane's coordinates, asked at every
    // placement: the AI undo pill goes above it, so both show.
    void setBottomObstacle(std::function<QRect()> obstacle) { m_bottomObstacle = std::move(obstacle); }
    // Places the streaming bar, the template picker and the undo pill anew.
    void placeOverlays();

Q_SIGNALS:
    // After every change of the document's text (an edit or setText), once
    // the view model knows of it. The text is the window's text(): read it
    // only when needed, a key must not cost a copy of a long document.
    void textChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void takeCoordinator(MarkdownEditorCoordinator *coordinator);
    void refreshConfiguration();
    void refreshLayers();
    void noteTextChanged();
    void followModifiedState(WindowState *state);
    void refreshSelection();
    void advanceStreamingBar();

    WindowSlotContext m_window;
    QString m_filePath;
    MarkdownEditorView *m_editor;
    SlotHost *m_paneBar;
    // Keeps the find bar below where the pane bar would be while focus mode
    // hides the bar.
    QWidget *m_findBarInset;
    SlotHost *m_findBar;
    SlotHost *m_streamingBar;
    SlotHost *m_undoPill;
    SlotHost *m_templatePicker;
    StreamLockNotice *m_lockNotice;
    // The picker was set aside; the text was blank at the last edit.
    bool m_pickerAside = false;
    bool m_textWasBlank = true;
    std::function<QRect()> m_bottomObstacle;
};
