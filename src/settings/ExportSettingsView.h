#pragma once

#include <QWidget>

class ExportSettingsPageModel;
class QCheckBox;
class QComboBox;
class SegmentedPicker;
class SettingsRow;

// The Export tab: paper size, orientation, page numbers, the Word note and
// whether the last export folder is remembered.
class ExportSettingsView : public QWidget
{
    Q_OBJECT

public:
    explicit ExportSettingsView(ExportSettingsPageModel &model, QWidget *parent = nullptr);

    QComboBox *paperPicker() const { return m_paper; }
    SegmentedPicker *orientationPicker() const { return m_orientation; }
    SettingsRow *paperRow() const { return m_paperRow; }
    SettingsRow *orientationRow() const { return m_orientationRow; }

private:
    void refresh();

    ExportSettingsPageModel &m_model;
    QComboBox *m_paper = nullptr;
    SegmentedPicker *m_orientation = nullptr;
    QCheckBox *m_pageNumbers = nullptr;
    QCheckBox *m_rememberLocation = nullptr;
    SettingsRow *m_paperRow = nullptr;
    SettingsRow *m_orientationRow = nullptr;
};
