#include "window/PreviewPane.h"

#include "preview/DocumentViewModel.h"
#include "preview/PreviewPaneCoordinator.h"
#include "style/StyleKit.h"
#include "vault/VaultManager.h"
#include "window/DocumentTypeSuggestionChip.h"
#include "window/PaneLayout.h"
#include "window/SharedWindowSettings.h"
#include "window/SlotHost.h"
#include "window/WindowState.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Below the pane bar's place, also in focus mode when the bar is gone.
constexpr int chipTop = int(PaneLayout::toolbarHeight) + 8;

// The preview's notices are one small line of plain text on a raised surface.
QLabel *makeNotice(const QString &text, const QString &objectName, QWidget *parent)
{
    auto *notice = new QLabel(text, parent);
    notice->setTextFormat(Qt::PlainText);
    notice->setObjectName(objectName);
    notice->setContentsMargins(10, 4, 10, 4);
    notice->setAutoFillBackground(true);
    QPalette colours = notice->palette();
    colours.setColor(QPalette::Window, StyleKit::styleSurfaceHigh());
    colours.setColor(QPalette::WindowText, StyleKit::styleTextPrimary());
    notice->setPalette(colours);
    return notice;
}

} // namespace

PreviewPane::PreviewPane(const WindowSlotContext &window, WireWebPreview wire, QWidget *parent)
    : QWidget(parent)
    , m_window(window)
    , m_wire(std::move(wire))
    , m_paneBar(new SlotHost(this))
    , m_chip(new DocumentTypeSuggestionChip(this))
    , m_pausedNotice(makeNotice(tr("Live preview paused for large documents — ↻ to refresh"),
                                QStringLiteral("livePreviewPausedNotice"), this))
    , m_stylesLeftOutNotice(makeNotice(tr("This note's own styles are not applied because it embeds another note."),
                                       QStringLiteral("documentStylesLeftOutNotice"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_paneBar);
    // A line of the pane above the page, so that it hides none of it; shown
    // while the condition holds, not again for every render.
    m_stylesLeftOutNotice->setWordWrap(true);
    m_stylesLeftOutNotice->setVisible(window.viewModel->documentStylesLeftOut());
    layout->addWidget(m_stylesLeftOutNotice);
    makeWebPreview();

    WindowState *state = window.state;
    DocumentViewModel *model = window.viewModel;
    connect(model, &DocumentViewModel::renderedHTMLChanged, this, &PreviewPane::refresh);
    connect(model, &DocumentViewModel::documentTypeChanged, this, &PreviewPane::refresh);
    connect(model, &DocumentViewModel::documentFileURLChanged, this, &PreviewPane::refresh);
    connect(model, &DocumentViewModel::selectedThemeChanged, this, &PreviewPane::refresh);
    for (auto signal : {&WindowState::previewZoomLevelChanged, &WindowState::showPDFPreviewChanged,
                        &WindowState::previewPDFDataChanged})
        connect(state, signal, this, &PreviewPane::refresh);
    connect(window.settings, &SharedWindowSettings::editorChanged, this, &PreviewPane::refresh);
    connect(window.settings, &SharedWindowSettings::pdfPreviewGridLayoutChanged, this, &PreviewPane::refresh);
    connect(state, &WindowState::previewReloadTriggerChanged, this, &PreviewPane::makeWebPreview);
    // ↻ shows the text as it is now, also where the preview stopped following it.
    connect(state, &WindowState::previewReloadTriggerChanged, model, &DocumentViewModel::refreshPreview);

    connect(model, &DocumentViewModel::livePreviewPausedChanged, this, &PreviewPane::placePausedNotice);
    connect(model, &DocumentViewModel::documentStylesLeftOutChanged, m_stylesLeftOutNotice, [this, model] {
        m_stylesLeftOutNotice->setVisible(model->documentStylesLeftOut());
        placeChip();
    });
    placePausedNotice();
    connect(state, &WindowState::isFocusModeChanged, this,
            [this, state] { m_paneBar->setAllowed(!state->isFocusMode()); });
    m_paneBar->setAllowed(!state->isFocusMode());

    connect(model, &DocumentViewModel::suggestedDocumentTypeChanged, this, &PreviewPane::refreshChip);
    connect(model, &DocumentViewModel::documentTypeChanged, this, &PreviewPane::refreshChip);
    connect(m_chip, &QAbstractButton::clicked, model, [this, model] {
        if (model->suggestedDocumentType())
            model->overrideDocumentType(*model->suggestedDocumentType());
    });
    refreshChip();
}

bool PreviewPane::showsPDFPages(bool showPDFPreview, const QByteArray &pdfData, DocumentType type)
{
    return showPDFPreview && !pdfData.isEmpty() && type != DocumentType::html;
}

PreviewPaneView::Inputs PreviewPane::currentInputs() const
{
    const DocumentViewModel *model = m_window.viewModel;
    const WindowState *state = m_window.state;
    PreviewPaneView::Inputs inputs;
    inputs.html = model->renderedHTML();
    inputs.blocks = model->renderedPageBlocks();
    inputs.scope = model->renderedPageScope();
    inputs.documentURL = model->documentFileURL();
    inputs.isProgramPage = model->renderedHTMLIsProgramPage();
    inputs.scrollPastEnd = m_window.settings->editor().scrollPastEnd;
    inputs.zoomLevel = state->previewZoomLevel();
    inputs.showPDFPreview = showsPDFPages(state->showPDFPreview(), state->previewPDFData(), model->documentType());
    if (inputs.showPDFPreview)
        inputs.pdfData = state->previewPDFData();
    inputs.pdfGridLayout = m_window.settings->pdfPreviewGridLayout();
    inputs.backgroundColor = QColor(model->selectedTheme().backgroundColor.trimmed());
    return inputs;
}

void PreviewPane::makeWebPreview()
{
    // A reload starts from nothing: a new web view and coordinator, which
    // load the page from scratch, at the place the old one was scrolled to.
    const double scrolled = m_webPreview ? m_webPreview->coordinator()->scrollFraction() : 0;
    QPointer<WindowState> state = m_window.state;
    PreviewPaneView::Inputs inputs = currentInputs();
    // A document opened behind the tab shown (or in a window not shown yet)
    // starts its page, and the renderer behind it, once its tab shows.
    inputs.holdFirstPage = !m_window.window || !m_window.window->isVisible();
    auto *fresh = new PreviewPaneView(inputs, &VaultManager::shared(),
                                      [state](PreviewPaneCoordinator *coordinator) {
                                          if (state)
                                              state->setPreviewCoordinator(coordinator);
                                      });
    auto *box = static_cast<QVBoxLayout *>(layout());
    if (m_webPreview) {
        box->replaceWidget(m_webPreview, fresh);
        delete m_webPreview;
    } else {
        box->addWidget(fresh, 1);
    }
    box->setStretchFactor(fresh, 1);
    m_webPreview = fresh;
    fresh->coordinator()->restoreScrollOnLoad(scrolled);
    // What the page takes to show a new page sets the pace of the renders.
    connect(fresh->coordinator(), &PreviewPaneCoordinator::pageUpdated, m_window.viewModel,
            &DocumentViewModel::notePageUpdated);
    // Known at once too, so scroll sync reaches the new page before the
    // ready call.
    m_window.state->setPreviewCoordinator(fresh->coordinator());
    if (m_wire)
        m_wire(fresh);
    // The new view was added last: the lines over the page go back on top.
    m_chip->raise();
    m_pausedNotice->raise();
}

void PreviewPane::addLineAbovePage(QWidget *line)
{
    auto *box = static_cast<QVBoxLayout *>(layout());
    box->insertWidget(box->indexOf(m_webPreview), line);
}

void PreviewPane::releaseFirstPage()
{
    m_webPreview->releaseFirstPage();
}

void PreviewPane::refresh()
{
    m_webPreview->update(currentInputs());
}

void PreviewPane::refreshChip()
{
    const std::optional<DocumentType> suggestion = m_window.viewModel->suggestedDocumentType();
    if (suggestion)
        m_chip->setSuggestedType(*suggestion);
    m_chip->setVisible(suggestion.has_value());
    placeChip();
}

void PreviewPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeChip();
    placePausedNotice();
}

void PreviewPane::placePausedNotice()
{
    m_pausedNotice->setVisible(m_window.viewModel->livePreviewPaused());
    const QSize size = m_pausedNotice->sizeHint().boundedTo(QSize(width() - 16, height()));
    m_pausedNotice->setGeometry((width() - size.width()) / 2, height() - size.height() - 8, size.width(), size.height());
    m_pausedNotice->raise();
}

void PreviewPane::placeChip()
{
    const QSize size = m_chip->sizeHint();
    // Over the page, under the line above it when that is shown.
    const int below = m_stylesLeftOutNotice->isVisibleTo(this) ? m_stylesLeftOutNotice->heightForWidth(width()) : 0;
    const int top = chipTop + below;
    m_chip->setGeometry((width() - size.width()) / 2, top, size.width(), size.height());
    m_chip->raise();
}
