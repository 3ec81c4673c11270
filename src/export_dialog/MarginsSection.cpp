/*
 * Builds a row of slider, number field and stepper for each of the four margins, with preset
 * buttons above them. The row controls write through writeMargin(), which clamps the value and
 * drops writes that change nothing; the presets write directly. refresh() copies the model's
 * values back into the controls, so the three in a row agree whichever of them was used.
 */
#include "export_dialog/ExportPanelSections.h"

#include "export_dialog/PDFPreviewViewModel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

using namespace ExportPanelWidgets;

MarginsSection::MarginsSection(PDFPreviewViewModel &model, QWidget *parent)
    : PanelSection(model, parent)
{
    QVBoxLayout *column = sectionColumn(12);

    auto *header = new QHBoxLayout;
    header->addWidget(sectionTitle(QStringLiteral("Margins"), this));
    header->addStretch(1);
    for (const ExportPanelRules::MarginPreset &preset : ExportPanelRules::marginPresets()) {
        auto *button = new QPushButton(preset.label, this);
        button->setAutoDefault(false);
        QFont font = button->font();
        font.setPointSizeF(font.pointSizeF() * 0.85);
        button->setFont(font);
        const int64_t points = preset.points;
        // Four writes, even of values already set: each margin is its own change.
        connect(button, &QPushButton::clicked, this, [this, points] {
            // Bypasses writeMargin(), whose comparison would skip a margin that already has this
            // value; the preset's points are stored as listed, without clamping.
            for (int64_t ExportSettings::*margin : {&ExportSettings::marginTop, &ExportSettings::marginBottom,
                                                    &ExportSettings::marginLeft, &ExportSettings::marginRight})
                write([&](ExportSettings &s) { s.*margin = points; });
        });
        header->addWidget(button);
        m_presets.append(button);
    }
    column->addLayout(header);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // Pairs each label with the settings member it edits, so one loop can build all four rows. The
    // name also ends up in the slider's object name, such as "marginSliderTop".
    const std::pair<const char *, int64_t ExportSettings::*> margins[] = {
        {"Top", &ExportSettings::marginTop},
        {"Bottom", &ExportSettings::marginBottom},
        {"Left", &ExportSettings::marginLeft},
        {"Right", &ExportSettings::marginRight},
    };
    int line = 0;
    for (const auto &[name, margin] : margins) {
        QLabel *label = secondaryLabel(QString::fromLatin1(name), this);
        label->setFixedWidth(50);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

        auto *slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("marginSlider") + QString::fromLatin1(name));
        slider->setFixedWidth(200);
        slider->setRange(int(ExportPanelRules::minMargin), int(ExportPanelRules::maxMargin));
        slider->setSingleStep(1);
        slider->setPageStep(9);
        holdPreviewWhileDragging(slider, m_model);

        auto *field = new QLineEdit(this);
        field->setFixedWidth(50);
        field->setAlignment(Qt::AlignRight);
        field->setAccessibleName(QString::fromLatin1(name));
        auto *stepper = new PanelStepper(int(ExportPanelRules::minMargin), int(ExportPanelRules::maxMargin), this);
        auto *controls = new QHBoxLayout;
        controls->setSpacing(2);
        controls->addWidget(field);
        controls->addWidget(stepper);
        controls->addWidget(secondaryLabel(QStringLiteral("pt"), this, 0.85));
        controls->addStretch(1);

        grid->addWidget(label, line, 0);
        grid->addWidget(slider, line, 1);
        grid->addLayout(controls, line, 2);
        ++line;

        // The slots run long after this local table is gone, so they capture the member pointer by
        // value.
        const auto fieldMargin = margin;
        connect(slider, &QSlider::valueChanged, this, [this, fieldMargin](int value) { writeMargin(fieldMargin, value); });
        connect(stepper, &PanelStepper::stepped, this, [this, fieldMargin](int value) { writeMargin(fieldMargin, value); });
        // Runs on Return or when the field loses the focus, so half-typed numbers are not written.
        // The text is read by the rules of the user's locale, the same ones refresh() uses to
        // write it.
        connect(field, &QLineEdit::editingFinished, this, [this, field, fieldMargin] {
            bool ok = false;
            const qlonglong typed = QLocale().toLongLong(field->text(), &ok);
            if (ok)
                writeMargin(fieldMargin, typed);
            // Needed even after a valid number: one beyond the limit, typed while the margin is
            // already at that limit, changes nothing in the model, so no signal would come to
            // correct the field. It also replaces text that was not a number.
            refresh();
        });
        m_rows.append({margin, slider, field, stepper});
    }
    column->addLayout(grid);
    refresh();
}

// Clamps before comparing, so a value past the limit counts as unchanged when the margin already
// sits at the limit.
void MarginsSection::writeMargin(int64_t ExportSettings::*margin, int64_t points)
{
    const int64_t clamped = ExportPanelRules::clampedMargin(points);
    if (m_model.settings().*margin == clamped)
        return;
    write([&](ExportSettings &s) { s.*margin = clamped; });
}

void MarginsSection::refresh()
{
    const ExportSettings &settings = m_model.settings();
    for (const Row &row : m_rows) {
        const int64_t value = settings.*row.margin;
        {
            // Without the blocker setValue() would emit valueChanged and write to the model from
            // here. As a slider confines values to its range, merely showing a margin outside that
            // range would then change the setting.
            const QSignalBlocker blocker(row.slider);
            row.slider->setValue(int(value));
        }
        row.stepper->setValue(int(value));
        const QString text = QLocale().toString(qlonglong(value));
        // setText() moves the cursor to the end and drops the selection, so a field that already
        // shows the value is left alone.
        if (row.field->text() != text)
            row.field->setText(text);
    }
}
