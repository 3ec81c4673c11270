#pragma once

#include <QWidget>

class GeneralSettingsModel;
class QCheckBox;
class QComboBox;
class QLabel;
class SegmentedPicker;
class SettingsRow;

// The General tab: the "Editor" card across the page, "View" and "Startup"
// side by side below it. Every control writes its key at once; a change made
// elsewhere (a font-size command, another window) shows here too.
class GeneralSettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit GeneralSettingsView(GeneralSettingsModel &model, QWidget *parent = nullptr);

    // For tests: the controls by what they set.
    QCheckBox *lineNumbersSwitch() const { return m_lineNumbers; }
    QWidget *increaseFontButton() const { return m_increase; }
    QWidget *decreaseFontButton() const { return m_decrease; }
    QComboBox *editorThemePicker() const { return m_themePicker; }
    QComboBox *fontPicker() const { return m_fontPicker; }
    SettingsRow *fontSizeRow() const { return m_fontSizeRow; }
    SegmentedPicker *defaultViewPicker() const { return m_viewModes; }
    QLabel *autoSaveBadge() const { return m_autoSaveBadge; }

private:
    void refresh(const QString &key);

    GeneralSettingsModel &m_model;
    QCheckBox *m_lineNumbers = nullptr;
    QCheckBox *m_spellCheck = nullptr;
    QCheckBox *m_collapseHex = nullptr;
    QCheckBox *m_scrollSync = nullptr;
    QCheckBox *m_scrollPastEnd = nullptr;
    QCheckBox *m_welcome = nullptr;
    QWidget *m_increase = nullptr;
    QWidget *m_decrease = nullptr;
    QLabel *m_fontSizeNumber = nullptr;
    QLabel *m_autoSaveBadge = nullptr;
    QComboBox *m_themePicker = nullptr;
    QComboBox *m_fontPicker = nullptr;
    SettingsRow *m_fontSizeRow = nullptr;
    SettingsRow *m_fontRow = nullptr;
    SettingsRow *m_themeRow = nullptr;
    SegmentedPicker *m_viewModes = nullptr;
};
