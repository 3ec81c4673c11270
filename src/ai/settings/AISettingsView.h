#pragma once

#include <QWidget>

class AISettingsModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class SegmentedPicker;
class SettingsRow;

// The AI tab of the settings window: one column of cards over an
// AISettingsModel. It reads the model and calls it; it keeps no state.
class AISettingsView : public QWidget
{
    Q_OBJECT

public:
    // `vaultContext` is the vault card, placed between "Context" and "Panel"
    // (may be null); the view takes ownership of it. Starts a scan.
    AISettingsView(AISettingsModel &model, QWidget *vaultContext, QWidget *parent = nullptr);

    AISettingsModel &model() const { return m_model; }

private:
    QWidget *localServicesSection();
    QWidget *cloudServicesSection();
    QWidget *connectionSection();
    QWidget *systemPromptSection();
    QWidget *contextSection();
    QWidget *panelSection();
    void refresh();
    void refreshLocalRows();
    void revealStatus();

    AISettingsModel &m_model;

    QToolButton *m_rescan = nullptr;
    QProgressBar *m_headerSpinner = nullptr;
    QList<QWidget *> m_localTrailers;

    QWidget *m_savedRow = nullptr;
    QComboBox *m_savedPicker = nullptr;
    QToolButton *m_trash = nullptr;
    QLineEdit *m_baseURL = nullptr;
    QStackedWidget *m_modelStack = nullptr;
    QLineEdit *m_modelField = nullptr;
    QComboBox *m_modelPicker = nullptr;
    QToolButton *m_fetch = nullptr;
    QLineEdit *m_keyField = nullptr;
    QToolButton *m_eye = nullptr;
    QPushButton *m_test = nullptr;
    QWidget *m_statusLine = nullptr;
    QLabel *m_statusSymbol = nullptr;
    QLabel *m_statusText = nullptr;

    QPlainTextEdit *m_prompt = nullptr;
    QLabel *m_promptCount = nullptr;

    SettingsRow *m_presetRow = nullptr;
    QComboBox *m_presetPicker = nullptr;
    QWidget *m_customRow = nullptr;
    QLineEdit *m_customField = nullptr;
    QLabel *m_historyCount = nullptr;
    QSlider *m_history = nullptr;

    SegmentedPicker *m_panelSide = nullptr;
};
