/*
 * Builds the export dialog's widgets and binds them to the preview model and the save flow. A
 * click on a format segment goes to the model, whose exportFormatChanged comes back to
 * refreshFormat(), which sets the segment, the panes and the width. State changes of the save flow
 * go to refreshResult(), which lays a success or failure card over the dialog. Closing runs
 * through done(), which stops preview and export once. The constructor keeps an order: the layouts
 * and the footer exist before the panels and signal handlers that use them.
 */
#include "export_dialog/PDFExportPreviewSheet.h"

#include "export_dialog/ExportResultOverlay.h"
#include "export_dialog/ExportSaveFlow.h"
#include "export_dialog/ExportSettingsPanel.h"
#include "export_dialog/ExportSheetFooter.h"
#include "export_dialog/ExportPreviewPane.h"
#include "export_dialog/PageZoomOverlay.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/Icons.h"
#include "preview/FileManagerReveal.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QColor sheetBackground(0x10, 0x14, 0x1a);
const QColor secondaryText(0xc4, 0xc6, 0xd0);

QFrame *divider(QFrame::Shape shape, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(0x45, 0x47, 0x4b));
    line->setPalette(palette);
    return line;
}

// The order of the picker's options and their labels.
constexpr std::array<std::pair<ExportFormat, const char *>, 3> formatOptions{{
    {ExportFormat::pdf, "PDF"},
    {ExportFormat::docx, "DOCX"},
    {ExportFormat::html, "HTML"},
}};

} // namespace

PDFExportPreviewSheet::PDFExportPreviewSheet(std::shared_ptr<PDFPreviewViewModel> model, Callbacks callbacks,
                                             UserDefaults &defaults, QWidget *parent)
    : QDialog(parent)
    , m_model(std::move(model))
    , m_callbacks(std::move(callbacks))
    , m_flow(new ExportSaveFlow(m_model, defaults, this))
{
    setObjectName(QStringLiteral("exportDialog"));
    setWindowTitle(QStringLiteral("Export Document"));
    setWindowModality(Qt::WindowModal);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, sheetBackground);
    setPalette(palette);
    // The member is read here, since the parameter was moved from in the initialiser list.
    m_flow->setOnApply(m_callbacks.onApply);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // buildHeader() also creates m_formats, which refreshFormat() needs at the end of this
    // constructor.
    column->addWidget(buildHeader());
    column->addWidget(divider(QFrame::HLine, this));

    auto *body = new QHBoxLayout;
    body->setSpacing(0);
    m_previewPlace = new QWidget(this);
    m_previewPlace->setObjectName(QStringLiteral("previewPanePlace"));
    m_previewPlace->setFixedWidth(thumbnailPaneWidth);
    m_previewPlace->setAutoFillBackground(true);
    m_previewLayout = new QVBoxLayout(m_previewPlace);
    m_previewLayout->setContentsMargins(0, 0, 0, 0);
    m_previewDivider = divider(QFrame::VLine, this);
    auto *settingsPlace = new QWidget(this);
    settingsPlace->setObjectName(QStringLiteral("settingsPanelPlace"));
    m_settingsLayout = new QVBoxLayout(settingsPlace);
    m_settingsLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_previewPlace);
    body->addWidget(m_previewDivider);
    body->addWidget(settingsPlace, 1);
    column->addLayout(body, 1);

    column->addWidget(divider(QFrame::HLine, this));
    m_footer = new ExportSheetFooter(*m_flow, *m_model, [this] { cancelAction(); }, this);
    column->addWidget(m_footer);

    setSettingsPanel(new ExportSettingsPanel(*m_model, defaults));
    auto *pane = new ExportPreviewPane(*m_model, defaults);
    auto *zoom = new PageZoomOverlay(*m_model);
    // This connection belongs to these two widgets. A pane or overlay set later through the
    // setters has to be connected by its caller.
    connect(pane, &ExportPreviewPane::pageClicked, zoom, &PageZoomOverlay::open);
    setPreviewPane(pane);
    setPageOverlay(zoom);

    connect(m_model.get(), &PDFPreviewViewModel::exportFormatChanged, this, &PDFExportPreviewSheet::refreshFormat);
    connect(m_flow, &ExportSaveFlow::stateChanged, this, &PDFExportPreviewSheet::refreshResult);
    // No signal tells of the format the model already has, so the first checked segment, pane
    // visibility and size are set by a direct call.
    refreshFormat();
}

PDFExportPreviewSheet::~PDFExportPreviewSheet() = default;

QWidget *PDFExportPreviewSheet::buildHeader()
{
    auto *header = new QWidget(this);
    auto *row = new QHBoxLayout(header);

    auto *title = new QLabel(QStringLiteral("Export Document"), header);
    QFont titleFont = title->font();
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    row->addWidget(title);
    // Together with the stretch after the picker, this shares the spare width equally between its
    // two sides.
    row->addStretch(1);

    auto *picker = new QWidget(header);
    picker->setObjectName(QStringLiteral("formatPicker"));
    picker->setAccessibleName(QStringLiteral("Format"));
    picker->setFixedWidth(240);
    auto *segments = new QHBoxLayout(picker);
    segments->setContentsMargins(0, 0, 0, 0);
    segments->setSpacing(0);
    // A segmented control: the chosen format filled with the accent.
    picker->setStyleSheet(QStringLiteral(
        "QToolButton { background: #262a31; color: #c4c6d0; border: 1px solid #45474b; padding: 3px 0; }"
        "QToolButton:checked { background: #a9c7ff; color: #003063; border-color: #a9c7ff; }"
        "QToolButton:hover:!checked { background: #31353c; }"));
    m_formats = new QButtonGroup(this);
    m_formats->setExclusive(true);
    for (const auto &[format, label] : formatOptions) {
        auto *segment = new QToolButton(picker);
        segment->setText(QString::fromLatin1(label));
        segment->setCheckable(true);
        segment->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        segment->setFocusPolicy(Qt::TabFocus);
        // The enum's value serves as the button id, so a clicked id can be cast back to a format
        // and refreshFormat() can find the segment.
        m_formats->addButton(segment, int(format));
        segments->addWidget(segment);
    }
    // idClicked comes from a click and not from setChecked(), so refreshFormat() checking a
    // segment does not call back into the model.
    connect(m_formats, &QButtonGroup::idClicked, this,
            [this](int id) { m_model->setExportFormat(static_cast<ExportFormat>(id)); });
    row->addWidget(picker);
    row->addStretch(1);

    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setIcon(Icons::pixmap(QStringLiteral("xmark.circle.fill"), 20, secondaryText, devicePixelRatioF()));
    close->setIconSize(QSize(20, 20));
    close->setFocusPolicy(Qt::NoFocus);
    connect(close, &QToolButton::clicked, this, &PDFExportPreviewSheet::cancelAction);
    row->addWidget(close);
    return header;
}

// Takes an ExportFormat as int, the id given in buildHeader(). An id without a segment gives null.
QAbstractButton *PDFExportPreviewSheet::formatButton(int format) const
{
    return m_formats->button(format);
}

int PDFExportPreviewSheet::sheetWidth() const
{
    return m_model->exportFormat() == ExportFormat::pdf ? pdfSheetWidth : docxSheetWidth;
}

void PDFExportPreviewSheet::refreshFormat()
{
    const bool pdf = m_model->exportFormat() == ExportFormat::pdf;
    if (QAbstractButton *button = m_formats->button(int(m_model->exportFormat())))
        button->setChecked(true);
    m_previewPlace->setVisible(pdf);
    m_previewDivider->setVisible(pdf);
    // pos() and move() both measure the window manager's frame, whose
    // title bar geometry() leaves out: a top taken from geometry() and
    // handed to move() let the dialog sink by a title bar at every change.
    const QPoint framePos = pos();
    // Read before setFixedSize(), which changes width() at once. From PDF to DOCX the width goes
    // from 900 to 480, so the dialog moves right by (900 - 480) / 2 = 210; the way back gives
    // -210.
    const int widthBefore = width();
    setFixedSize(sheetWidth(), sheetHeight);
    // Stays centred where it was, at the same top, when the width changes.
    if (isVisible() && widthBefore != width())
        move(framePos.x() + (widthBefore - width()) / 2, framePos.y());
}

// The old pane is deleted before the new one is taken over. If it was already destroyed elsewhere,
// the QPointer is null and the delete does nothing. The layout makes the new pane a child of
// m_previewPlace; null leaves the place empty.
void PDFExportPreviewSheet::setPreviewPane(QWidget *pane)
{
    delete m_previewPane.data();
    m_previewPane = pane;
    if (pane)
        m_previewLayout->addWidget(pane);
}

void PDFExportPreviewSheet::setSettingsPanel(QWidget *panel)
{
    delete m_settingsPanel.data();
    m_settingsPanel = panel;
    if (panel)
        m_settingsLayout->addWidget(panel);
}

void PDFExportPreviewSheet::setPageOverlay(QWidget *overlay)
{
    delete m_pageOverlay.data();
    m_pageOverlay = overlay;
    if (overlay) {
        // setParent() hides a widget, so an overlay handed over while the dialog is open has to be
        // shown afterwards. No layout holds it; its size comes from placeOverlays().
        overlay->setParent(this);
        placeOverlays();
    }
}

// The order of the two raise() calls sets the stacking: the page overlay is raised last and so
// covers the result card. Either may be null, as during construction.
void PDFExportPreviewSheet::placeOverlays()
{
    if (m_result) {
        m_result->setGeometry(rect());
        m_result->raise();
    }
    if (m_pageOverlay) {
        m_pageOverlay->setGeometry(rect());
        m_pageOverlay->raise();
    }
}

void PDFExportPreviewSheet::refreshResult()
{
    const ExportState &state = m_flow->state();
    const bool showsCard = state.kind == ExportState::Kind::success || state.kind == ExportState::Kind::failed;
    // The old card goes first whatever the new state is, so a second failure replaces the first
    // card instead of lying on top of it. Enter then belongs to the Export button again.
    if (m_result) {
        delete m_result.data();
        m_footer->exportButton()->setDefault(true);
    }
    if (!showsCard)
        return;
    if (state.kind == ExportState::Kind::success) {
        // Copied, because the card's callbacks run later, when the flow's state may have changed.
        const QString path = state.filePath;
        m_result = ExportResultOverlay::success(
            path, {[this] { accept(); }, [this, path] {
                       if (m_callbacks.onReveal)
                           m_callbacks.onReveal(path);
                       else
                           revealInFileManager(path);
                       accept();
                   }},
            this);
    } else {
        // Going back to idle keeps the dialog open for another try, and the card is removed when
        // stateChanged arrives. The second callback closes the dialog.
        m_result = ExportResultOverlay::failure(
            state.message, {[this] { m_flow->setState(ExportState::idle()); }, [this] { cancelAction(); }}, this);
    }
    placeOverlays();
}

void PDFExportPreviewSheet::cancelAction()
{
    if (m_closing)
        return;
    // Runs while the dialog is still open. Should the callback call done() itself, the done()
    // below returns at its m_closing test.
    if (m_callbacks.onCancel)
        m_callbacks.onCancel();
    done(QDialog::Rejected);
}

// Goes to done() by way of cancelAction() and not through QDialog::reject(), so onCancel is called
// for these ways of closing too.
void PDFExportPreviewSheet::reject()
{
    // Escape and the window manager's close button.
    cancelAction();
}

void PDFExportPreviewSheet::done(int result)
{
    if (m_closing)
        return;
    // Set before the cancels, whose signals could otherwise lead back in here. It is not reset, so
    // one instance serves for one showing.
    m_closing = true;
    // However the dialog closes: no preview work and no export run on.
    m_model->cancelPreview();
    m_flow->cancelExport();
    QDialog::done(result);
}

// A show event can come more than once, for example after the window was minimised. m_started
// keeps a later one from generating the preview again.
void PDFExportPreviewSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_started) {
        m_started = true;
        m_model->startPreview();
    }
}

void PDFExportPreviewSheet::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The overlays are in no layout, so they have to be fitted to the new size here.
    placeOverlays();
}
