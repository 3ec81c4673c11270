#pragma once

#include "settings/CustomThemeEditorModel.h"

#include <QWidget>

#include <functional>

class QColorDialog;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class ThemePreviewCard;

// The editor of one user theme, shown on the Themes page: name, six colours,
// the body and heading fonts, the size, and a live sample. It stores nothing;
// "Save Theme" hands the edited theme to `onSave`.
class CustomThemeEditor : public QWidget
{
    Q_OBJECT

public:
    CustomThemeEditor(const DocumentTheme &theme, std::function<void(const DocumentTheme &)> onSave,
                      std::function<void()> onCancel, QWidget *parent = nullptr);

    CustomThemeEditorModel &model() { return m_model; }

    // The application's one colour panel: non-modal, without buttons, kept
    // open across editors.
    static QColorDialog &colorPanel();

    // Shows why the store refused the theme.
    void showSaveError(const QString &reason);

    // For tests.
    QLineEdit *nameField() const { return m_name; }
    QLineEdit *hexField(CustomThemeEditorModel::ColorField field) const;
    QWidget *swatchButton(CustomThemeEditorModel::ColorField field) const;
    QLabel *colorErrorLabel(CustomThemeEditorModel::ColorField field) const;
    QPushButton *saveButton() const { return m_save; }
    QComboBox *bodyFontPicker() const { return m_bodyFont; }
    QComboBox *headingFontPicker() const { return m_headingFont; }
    ThemePreviewCard *previewCard() const { return m_preview; }

private:
    struct ColorRow
    {
        QLineEdit *hex = nullptr;
        QWidget *swatch = nullptr;
        QLabel *error = nullptr;
    };

    void openColorPicker(CustomThemeEditorModel::ColorField field);
    void refresh();

    CustomThemeEditorModel m_model;
    // What both font boxes list first (a stack none of them stands for is
    // added after them).
    QList<CustomThemeEditorModel::FontOption> m_fontOptions;
    QLineEdit *m_name = nullptr;
    std::array<ColorRow, 6> m_rows;
    QComboBox *m_bodyFont = nullptr;
    QComboBox *m_headingFont = nullptr;
    QLabel *m_sizeCaption = nullptr;
    QSpinBox *m_size = nullptr;
    ThemePreviewCard *m_preview = nullptr;
    QPushButton *m_save = nullptr;
    QLabel *m_saveError = nullptr;
    QMetaObject::Connection m_panelConnection;
};
