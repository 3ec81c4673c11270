/*
 * Builds a form whose controls start from the stored defaults and write each change straight back,
 * so there is no step to apply or cancel. Line numbers and font size also listen to the store: its
 * valueChanged signal sets the control again. The handlers hold the defaults by reference, so that
 * object must outlive the window.
 */
#include "app/SettingsWindow.h"

#include "app/SEToggleStyle.h"
#include "document/ThemeManager.h"
#include "editor/EditorSettings.h"
#include "platform/UserDefaults.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>

SettingsWindow::SettingsWindow(UserDefaults &defaults, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    // Closing destroys the object, so whoever keeps a pointer to it must expect it to go.
    setAttribute(Qt::WA_DeleteOnClose);
    // Closing the last document window quits even while settings are open.
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(tr("Settings"));
    // Stores the tab already chosen, or "general" when there is none, so the key holds a value
    // from here on.
    defaults.setValue(QStringLiteral("settingsSelectedTab"),
                      defaults.stringValue(QStringLiteral("settingsSelectedTab"), QStringLiteral("general")));

    auto *lineNumbers = new QCheckBox(this);
    auto *toggleStyle = new SEToggleStyle;
    // setStyle does not take ownership; as a child of the check box the style is freed with it.
    toggleStyle->setParent(lineNumbers);
    lineNumbers->setStyle(toggleStyle);
    lineNumbers->setChecked(defaults.boolValue(EditorSettingKeys::showLineNumbers, true));
    connect(lineNumbers, &QCheckBox::toggled, this,
            [&defaults](bool on) { defaults.setValue(EditorSettingKeys::showLineNumbers, on); });

    auto *fontSize = new QDoubleSpinBox(this);
    fontSize->setRange(8, 32);
    fontSize->setDecimals(0);
    fontSize->setSuffix(tr(" pt"));
    // A stored size outside the range is shown clamped: 40 appears as 32. The signal is connected
    // afterwards, so loading writes nothing back.
    fontSize->setValue(defaults.doubleValue(EditorSettingKeys::editorFontSize, 14));
    connect(fontSize, &QDoubleSpinBox::valueChanged, this,
            [&defaults](double size) { defaults.setValue(EditorSettingKeys::editorFontSize, size); });

    auto *theme = new QComboBox(this);
    const QString current = defaults.stringValue(QStringLiteral("selectedThemeId"), ThemeManager::defaultThemeId());
    for (const DocumentTheme &entry : ThemeManager::builtInThemes()) {
        theme->addItem(entry.displayName, entry.id);
        if (entry.id == current)
            theme->setCurrentIndex(theme->count() - 1);
    }
    // Connected after the list is filled, because adding the first item to an empty box already
    // changes the index and would overwrite the stored theme.
    connect(theme, &QComboBox::currentIndexChanged, this, [&defaults, theme] {
        defaults.setValue(QStringLiteral("selectedThemeId"), theme->currentData().toString());
    });

    // Another window changing a key shows here too.
    connect(&defaults, &UserDefaults::valueChanged, this, [&defaults, lineNumbers, fontSize](const QString &key) {
        // The round trip from control to store and back ends here, since both setters emit only
        // when the value really changes.
        if (key == EditorSettingKeys::showLineNumbers)
            lineNumbers->setChecked(defaults.boolValue(key, true));
        else if (key == EditorSettingKeys::editorFontSize)
            fontSize->setValue(defaults.doubleValue(key, 14));
    });

    auto *form = new QFormLayout(this);
    form->addRow(tr("Show line numbers"), lineNumbers);
    form->addRow(tr("Editor font size"), fontSize);
    form->addRow(tr("Document theme"), theme);
    resize(420, 200);
}
