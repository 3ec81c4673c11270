/*
 * Builds the export panel's rows for colours, font size and font, and keeps them in step with the
 * model's settings. A user's change travels from the control's signal through write() into the PDF
 * options, and refresh() carries the settings back into the controls with their signals blocked.
 * The constructor builds the rows first and refreshes last, because refresh() needs every control
 * to exist.
 */
#include "export_dialog/ExportPanelSections.h"

#include "export/settings/ExportFontFamily.h"
#include "export_dialog/PDFPreviewViewModel.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

using namespace ExportPanelWidgets;
using ExportPanelRules::ColorField;

namespace {

// Returns a reference so that one mapping serves both reading and writing. The text case leaves
// the switch for the final return, which also gives a value outside the enumeration a valid
// result.
std::optional<QString> &overrideOf(PDFExportOptions &options, ColorField field)
{
    switch (field) {
    case ColorField::background:
        return options.backgroundColorOverride;
    case ColorField::codeBackground:
        return options.codeBackgroundColorOverride;
    case ColorField::text:
        break;
    }
    return options.textColorOverride;
}

// The slider works in steps of 0.05 from 0.7: 14 to 30 twentieths.
constexpr int stepsPerUnit = 20;

} // namespace

AppearanceSection::AppearanceSection(PDFPreviewViewModel &model, QWidget *parent)
    : PanelSection(model, parent)
{
    QVBoxLayout *column = sectionColumn(16);
    column->addWidget(sectionTitle(QStringLiteral("Appearance"), this));

    // The labels keep their trailing spaces, which line the rows up.
    column->addWidget(labelledRow(QStringLiteral("Background "), colorControl(ColorField::background), this));
    column->addWidget(labelledRow(QStringLiteral("Code Blocks"), colorControl(ColorField::codeBackground), this));
    column->addWidget(labelledRow(QStringLiteral("Text Color    "), colorControl(ColorField::text), this));

    auto *size = new QWidget;
    auto *sizeRow = new QHBoxLayout(size);
    sizeRow->setContentsMargins(0, 0, 0, 0);
    sizeRow->setSpacing(8);
    m_fontSize = new QSlider(Qt::Horizontal, size);
    m_fontSize->setObjectName(QStringLiteral("fontSizeSlider"));
    m_fontSize->setFixedWidth(140);
    // Rounds instead of truncating, so a product that lands just under a whole number does not
    // lose a step.
    m_fontSize->setRange(int(std::lround(ExportPanelRules::minFontScale * stepsPerUnit)),
                         int(std::lround(ExportPanelRules::maxFontScale * stepsPerUnit)));
    holdPreviewWhileDragging(m_fontSize, m_model);
    connect(m_fontSize, &QSlider::valueChanged, this, [this](int steps) {
        const double scale = double(steps) / stepsPerUnit;
        // Skips the write when the settings already hold this scale. Exact comparison works for
        // values set here, since the same step count gives the same quotient: 21 steps are 1.05
        // each time.
        if (m_model.settings().pdfOptions.fontSizeScale != scale)
            write([scale](ExportSettings &s) { s.pdfOptions.fontSizeScale = scale; });
    });
    m_fontSizeLabel = secondaryLabel(QString(), size);
    m_fontSizeLabel->setObjectName(QStringLiteral("fontSizePercent"));
    m_fontSizeLabel->setFixedWidth(40);
    m_fontSizeLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_fontSizeLabel->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    sizeRow->addWidget(m_fontSize);
    sizeRow->addWidget(m_fontSizeLabel);
    column->addWidget(labelledRow(QStringLiteral("Font Size"), size, this));

    m_font = new QComboBox;
    m_font->setObjectName(QStringLiteral("fontPicker"));
    m_font->setFixedWidth(160);
    // This item carries no data, so its itemData() is an invalid QVariant, which the handler below
    // turns into no override. The other items carry the number of their family.
    m_font->addItem(QStringLiteral("Theme Default"));
    for (const auto &[family, raw] : RawValues<ExportFontFamily>::table)
        m_font->addItem(displayName(family), int(family));
    // activated comes only from a user's choice, not from setCurrentIndex(), so a refresh does not
    // write back.
    connect(m_font, &QComboBox::activated, this, [this](int index) {
        const QVariant family = m_font->itemData(index);
        write([&](ExportSettings &s) {
            s.pdfOptions.fontFamilyOverride =
                family.isValid() ? std::optional(static_cast<ExportFontFamily>(family.toInt())) : std::nullopt;
        });
    });
    column->addWidget(labelledRow(QStringLiteral("Font"), m_font, this));
    refresh();
}

QWidget *AppearanceSection::colorControl(ColorField field)
{
    auto *control = new QWidget;
    auto *row = new QHBoxLayout(control);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *swatch = new ColorSwatch(control);
    auto *picker = new QComboBox(control);
    picker->setFixedWidth(140);
    for (const ExportPanelRules::ColorPreset &preset : ExportPanelRules::colorPresets(field))
        picker->addItem(preset.label);
    connect(picker, &QComboBox::activated, this, [this, field](int index) {
        // The preset is looked up again by position, so the picker's items must keep the order of
        // colorPresets().
        const std::optional<QString> value = ExportPanelRules::colorPresets(field).value(index).value;
        write([&](ExportSettings &s) { overrideOf(s.pdfOptions, field) = value; });
    });
    row->addWidget(swatch);
    row->addWidget(picker);
    // Entries are appended in call order and refresh() reads them by int(field), so the
    // constructor must create the controls in the order of the ColorField values.
    m_colors.append({swatch, picker});
    return control;
}

void AppearanceSection::refresh()
{
    // A copy, because overrideOf() needs options it may change.
    PDFExportOptions options = m_model.settings().pdfOptions;
    for (ColorField field : {ColorField::background, ColorField::codeBackground, ColorField::text}) {
        const std::optional<QString> &value = overrideOf(options, field);
        const ColorControl &control = m_colors.at(int(field));
        control.swatch->setColor(ExportPanelRules::swatchColor(field, value, m_model.theme()));
        const QSignalBlocker blocker(control.picker);
        // A value written differently from every preset selects nothing.
        control.picker->setCurrentIndex(ExportPanelRules::presetIndex(field, value));
    }
    {
        // Without the blocker, setValue() would write a rounded scale back: a stored 1.02 gives
        // 20.4, so step 20, and the handler would replace it with 1.0. The label below still shows
        // the stored value.
        const QSignalBlocker blocker(m_fontSize);
        m_fontSize->setValue(int(std::lround(options.fontSizeScale * stepsPerUnit)));
    }
    m_fontSizeLabel->setText(ExportPanelRules::fontScaleLabel(options.fontSizeScale));
    const QSignalBlocker blocker(m_font);
    // Index 0 is "Theme Default". A family that is not in the list gives -1 and selects nothing.
    m_font->setCurrentIndex(options.fontFamilyOverride ? m_font->findData(int(*options.fontFamilyOverride)) : 0);
}
