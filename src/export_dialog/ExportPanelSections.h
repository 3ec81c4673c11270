/*
 * Declares the groups of controls that edit one shared PDFPreviewViewModel. Each section is built
 * over the model and overrides refresh, the hook for bringing its controls in line with the model.
 * Edits can go the other way through the inherited write, which changes a copy of the settings and
 * hands it back. The accessors expose the controls themselves, so a caller can operate them
 * directly.
 */
#pragma once

#include "export_dialog/ExportPanelRules.h"
#include "export_dialog/ExportPanelWidgets.h"

#include <QList>

// Only pointers and references to these types appear here, so forward declarations are enough.
// Code that uses a widget from an accessor has to include that widget's own header.
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;
class UserDefaults;

// The five sections of the export settings panel, top to bottom.

// Paper size, the custom size block, orientation and the landscape hint.
class PageSetupSection : public PanelSection
{
    Q_OBJECT

public:
    PageSetupSection(PDFPreviewViewModel &model, QWidget *parent);
    void refresh() override;

    QComboBox *paperPicker() const { return m_paper; }
    QLineEdit *widthField() const { return m_width; }
    QLineEdit *heightField() const { return m_height; }
    // The unit concerns only what is displayed and entered: ExportPanelRules::storedLength returns
    // points for either one.
    void setUnit(ExportPanelRules::LengthUnit unit);
    ExportPanelRules::LengthUnit unit() const { return m_unit; }

private:
    void syncCustomSize();
    void enterLength(QLineEdit *field, bool isWidth);

    QComboBox *m_paper;
    QLabel *m_paperCaption;
    QWidget *m_customBlock;
    QButtonGroup *m_units;
    QLineEdit *m_width;
    QLineEdit *m_height;
    QLabel *m_sizeCaption;
    QButtonGroup *m_orientation;
    QWidget *m_hint;
    QLabel *m_hintText;
    ExportPanelRules::LengthUnit m_unit = ExportPanelRules::LengthUnit::inches;
    bool m_customShown = false;
};

// Presets and, per margin, a slider, a field and a stepper.
class MarginsSection : public PanelSection
{
    Q_OBJECT

public:
    MarginsSection(PDFPreviewViewModel &model, QWidget *parent);
    void refresh() override;

    // Ties one margin to its three controls. The member pointer names the field, as in
    // settings.*margin, so the same code can serve all sides. A row has no destructor, so dropping
    // it deletes no widget.
    struct Row
    {
        int64_t ExportSettings::*margin;
        QSlider *slider;
        QLineEdit *field;
        PanelStepper *stepper;
    };
    const QList<Row> &rows() const { return m_rows; }
    // An index outside the list gives null rather than an assertion, so check the result.
    QPushButton *presetButton(int index) const { return m_presets.value(index); }

private:
    // Takes int64_t while sliders and steppers work in int; the range of clampedMargin, 0 to 144,
    // fits both.
    void writeMargin(int64_t ExportSettings::*margin, int64_t points);

    QList<Row> m_rows;
    QList<QPushButton *> m_presets;
};

// Three colour overrides, the font size and the font.
class AppearanceSection : public PanelSection
{
    Q_OBJECT

public:
    AppearanceSection(PDFPreviewViewModel &model, QWidget *parent);
    void refresh() override;

    // The enum value is the list index: background 0, codeBackground 1, text 2. Controls must
    // therefore be added to m_colors in enum order, and all of them before an accessor is used,
    // since at() requires a valid index.
    QComboBox *colorPicker(ExportPanelRules::ColorField field) const { return m_colors.at(int(field)).picker; }
    ColorSwatch *swatch(ExportPanelRules::ColorField field) const { return m_colors.at(int(field)).swatch; }
    QSlider *fontSizeSlider() const { return m_fontSize; }
    QLabel *fontSizeLabel() const { return m_fontSizeLabel; }
    QComboBox *fontPicker() const { return m_font; }

private:
    struct ColorControl
    {
        ColorSwatch *swatch;
        QComboBox *picker;
    };
    QWidget *colorControl(ExportPanelRules::ColorField field);

    QList<ColorControl> m_colors;
    QSlider *m_fontSize;
    QLabel *m_fontSizeLabel;
    QComboBox *m_font;
};

// Pagination and page numbers (PDF), remembering and the reset.
class OptionsSection : public PanelSection
{
    Q_OBJECT

public:
    OptionsSection(PDFPreviewViewModel &model, UserDefaults &defaults, QWidget *parent);
    void refresh() override;

    QCheckBox *paginatedToggle() const { return m_paginated; }
    QLabel *paginationTip() const { return m_tip; }
    QCheckBox *pageNumbersToggle() const { return m_pageNumbers; }
    QWidget *pageNumberOptions() const { return m_numberOptions; }
    QComboBox *positionPicker() const { return m_position; }
    QComboBox *formatPicker() const { return m_format; }
    PanelStepper *startStepper() const { return m_start; }
    QCheckBox *rememberToggle() const { return m_remember; }
    QPushButton *resetButton() const { return m_reset; }

    // The reset: defaults written in eight steps, nothing stored, remembering off.
    void resetAll();

private:
    // Held by reference, so the defaults must outlive the section.
    UserDefaults &m_defaults;
    QWidget *m_pdfOnly;
    QCheckBox *m_paginated;
    QLabel *m_tip;
    QCheckBox *m_pageNumbers;
    QWidget *m_numberOptions;
    QComboBox *m_position;
    QComboBox *m_format;
    QLabel *m_startLabel;
    PanelStepper *m_start;
    QCheckBox *m_remember;
    QPushButton *m_reset;
};

// The page estimate, the page range field and the first content issues (PDF).
class PageRangeSection : public PanelSection
{
    Q_OBJECT

public:
    PageRangeSection(PDFPreviewViewModel &model, QWidget *parent);
    void refresh() override;

    QLabel *estimate() const { return m_estimate; }
    QLineEdit *rangeField() const { return m_range; }
    QWidget *issueList() const { return m_issues; }

private:
    QLabel *m_estimate;
    QLineEdit *m_range;
    QWidget *m_issues;
    QVBoxLayout *m_issueRows;
    // Held by value, so a later analysis in the model leaves this list as it was until it is
    // assigned again.
    QList<ContentIssue> m_shownIssues;
};
