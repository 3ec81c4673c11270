/*
 * Builds the PDF-only block for pagination and page numbers, followed by the remember box and the
 * reset button. User actions go to the model, through write() for the settings and by a direct
 * call for the remember flag. refresh() reads the model back and decides what shows, in nested
 * steps: the block needs the PDF format, the page number box needs pagination, and the number
 * options need both pagination and page numbers. resetAll() also works on the stored settings.
 */
#include "export_dialog/ExportPanelSections.h"

#include "export/settings/ExportSettingsManager.h"
#include "export_dialog/PDFPreviewViewModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

using namespace ExportPanelWidgets;

OptionsSection::OptionsSection(PDFPreviewViewModel &model, UserDefaults &defaults, QWidget *parent)
    : PanelSection(model, parent)
    , m_defaults(defaults)
{
    QVBoxLayout *column = sectionColumn(12);
    column->addWidget(sectionTitle(QStringLiteral("Options"), this));

    // One container for everything that applies to PDF, so refresh() can show or hide it all with
    // a single call.
    m_pdfOnly = new QWidget(this);
    auto *pdf = new QVBoxLayout(m_pdfOnly);
    pdf->setContentsMargins(0, 0, 0, 0);
    pdf->setSpacing(12);
    auto *pagination = new QVBoxLayout;
    pagination->setSpacing(4);
    m_paginated = new QCheckBox(QStringLiteral("Paginated"), m_pdfOnly);
    // clicked() comes from the user and not from setChecked(), so refresh() can set the check
    // boxes without a blocker and without writing back to the model.
    connect(m_paginated, &QCheckBox::clicked, this,
            [this](bool on) { write([on](ExportSettings &s) { s.pdfOptions.paginated = on; }); });
    m_tip = secondaryLabel(QStringLiteral("Tip: Increase margins or choose a larger page size if text wrapping occurs"),
                           m_pdfOnly, 0.85);
    m_tip->setWordWrap(true);
    pagination->addWidget(m_paginated);
    pagination->addWidget(m_tip);
    pdf->addLayout(pagination);

    m_pageNumbers = new QCheckBox(QStringLiteral("Include page numbers"), m_pdfOnly);
    connect(m_pageNumbers, &QCheckBox::clicked, this,
            [this](bool on) { write([on](ExportSettings &s) { s.pageNumbers.enabled = on; }); });
    pdf->addWidget(m_pageNumbers);

    m_numberOptions = new QWidget(m_pdfOnly);
    auto *numbers = new QVBoxLayout(m_numberOptions);
    numbers->setContentsMargins(20, 0, 0, 0);
    numbers->setSpacing(10);
    m_position = new QComboBox;
    m_position->setFixedWidth(140);
    // Each entry carries its enum value as item data. The slot and refresh() go by that value and
    // not by the index, so the entries can be reordered freely.
    for (const auto &[label, position] : ExportPanelRules::pageNumberPositions())
        m_position->addItem(label, int(position));
    // activated() reports the user's choice, even of the entry already selected; setCurrentIndex()
    // does not emit it.
    connect(m_position, &QComboBox::activated, this, [this](int index) {
        const auto position = static_cast<PageNumberPosition>(m_position->itemData(index).toInt());
        write([position](ExportSettings &s) { s.pageNumbers.position = position; });
    });
    numbers->addWidget(labelledRow(QStringLiteral("Position"), m_position, m_numberOptions));
    m_format = new QComboBox;
    m_format->setFixedWidth(140);
    for (const auto &[label, format] : ExportPanelRules::pageNumberFormats())
        m_format->addItem(label, int(format));
    connect(m_format, &QComboBox::activated, this, [this](int index) {
        const auto format = static_cast<PageNumberFormat>(m_format->itemData(index).toInt());
        write([format](ExportSettings &s) { s.pageNumbers.format = format; });
    });
    numbers->addWidget(labelledRow(QStringLiteral("Format"), m_format, m_numberOptions));
    auto *start = new QWidget;
    auto *startRow = new QHBoxLayout(start);
    startRow->setContentsMargins(0, 0, 0, 0);
    m_startLabel = new QLabel(start);
    m_startLabel->setObjectName(QStringLiteral("startNumber"));
    // Digits of equal width in a label of fixed width keep the stepper beside it from shifting as
    // the number changes.
    m_startLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    m_startLabel->setFixedWidth(30);
    m_startLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The stepper reports only the new number; the label beside it is updated by refresh(), not by
    // this slot.
    m_start = new PanelStepper(int(ExportPanelRules::minStartNumber), int(ExportPanelRules::maxStartNumber), start);
    connect(m_start, &PanelStepper::stepped, this,
            [this](int value) { write([value](ExportSettings &s) { s.pageNumbers.startNumber = value; }); });
    startRow->addWidget(m_startLabel);
    startRow->addWidget(m_start);
    numbers->addWidget(labelledRow(QStringLiteral("Start at"), start, m_numberOptions));
    pdf->addWidget(m_numberOptions);
    column->addWidget(m_pdfOnly);

    m_remember = new QCheckBox(QStringLiteral("Remember settings"), this);
    m_remember->setToolTip(QStringLiteral("Save these settings for future exports"));
    // The flag belongs to the model and is not part of ExportSettings, so it does not go through
    // write().
    connect(m_remember, &QCheckBox::clicked, this, [this](bool on) { m_model.setRememberSettings(on); });
    column->addWidget(m_remember);

    m_reset = new QPushButton(QStringLiteral("Reset All to Defaults"), this);
    // As an auto-default button it would take Return while focused, and a stray key press would
    // reset the settings.
    m_reset->setAutoDefault(false);
    QFont caption = m_reset->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.85);
    m_reset->setFont(caption);
    connect(m_reset, &QPushButton::clicked, this, &OptionsSection::resetAll);
    column->addWidget(m_reset, 0, Qt::AlignLeft);
    refresh();
}

// Resets the model, then the store, then the remember flag. The starting settings are taken from
// the store before resetSettings() runs, so the model gets the values that held until then; keep
// that order when changing this.
void OptionsSection::resetAll()
{
    ExportSettingsManager store(m_defaults);
    // The new settings reach the model through the callback, so the model is changed by its own
    // setter and not through the reference passed in first.
    ExportPanelRules::resetToDefaults(m_model.settings(), store.startingSettings(),
                                      [this](const ExportSettings &s) { m_model.setSettings(s); });
    store.resetSettings();
    m_model.setRememberSettings(false);
}

// Hiding a control leaves its setting untouched: with pagination off and page numbers on, the tip
// shows and both the box and the number options disappear, yet `enabled` stays true and they
// return as they were once pagination is back on.
void OptionsSection::refresh()
{
    const ExportSettings &settings = m_model.settings();
    const bool paginated = settings.pdfOptions.paginated;
    m_pdfOnly->setVisible(m_model.exportFormat() == ExportFormat::pdf);
    m_paginated->setChecked(paginated);
    m_tip->setVisible(!paginated);
    m_pageNumbers->setVisible(paginated);
    m_pageNumbers->setChecked(settings.pageNumbers.enabled);
    m_numberOptions->setVisible(paginated && settings.pageNumbers.enabled);
    {
        const QSignalBlocker blocker(m_position);
        // findData() gives -1 for a value that is not in the list, which leaves the box with no
        // entry selected instead of showing a wrong one.
        m_position->setCurrentIndex(m_position->findData(int(settings.pageNumbers.position)));
    }
    {
        const QSignalBlocker blocker(m_format);
        m_format->setCurrentIndex(m_format->findData(int(settings.pageNumbers.format)));
    }
    m_startLabel->setText(QString::number(settings.pageNumbers.startNumber));
    m_start->setValue(int(settings.pageNumbers.startNumber));
    m_remember->setChecked(m_model.rememberSettings());
}
