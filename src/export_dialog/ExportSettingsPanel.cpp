/*
 * Stacks the settings sections in one scrolling column and keeps them in step with the model. Four
 * of the model's signals run refresh(), which has each section read the model again; three more
 * frequent ones go to the page range section alone. No values are passed along with a signal, so a
 * section shows whatever the model holds when it is refreshed.
 */
#include "export_dialog/ExportSettingsPanel.h"

#include "export_dialog/ExportPanelSections.h"
#include "export_dialog/PDFPreviewViewModel.h"

#include <QFrame>
#include <QVBoxLayout>

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    // A plain frame line is drawn in the palette's WindowText colour, so the grey has to be set
    // there.
    QPalette palette = line->palette();
    palette.setColor(QPalette::WindowText, QColor(0x45, 0x47, 0x4b));
    line->setPalette(palette);
    return line;
}

} // namespace

ExportSettingsPanel::ExportSettingsPanel(PDFPreviewViewModel &model, UserDefaults &defaults, QWidget *parent)
    : QScrollArea(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("exportSettingsPanel"));
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Has no parent yet: setWidget() below hands it to the scroll area, which then owns it
    // together with the sections and dividers inside.
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);
    m_pageSetup = new PageSetupSection(model, content);
    m_margins = new MarginsSection(model, content);
    m_appearance = new AppearanceSection(model, content);
    m_options = new OptionsSection(model, defaults, content);
    // Kept in a member, unlike the other dividers, because refresh() has to hide it along with the
    // page range.
    m_pageRangeDivider = divider(content);
    m_pageRange = new PageRangeSection(model, content);
    column->addWidget(m_pageSetup);
    column->addWidget(divider(content));
    column->addWidget(m_margins);
    column->addWidget(divider(content));
    column->addWidget(m_appearance);
    column->addWidget(divider(content));
    column->addWidget(m_options);
    column->addWidget(m_pageRangeDivider);
    column->addWidget(m_pageRange);
    column->addStretch(1);
    setWidget(content);
    viewport()->setAutoFillBackground(false);

    for (auto signal : {&PDFPreviewViewModel::settingsChanged, &PDFPreviewViewModel::exportFormatChanged,
                        &PDFPreviewViewModel::rememberSettingsChanged, &PDFPreviewViewModel::contentAnalysisChanged})
        connect(&model, signal, this, &ExportSettingsPanel::refresh);
    // Pages arrive many times per preview; only the page estimate reads them.
    for (auto signal : {&PDFPreviewViewModel::thumbnailsChanged, &PDFPreviewViewModel::pageCountChanged,
                        &PDFPreviewViewModel::isGeneratingChanged})
        connect(&model, signal, m_pageRange, &PageRangeSection::refresh);
    // The signals report later changes only, so the visibility for the starting format is applied
    // here.
    refresh();
}

void ExportSettingsPanel::refresh()
{
    const bool pdf = m_model.exportFormat() == ExportFormat::pdf;
    m_pageRangeDivider->setVisible(pdf);
    m_pageRange->setVisible(pdf);
    // The hidden page range is refreshed too, so it is current when the format returns to PDF. The
    // casts give the braced list a single element type, which five different classes would not.
    for (PanelSection *section : {static_cast<PanelSection *>(m_pageSetup), static_cast<PanelSection *>(m_margins),
                                  static_cast<PanelSection *>(m_appearance), static_cast<PanelSection *>(m_options),
                                  static_cast<PanelSection *>(m_pageRange)})
        section->refresh();
}
