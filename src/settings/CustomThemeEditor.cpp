/*
 * Builds the form for editing one theme and keeps its widgets in step with m_model, which holds
 * the edited values. What the user types or picks goes from a widget into the model; the model's
 * changed signal then runs refresh(), which writes the values back into the widgets, the error
 * labels, the preview and the Save button. This round trip does not loop, because the widgets
 * report user edits through signals that setting a value in code does not send, or are blocked
 * while refresh() writes. Colours can also come from a floating dialog that outlives a single
 * editor. Saving and cancelling are left to the two callbacks given to the constructor.
 */
#include "settings/CustomThemeEditor.h"

#include "platform/HexColor.h"
#include "settings/SettingsComboBox.h"
#include "settings/SettingsContainers.h"
#include "settings/ThemeCards.h"
#include "style/StyleKit.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

using ColorField = CustomThemeEditorModel::ColorField;

// The 20 × 20 swatch of a colour row, drawn from the row's text.
class SwatchButton : public QAbstractButton
{
public:
    explicit SwatchButton(QWidget *parent)
        : QAbstractButton(parent)
    {
        setFixedSize(20, 20);
        setToolTip(QObject::tr("Open color picker"));
        // The button shows no text, so a screen reader gets the tooltip's words as its name.
        setAccessibleName(toolTip());
        // Reached with Tab but not focused by a click, so clicking a swatch does not take the
        // focus from a field being typed in.
        setFocusPolicy(Qt::TabFocus);
        setCursor(Qt::PointingHandCursor);
    }

    void setColorText(const QString &text)
    {
        m_colour = colorFromHexARGB(text);
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The 1-pixel outline is centred on its path. Pulled in by half a pixel, the path runs
        // from 0.5 to 19.5 and the stroke covers 0 to 20, so it is neither clipped nor smeared
        // over two pixels.
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
        painter.fillPath(path, m_colour);
        // The stronger outline is the sign of keyboard focus.
        painter.setPen(QPen(StyleKit::withAlpha(StyleKit::styleTextPrimary(), hasFocus() ? 0.8 : 0.2), 1));
        painter.drawPath(path);
    }

private:
    QColor m_colour;
};

QLabel *caption(const QString &text)
{
    return settingsLabel(text, 11, QFont::Normal, StyleKit::styleTextSecondary());
}

// Each item carries the option's value as its data: the activated handlers pass that to the model
// and showFont() compares it, while the label is just for display.
QComboBox *fontCombo(const QString &name, const QList<CustomThemeEditorModel::FontOption> &options)
{
    auto *combo = new SettingsComboBox;
    combo->setFixedWidth(160);
    combo->setAccessibleName(name);
    for (const auto &option : options)
        combo->addItem(option.label, option.value);
    return combo;
}

// Shows the theme's stack in its box, which lists `options` first. A stack
// none of the options stands for (a theme made elsewhere) gets an item of its
// own, named by its first family, rather than leave the box blank.
void showFont(QComboBox &combo, const QList<CustomThemeEditorModel::FontOption> &options, const QString &stack)
{
    // Every change of the theme comes here, mostly with the font as shown.
    if (combo.currentIndex() >= 0 && combo.currentData().toString() == stack)
        return;
    // The option's index is used directly as the row, so the box must keep the options first and
    // in the same order. With 6 options in rows 0 to 5, the first unlisted stack gets row 6 and a
    // different one row 7; going back to the first finds row 6 again instead of adding a
    // duplicate.
    int index = CustomThemeEditorModel::fontOptionIndex(options, stack);
    // One added before: its stack matched none of the options then either.
    if (index < 0)
        index = combo.findData(stack);
    if (index < 0 && !stack.trimmed().isEmpty()) {
        combo.addItem(CustomThemeEditorModel::firstFontFamily(stack), stack);
        index = combo.count() - 1;
    }
    // For a blank stack that no row matches, index is still -1 here, which leaves the box with
    // nothing selected.
    combo.setCurrentIndex(index);
}

QVBoxLayout *stack(int spacing)
{
    auto *layout = new QVBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

} // namespace

// One dialog serves the whole program, made at the first call. It has no parent, and the QPointer
// turns null should it be deleted, so the next call makes a new one.
QColorDialog &CustomThemeEditor::colorPanel()
{
    static QPointer<QColorDialog> panel;
    if (!panel) {
        panel = new QColorDialog;
        // Without OK and Cancel there is no moment of acceptance: openColorPicker() applies each
        // colour as it is picked.
        panel->setOption(QColorDialog::NoButtons);
        panel->setOption(QColorDialog::DontUseNativeDialog);
        panel->setWindowTitle(tr("Colors"));
        panel->setModal(false);
        // A panel left open must not keep the program running once its last real window has
        // closed.
        panel->setAttribute(Qt::WA_QuitOnClose, false);
    }
    return *panel;
}

// Either callback may be empty; its button then does nothing.
CustomThemeEditor::CustomThemeEditor(const DocumentTheme &theme, std::function<void(const DocumentTheme &)> onSave,
                                     std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent)
    , m_model(theme)
{
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    auto *nameRow = new QHBoxLayout;
    auto *nameLabel = settingsLabel(tr("Name"), 12, QFont::Medium, StyleKit::styleTextPrimary());
    nameLabel->setFixedWidth(80);
    nameLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_name = new QLineEdit(m_model.themeName());
    m_name->setPlaceholderText(tr("Theme name"));
    m_name->setMaximumWidth(200);
    m_name->setAccessibleName(tr("Name"));
    // refresh() does not write the name back, so this field is filled once, when it is made, and
    // afterwards just feeds the model.
    connect(m_name, &QLineEdit::textEdited, &m_model, &CustomThemeEditorModel::setThemeName);
    nameRow->addWidget(nameLabel);
    nameRow->addWidget(m_name);
    nameRow->addStretch(1);
    column->addLayout(nameRow);

    auto *colours = new QGridLayout;
    colours->setVerticalSpacing(10);
    colours->setHorizontalSpacing(16);
    // Rows are stored by position in colorFields, but hexField(), swatchButton() and
    // colorErrorLabel() look them up by int(field). The two agree only while colorFields lists the
    // fields in the order of their enum values, starting at 0.
    for (int i = 0; i < int(CustomThemeEditorModel::colorFields.size()); ++i) {
        const ColorField field = CustomThemeEditorModel::colorFields[i];
        ColorRow &row = m_rows[i];
        auto *cell = stack(4);
        cell->addWidget(caption(CustomThemeEditorModel::caption(field)));
        auto *line = new QHBoxLayout;
        line->setSpacing(6);
        auto *swatch = new SwatchButton(this);
        row.swatch = swatch;
        connect(swatch, &QAbstractButton::clicked, this, [this, field] { openColorPicker(field); });
        row.hex = new QLineEdit(m_model.color(field));
        row.hex->setPlaceholderText(tr("#hex"));
        row.hex->setFixedWidth(80);
        row.hex->setFont(StyleKit::pixelFont(11));
        row.hex->setAccessibleName(CustomThemeEditorModel::caption(field));
        // The text goes to the model as typed, half-finished colours included; refresh() then
        // shows whatever error the model has for it.
        connect(row.hex, &QLineEdit::textEdited, this, [this, field](const QString &text) { m_model.setColor(field, text); });
        line->addWidget(swatch);
        line->addWidget(row.hex);
        line->addStretch(1);
        cell->addLayout(line);
        row.error = caption(QString());
        QPalette errorPalette = row.error->palette();
        errorPalette.setColor(QPalette::WindowText, StyleKit::styleError());
        row.error->setPalette(errorPalette);
        row.error->setWordWrap(true);
        row.error->hide();
        cell->addWidget(row.error);
        // Three cells to a row: i = 4 lands in row 1, column 1. Top alignment keeps neighbours
        // level when an error text makes one cell taller.
        colours->addLayout(cell, i / 3, i % 3, Qt::AlignTop);
    }
    for (int c = 0; c < 3; ++c)
        colours->setColumnStretch(c, 1);
    column->addLayout(colours);

    auto *type = new QHBoxLayout;
    type->setSpacing(16);
    // Kept as a member because refresh() must match stacks against the same list the boxes were
    // filled from.
    m_fontOptions = CustomThemeEditorModel::fontOptions(QFontDatabase::families());
    auto *body = stack(4);
    body->addWidget(caption(tr("Body Font")));
    m_bodyFont = fontCombo(tr("Body Font"), m_fontOptions);
    body->addWidget(m_bodyFont);
    auto *heading = stack(4);
    heading->addWidget(caption(tr("Heading Font")));
    m_headingFont = fontCombo(tr("Heading Font"), m_fontOptions);
    heading->addWidget(m_headingFont);
    auto *size = stack(4);
    m_sizeCaption = caption(QString());
    size->addWidget(m_sizeCaption);
    m_size = new QSpinBox;
    m_size->setRange(CustomThemeEditorModel::smallestFontSize, CustomThemeEditorModel::largestFontSize);
    m_size->setAccessibleName(tr("Size"));
    size->addWidget(m_size);
    // activated is sent for a choice by the user, not for setCurrentIndex(), so showing a font
    // never writes it back to the model.
    connect(m_bodyFont, &QComboBox::activated, this,
            [this](int index) { m_model.setBodyFont(m_bodyFont->itemData(index).toString()); });
    connect(m_headingFont, &QComboBox::activated, this,
            [this](int index) { m_model.setHeadingFont(m_headingFont->itemData(index).toString()); });
    // Connected after setRange(), which may move the box's initial value; connected earlier, that
    // move would overwrite the theme's size.
    connect(m_size, &QSpinBox::valueChanged, &m_model, &CustomThemeEditorModel::setBaseFontSize);
    type->addLayout(body);
    type->addLayout(heading);
    type->addLayout(size);
    type->addStretch(1);
    column->addLayout(type);

    m_preview = new ThemePreviewCard(m_model.updatedTheme());
    column->addWidget(m_preview);

    m_saveError = caption(QString());
    m_saveError->setWordWrap(true);
    QPalette errorPalette = m_saveError->palette();
    errorPalette.setColor(QPalette::WindowText, StyleKit::styleError());
    m_saveError->setPalette(errorPalette);
    m_saveError->hide();
    column->addWidget(m_saveError);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(tr("Cancel"));
    m_save = new QPushButton(tr("Save Theme"));
    m_save->setDefault(true);
    buttons->addWidget(cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    // Cancel neither resets the model nor closes the editor; both are up to the callback.
    connect(cancel, &QPushButton::clicked, this, [onCancel] {
        if (onCancel)
            onCancel();
    });
    connect(m_save, &QPushButton::clicked, this, [this, onSave] {
        if (onSave && m_model.canSave())
            onSave(m_model.updatedTheme());
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SettingsSection(tr("Custom Theme"), QStringLiteral("paintbrush.pointed.fill"),
                                          StyleKit::styleIconMuted(), content));

    // Connected last, since refresh() uses all the widgets made above. The direct call then fills
    // in what was left empty: swatches, fonts, size and its caption.
    connect(&m_model, &CustomThemeEditorModel::changed, this, &CustomThemeEditor::refresh);
    refresh();
}

QLineEdit *CustomThemeEditor::hexField(ColorField field) const
{
    return m_rows[int(field)].hex;
}

QWidget *CustomThemeEditor::swatchButton(ColorField field) const
{
    return m_rows[int(field)].swatch;
}

QLabel *CustomThemeEditor::colorErrorLabel(ColorField field) const
{
    return m_rows[int(field)].error;
}

// An empty reason hides the label. A shown error stays until the next refresh(), so it disappears
// once the theme is changed.
void CustomThemeEditor::showSaveError(const QString &reason)
{
    m_saveError->setText(reason);
    m_saveError->setVisible(!reason.isEmpty());
}

void CustomThemeEditor::openColorPicker(ColorField field)
{
    QColorDialog &panel = colorPanel();
    // Only the row clicked last follows the panel.
    disconnect(m_panelConnection);
    // Set between disconnecting and connecting on purpose. With the old row still connected, its
    // colour would be replaced by this row's; with the new one already connected, merely opening
    // the panel would rewrite the row's text in panelText() form.
    panel.setCurrentColor(colorFromHexARGB(m_model.color(field)));
    // Having this editor as context ends the connection when the editor is destroyed, while the
    // panel lives on.
    m_panelConnection = connect(&panel, &QColorDialog::currentColorChanged, this, [this, field](const QColor &colour) {
        m_model.setColor(field, CustomThemeEditorModel::panelText(colour));
    });
    // show() does nothing for a panel that is already open, perhaps behind another window; the
    // next two calls bring it forward.
    panel.show();
    panel.raise();
    panel.activateWindow();
}

void CustomThemeEditor::refresh()
{
    for (int i = 0; i < int(CustomThemeEditorModel::colorFields.size()); ++i) {
        const ColorField field = CustomThemeEditorModel::colorFields[i];
        ColorRow &row = m_rows[i];
        const QString text = m_model.color(field);
        // setText() moves the cursor to the end, so writing back an unchanged text would disturb
        // someone typing in the middle of it.
        if (row.hex->text() != text)
            row.hex->setText(text);
        // The cast holds because the constructor puts a SwatchButton in each row.
        static_cast<SwatchButton *>(row.swatch)->setColorText(text);
        const QString error = m_model.colorError(field);
        row.error->setText(error);
        row.error->setVisible(!error.isEmpty());
    }
    {
        const QSignalBlocker blockBody(m_bodyFont);
        showFont(*m_bodyFont, m_fontOptions, m_model.bodyFont());
        const QSignalBlocker blockHeading(m_headingFont);
        showFont(*m_headingFont, m_fontOptions, m_model.headingFont());
        // Unlike activated, valueChanged is also sent for setValue(), so without the blocker
        // refresh() would feed the size back into the model. The blockers end with this scope.
        const QSignalBlocker blockSize(m_size);
        m_size->setValue(m_model.baseFontSize());
    }
    m_sizeCaption->setText(tr("Size: %1pt").arg(m_model.baseFontSize()));
    m_preview->setTheme(m_model.updatedTheme());
    m_save->setEnabled(m_model.canSave());
    showSaveError(QString());
}
