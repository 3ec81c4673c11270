/*
 * Lays out the export preferences in three sections and ties the controls to the page model in
 * both directions. A user's choice goes from the control's signal to a model setter; the model's
 * changed() then leads to refresh(), which rereads the values and updates the controls. The model
 * is held by reference and must outlive the page.
 */
#include "settings/ExportSettingsView.h"

#include "settings/ExportSettingsPageModel.h"
#include "settings/SegmentedPicker.h"
#include "settings/SettingsComboBox.h"
#include "settings/SettingsContainers.h"
#include "style/StyleKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

ExportSettingsView::ExportSettingsView(ExportSettingsPageModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    const QColor iconColour = StyleKit::styleIconMuted();

    m_paper = new SettingsComboBox;
    // Wide enough for the longest name with its dimensions, so none is cut.
    m_paper->setFixedWidth(210);
    m_paper->setAccessibleName(tr("Paper Size"));
    // Each item carries the raw value as its data, so the handler below does not depend on the
    // translated label. Items must stay in allCases() order for paperSizeIndex() to select the
    // right one.
    for (PaperSize paper : allCases<PaperSize>())
        m_paper->addItem(fullDisplayName(paper), toRaw(paper));
    connect(m_paper, &QComboBox::activated, this, [this](int index) {
        // Data that names no paper size is ignored, leaving the preference as it was.
        if (const auto paper = fromRaw<PaperSize>(m_paper->itemData(index).toString()))
            m_model.setPaperSize(*paper);
    });

    m_orientation = new SegmentedPicker({tr("Portrait"), tr("Landscape")});
    m_orientation->setFixedWidth(180);
    m_orientation->setAccessibleName(tr("Orientation"));
    connect(m_orientation, &SegmentedPicker::activated, this, [this](int index) {
        // The segment index picks the raw value, so the labels above must keep the order of
        // orientationRawValues(): 0 is portrait, 1 is landscape.
        m_model.setOrientationRaw(ExportSettingsPageModel::orientationRawValues().at(index));
    });

    m_pageNumbers = settingsSwitch(tr("Page Numbers"));
    // toggled also fires when code changes the switch, which is why refresh() blocks signals
    // around setChecked().
    connect(m_pageNumbers, &QCheckBox::toggled, &m_model, &ExportSettingsPageModel::setIncludePageNumbers);
    m_rememberLocation = settingsSwitch(tr("Remember Location"));
    connect(m_rememberLocation, &QCheckBox::toggled, &m_model, &ExportSettingsPageModel::setUseLastLocation);

    // These two rows start with an empty subtitle and are kept as members, because refresh() fills
    // in the current choice.
    m_paperRow = new SettingsRow(QStringLiteral("doc.plaintext"), tr("Paper Size"), QString(), m_paper);
    m_orientationRow = new SettingsRow(QStringLiteral("rectangle.portrait.arrowtriangle.2.outward"),
                                       tr("Orientation"), QString(), m_orientation);

    auto *pdf = new QWidget;
    auto *pdfColumn = new QVBoxLayout(pdf);
    pdfColumn->setContentsMargins(0, 0, 0, 0);
    pdfColumn->setSpacing(16);
    pdfColumn->addWidget(m_paperRow);
    pdfColumn->addWidget(settingsDivider());
    pdfColumn->addWidget(m_orientationRow);
    pdfColumn->addWidget(settingsDivider());
    pdfColumn->addWidget(new SettingsRow(QStringLiteral("number"), tr("Page Numbers"),
                                         tr("Include page numbers in footer"), m_pageNumbers));

    auto *word = new QWidget;
    auto *wordRow = new QHBoxLayout(word);
    wordRow->setContentsMargins(0, 0, 0, 0);
    wordRow->setSpacing(12);
    wordRow->addWidget(settingsSymbol(QStringLiteral("info.circle"), 16, QColor(0x0a, 0x84, 0xff)), 0, Qt::AlignTop);
    auto *note = settingsLabel(tr("Word documents (.docx) are exported with standard formatting optimized for "
                                  "Microsoft Word and compatible applications."),
                               12, QFont::Normal, StyleKit::styleTextSecondary());
    note->setWordWrap(true);
    // The stretch gives the wrapped note all the width beside the symbol, which is aligned to the
    // top and so stays level with the first line.
    wordRow->addWidget(note, 1);

    auto *location = new SettingsRow(QStringLiteral("clock.arrow.circlepath"), tr("Remember Location"),
                                     tr("Use last export folder as default"), m_rememberLocation);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(20);
    page->addWidget(new SettingsSection(tr("PDF Export"), QStringLiteral("doc.fill"), iconColour, pdf));
    page->addWidget(new SettingsSection(tr("Word Export"), QStringLiteral("doc.text.fill"), iconColour, word));
    page->addWidget(new SettingsSection(tr("File Location"), QStringLiteral("folder"), iconColour, location));
    // Takes up spare height, keeping the sections together at the top.
    page->addStretch(1);

    // The model signals only later changes, so the stored values have to be loaded once by hand.
    refresh();
    connect(&m_model, &ExportSettingsPageModel::changed, this, &ExportSettingsView::refresh);
}

// Updates everything whichever key changed, since the slot takes no argument and Qt drops the
// signal's key.
void ExportSettingsView::refresh()
{
    {
        const QSignalBlocker block(m_paper);
        // An index of -1 leaves the box without a selection, though the subtitle still falls back
        // to "Letter".
        m_paper->setCurrentIndex(m_model.paperSizeIndex());
    }
    m_paperRow->setSubtitle(m_model.paperSizeSubtitle());
    m_orientation->setCurrentIndex(m_model.orientationIndex());
    m_orientationRow->setSubtitle(m_model.orientationSubtitle());
    // Without the blockers, loading a value would send it straight back to the model as if the
    // user had switched it. Both last until the function returns.
    const QSignalBlocker blockNumbers(m_pageNumbers);
    m_pageNumbers->setChecked(m_model.includePageNumbers());
    const QSignalBlocker blockLocation(m_rememberLocation);
    m_rememberLocation->setChecked(m_model.useLastLocation());
}
