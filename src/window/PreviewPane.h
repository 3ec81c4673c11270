#pragma once

#include "document/DocumentType.h"
#include "preview/PreviewPaneView.h"
#include "window/WindowSlot.h"

#include <QWidget>

#include <functional>

class DocumentTypeSuggestionChip;
class QLabel;
class SlotHost;

// The output side of a document window: the preview pane bar (a slot) above
// the web preview, and the chip that offers another document type while the
// text looks like one. The pane builds the web preview from the window's
// state, settings and view model and hands it every change. A new value of
// WindowState::previewReloadTrigger replaces the web preview and its
// coordinator with fresh ones (and renders the text as it is now); the state
// then holds the new coordinator, so scroll sync follows it.
class PreviewPane : public QWidget
{
    Q_OBJECT

public:
    // Called for every web preview the pane makes (the first one and each
    // reload), to wire its file actions and wikilinks into the window.
    using WireWebPreview = std::function<void(PreviewPaneView *)>;

    PreviewPane(const WindowSlotContext &window, WireWebPreview wire, QWidget *parent = nullptr);

    SlotHost *paneBar() const { return m_paneBar; }
    PreviewPaneView *webPreview() const { return m_webPreview; }
    DocumentTypeSuggestionChip *suggestionChip() const { return m_chip; }
    // The line shown while a large document's preview does not follow edits.
    QLabel *pausedNotice() const { return m_pausedNotice; }
    // The line above the page while it leaves out the note's own styles.
    QLabel *stylesLeftOutNotice() const { return m_stylesLeftOutNotice; }

    // The PDF pages replace the page exactly while the PDF preview is on,
    // there are PDF bytes and the document is not HTML.
    static bool showsPDFPages(bool showPDFPreview, const QByteArray &pdfData, DocumentType type);
    // What the web preview is given for the window as it stands.
    PreviewPaneView::Inputs currentInputs() const;
    // Puts `line` (a notice the window keeps) in the pane between its bar
    // and the page, where it hides none of the page.
    void addLineAbovePage(QWidget *line);
    // The document's tab shows: a first page held back while it was not on
    // screen loads (also while the preview itself is hidden, so that showing
    // it later shows the page at once).
    void releaseFirstPage();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeWebPreview();
    void refresh();
    void refreshChip();
    void placeChip();
    void placePausedNotice();

    WindowSlotContext m_window;
    WireWebPreview m_wire;
    SlotHost *m_paneBar;
    PreviewPaneView *m_webPreview = nullptr;
    DocumentTypeSuggestionChip *m_chip;
    QLabel *m_pausedNotice;
    QLabel *m_stylesLeftOutNotice;
};
