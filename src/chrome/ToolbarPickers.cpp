/*
 * Builds two rows of toolbar buttons: one picks the view mode, the other holds the editor
 * switches. A click never repaints its own button. It calls a callback or writes a setting, and
 * the button changes once the new value comes back through setViewMode(), setInputs() or the
 * settings' change signal. The editor switches take their look from ToolbarRules, which refresh()
 * copies onto the widgets.
 */
#include "chrome/ToolbarPickers.h"

#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarButtons.h"
#include "platform/CommandShortcuts.h"
#include "platform/UserDefaults.h"

#include <QHBoxLayout>

// An empty callback is allowed: the buttons then show the mode but clicks do nothing.
ViewModePicker::ViewModePicker(ViewMode viewMode, std::function<void(ViewMode)> setViewMode, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    const struct
    {
        ViewMode mode;
        const char *symbol;
        const char *title;
        ShortcutCommand command;
    } modes[] = {
        {ViewMode::editorOnly, "doc.text", "Editor", ShortcutCommand::editorOnly},
        {ViewMode::split, "rectangle.split.2x1", "Split", ShortcutCommand::splitView},
        {ViewMode::previewOnly, "eye", "Preview", ShortcutCommand::previewOnly},
    };
    // The position in this table is also the button's index in m_buttons, so the rows must stay in
    // the order of the ViewMode values, counted from 0. Each lambda copies its mode, because the
    // table is gone when the constructor returns.
    for (const auto &mode : modes) {
        auto *button = new ToolbarButton(QString::fromLatin1(mode.symbol),
                                         CommandShortcuts::withHint(QString::fromLatin1(mode.title), mode.command),
                                         [setViewMode, m = mode.mode] {
                                             if (setViewMode)
                                                 setViewMode(m);
                                         });
        row->addWidget(button, 0, Qt::AlignVCenter);
        m_buttons.append(button);
    }
    // The parameter has the method's name and hides it, so this-> is needed to reach the method
    // instead of the callback.
    this->setViewMode(viewMode);
}

void ViewModePicker::setViewMode(ViewMode viewMode)
{
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setActive(ViewMode(i) == viewMode);
}

ToolbarButton *ViewModePicker::button(ViewMode mode) const
{
    // value() gives a null pointer for an index outside the list, where operator[] would not
    // check.
    return m_buttons.value(int(mode));
}

EditorControlsGroup::EditorControlsGroup(const Inputs &inputs, Bindings bindings, UserDefaults &settings,
                                         SpotlightAnchors *anchors, QWidget *parent)
    : QWidget(parent)
    , m_inputs(inputs)
    , m_bindings(std::move(bindings))
    , m_settings(settings)
{
    // The buttons start without icon or help, which refresh() fills in. A click asks for the
    // opposite of the last inputs and leaves m_inputs alone: with sync on it passes false, and the
    // icon changes when setInputs() brings that false back.
    m_scrollSync = new ToolbarButton({}, {}, [this] {
        if (m_bindings.setScrollSyncEnabled)
            m_bindings.setScrollSyncEnabled(!m_inputs.scrollSyncEnabled);
    });
    m_syncMode = new ToolbarButton({}, {}, [this] {
        if (m_bindings.setUseLineBasedScrollSync)
            m_bindings.setUseLineBasedScrollSync(!m_inputs.useLineBasedScrollSync);
    });
    // The key stores "disabled", so the fallback false means that highlighting is on until someone
    // turns it off.
    m_highlighting = new ToolbarButton({}, {}, [this] {
        m_settings.setValue(highlightingKey, !m_settings.boolValue(highlightingKey, false));
    });
    m_folderAccess = new FolderAccessButton(inputs.needsFolderAccessAlert, [this] {
        if (m_bindings.onRequestFolderAccess)
            m_bindings.onRequestFolderAccess();
    });

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    for (QWidget *widget : {static_cast<QWidget *>(m_scrollSync), static_cast<QWidget *>(m_syncMode),
                            static_cast<QWidget *>(m_highlighting), static_cast<QWidget *>(m_folderAccess)})
        row->addWidget(widget, 0, Qt::AlignVCenter);

    if (anchors) {
        anchors->registerAnchor(QStringLiteral("toolbar.scrollSync"), m_scrollSync);
        anchors->registerAnchor(QStringLiteral("toolbar.highlight"), m_highlighting);
    }
    // Also catches changes made elsewhere to the same setting, so the button follows them too.
    connect(&m_settings, &UserDefaults::valueChanged, this, [this](const QString &key) {
        if (key == highlightingKey)
            refresh();
    });
    refresh();
}

void EditorControlsGroup::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    refresh();
}

ToolbarButton *EditorControlsGroup::button(ToolbarRules::EditorControl control) const
{
    switch (control) {
    case ToolbarRules::EditorControl::scrollSync:
        return m_scrollSync;
    case ToolbarRules::EditorControl::syncMode:
        return m_syncMode;
    case ToolbarRules::EditorControl::highlighting:
        return m_highlighting;
    }
    // Reached only by a value without a case above. refresh() uses the result unchecked, so a new
    // control needs its case here.
    return nullptr;
}

void EditorControlsGroup::refresh()
{
    const auto buttons = ToolbarRules::editorControlButtons(
        {m_inputs.scrollSyncEnabled, m_inputs.useLineBasedScrollSync, m_settings.boolValue(highlightingKey, false)});
    // The rules leave the sync mode out of the list while scroll sync is off, so it is hidden
    // first and shown again only if the loop meets it. The other two are always listed.
    m_syncMode->setVisible(false);
    for (const auto &spec : buttons) {
        ToolbarButton *target = button(spec.control);
        target->setIconName(spec.symbol);
        target->setActive(spec.isActive);
        target->setHelp(spec.help);
        target->setFeature(spec.featureName, spec.featureOn);
        target->setVisible(true);
    }
    m_folderAccess->setVisible(ToolbarRules::showsFolderAccessButton(m_inputs.hasFileURL, m_inputs.hasFolderAccess));
    m_folderAccess->setNeedsAttention(m_inputs.needsFolderAccessAlert);
}
