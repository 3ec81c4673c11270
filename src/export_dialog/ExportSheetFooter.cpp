/*
 * Shows an export's progress beside the Cancel, Apply and export buttons and turns clicks into
 * calls on the flow. A click does not alter the bar directly: the flow or the model signals a
 * change, and refresh() reads both again and sets texts, visibility and enabled states. It ends in
 * placeProgress(), which a resize calls as well and which moves the progress between the button
 * row and a line above it. The flow and the model are held by reference, so they have to outlive
 * this widget.
 */
#include "export_dialog/ExportSheetFooter.h"

#include "export_dialog/ExportSaveFlow.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/Icons.h"
#include "style/Spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor secondaryText(0xc4, 0xc6, 0xd0);

QLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Keeps QLabel from detecting markup in the text and rendering it.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, secondaryText);
    label->setPalette(palette);
    return label;
}

} // namespace

ExportSheetFooter::ExportSheetFooter(ExportSaveFlow &flow, PDFPreviewViewModel &model,
                                     std::function<void()> cancelAction, QWidget *parent)
    : QWidget(parent)
    , m_flow(flow)
    , m_model(model)
{
    auto *column = new QVBoxLayout(this);
    // The upper line starts out empty; placeProgress() moves the progress into it when the button
    // row gets too narrow.
    m_progressLine = new QHBoxLayout;
    m_row = new QHBoxLayout;
    m_progressLine->setContentsMargins(0, 0, 0, 0);
    m_row->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_progressLine);
    column->addLayout(m_row);
    QHBoxLayout *row = m_row;

    m_progress = new QWidget(this);
    auto *progressRow = new QHBoxLayout(m_progress);
    progressRow->setContentsMargins(0, 0, 0, 0);
    progressRow->setSpacing(8);
    m_progressBar = new QProgressBar(m_progress);
    // Counts thousandths of the state's 0 to 1 progress, so 0.25 sets the bar to 250.
    m_progressBar->setRange(0, 1000);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedWidth(100);
    m_progressBar->setFixedHeight(6);
    m_progressText = captionLabel(QString(), m_progress);
    m_progressText->setObjectName(QStringLiteral("exportProgressText"));
    progressRow->addWidget(m_progressBar);
    progressRow->addWidget(m_progressText);
    progressRow->addStretch(1);
    row->addWidget(m_progress);

    m_applied = new QWidget(this);
    m_applied->setObjectName(QStringLiteral("settingsSavedFeedback"));
    auto *appliedRow = new QHBoxLayout(m_applied);
    appliedRow->setContentsMargins(0, 0, 0, 0);
    appliedRow->setSpacing(6);
    auto *check = new QLabel(m_applied);
    check->setPixmap(Icons::pixmap(QStringLiteral("checkmark.circle.fill"), 14, QColor(0x34, 0xc7, 0x59),
                                   devicePixelRatioF()));
    appliedRow->addWidget(check);
    appliedRow->addWidget(captionLabel(QStringLiteral("Settings saved"), m_applied));
    row->addWidget(m_applied);

    // Pushes the buttons to the right edge whether or not the progress or the feedback is showing.
    row->addStretch(1);

    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_apply = new QPushButton(QStringLiteral("Apply"), this);
    m_apply->setToolTip(QStringLiteral("Save settings without exporting"));
    m_export = new QPushButton(this);
    m_export->setObjectName(QStringLiteral("exportButton"));
    // This layout places only the spinner, over the button's left edge. The button draws its own
    // text, and refresh() starts the busy label with three spaces so that the words clear the
    // spinner.
    auto *exportRow = new QHBoxLayout(m_export);
    exportRow->setContentsMargins(8, 0, 0, 0);
    m_exportSpinner = new Spinner(12, m_export);
    exportRow->addWidget(m_exportSpinner, 0, Qt::AlignLeft | Qt::AlignVCenter);
    exportRow->addStretch(1);
    for (QPushButton *button : {m_cancel, m_apply, m_export}) {
        // Push buttons in a dialog are auto-default and take Return while they have the focus.
        // With that off, Return stays with the export button, the default set below.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    m_export->setDefault(true);
    // The prominent button of the bar.
    m_export->setStyleSheet(QStringLiteral(
        "QPushButton { background: #a9c7ff; color: #003063; border: none; border-radius: 5px; padding: 4px 12px; }"
        "QPushButton:disabled { background: #31353c; color: #8a8da8; }"));

    // While preparing or saving, neither branch applies and the click does nothing. An empty
    // `cancelAction` is allowed and also leaves the click without effect.
    connect(m_cancel, &QPushButton::clicked, this, [this, cancelAction = std::move(cancelAction)] {
        if (m_flow.canCancelExport())
            m_flow.cancelExport();
        else if (!m_flow.state().isBusy() && cancelAction)
            cancelAction();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] {
        if (!m_flow.state().isBusy())
            m_flow.applySettings();
    });
    // Needs no busy check of its own, since performExport() ignores calls during an export.
    connect(m_export, &QPushButton::clicked, this, [this] { m_flow.performExport(); });

    connect(&flow, &ExportSaveFlow::stateChanged, this, &ExportSheetFooter::refresh);
    connect(&flow, &ExportSaveFlow::showAppliedFeedbackChanged, this, &ExportSheetFooter::refresh);
    connect(&model, &PDFPreviewViewModel::exportFormatChanged, this, &ExportSheetFooter::refresh);
    // When the preview finishes, nothing changes in the flow; without this connection the PDF
    // export button would stay disabled.
    connect(&model, &PDFPreviewViewModel::isGeneratingChanged, this, &ExportSheetFooter::refresh);
    // Gives the export button its first label and hides the progress and the feedback until they
    // apply.
    refresh();
}

void ExportSheetFooter::refresh()
{
    const ExportState &state = m_flow.state();
    const bool busy = state.isBusy();
    const ExportFormat format = m_model.exportFormat();

    // The text accompanies all three busy states, the bar only generating, the one state that
    // carries a fraction.
    m_progress->setVisible(busy);
    m_progressBar->setVisible(state.kind == ExportState::Kind::generating);
    m_progressBar->setValue(int(state.progress * 1000));
    m_progressText->setText(ExportWords::progressText(state, format));
    m_applied->setVisible(m_flow.showAppliedFeedback());

    // Cancel stays usable while the contents are produced: it stops them.
    m_cancel->setEnabled(!busy || m_flow.canCancelExport());
    m_apply->setEnabled(!busy);
    // The PDF export waits for the preview it will reuse.
    m_export->setEnabled(!busy && !(format == ExportFormat::pdf && m_model.isGenerating()));
    m_exportSpinner->setVisible(busy);
    m_export->setText(busy ? QStringLiteral("   ") + ExportWords::busyButtonLabel(state)
                           : ExportWords::exportButtonLabel(format));
    // Comes last because it measures the texts and visibility set above.
    placeProgress();
}

// Asks the layout instead of keeping a flag: indexOf() gives -1 unless the progress sits in the
// upper line.
bool ExportSheetFooter::isProgressOnItsOwnLine() const
{
    return m_progressLine->indexOf(m_progress) >= 0;
}

void ExportSheetFooter::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeProgress();
}

// Chooses the line for the progress by comparing the width of a complete one-line bar with the
// width at hand, and moves the widget only if the answer differs from where it is now.
void ExportSheetFooter::placeProgress()
{
    // The one-line bar: its insets, then the progress, the feedback and the
    // three buttons with the row's spacing between them.
    const QMargins insets = layout()->contentsMargins();
    // The progress counts at its size hint whichever line holds it, so moving it does not change
    // the result and it cannot flip back and forth at one width.
    int oneLine = insets.left() + insets.right() + m_progress->sizeHint().width();
    for (QWidget *item : {m_applied, static_cast<QWidget *>(m_cancel), static_cast<QWidget *>(m_apply),
                          static_cast<QWidget *>(m_export)}) {
        // isVisible() would be false for every item until the window is shown, and their widths
        // would be missing from the sum; isHidden() tells only whether the item itself was hidden.
        if (!item->isHidden())
            oneLine += m_row->spacing() + item->sizeHint().width();
    }
    // With insets of 20 in total, a progress of 260 and three buttons of 80 at a spacing of 6, the
    // bar needs 20 + 260 + 3 * 86 = 538: it stays on one line at 538 and splits at 537.
    const bool ownLine = !m_progress->isHidden() && oneLine > width();
    if (ownLine == isProgressOnItsOwnLine())
        return;
    if (ownLine) {
        m_row->removeWidget(m_progress);
        m_progressLine->addWidget(m_progress);
    } else {
        m_progressLine->removeWidget(m_progress);
        // Index 0 puts it back ahead of the feedback and the stretch, at the left edge. The widget
        // stays a child of the footer throughout; only the layout holding it changes.
        m_row->insertWidget(0, m_progress);
    }
}
