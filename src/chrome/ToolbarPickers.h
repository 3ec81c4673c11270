#pragma once

#include "chrome/ToolbarRules.h"
#include "editor/EditorSettings.h"
#include "window/ViewMode.h"

#include <QWidget>

#include <functional>

class FolderAccessButton;
class SpotlightAnchors;
class ToolbarButton;
class UserDefaults;

// Editor only, split, preview only: three icon buttons, the current one active.
class ViewModePicker : public QWidget
{
    Q_OBJECT

public:
    ViewModePicker(ViewMode viewMode, std::function<void(ViewMode)> setViewMode, QWidget *parent = nullptr);

    void setViewMode(ViewMode viewMode);
    ToolbarButton *button(ViewMode mode) const;

private:
    QList<ToolbarButton *> m_buttons; // in ViewMode order
};

// The editor switches: scroll sync, its mode while it is on, syntax
// highlighting (the "debugDisableHighlighting" setting, kept here), and the
// folder-access button for a saved document without access.
class EditorControlsGroup : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        bool scrollSyncEnabled = true;
        bool useLineBasedScrollSync = true;
        bool hasFolderAccess = false;
        bool hasFileURL = false;
        bool needsFolderAccessAlert = false;
    };
    struct Bindings
    {
        std::function<void(bool)> setScrollSyncEnabled;
        std::function<void(bool)> setUseLineBasedScrollSync;
        std::function<void()> onRequestFolderAccess;
    };

    static inline const QString &highlightingKey = EditorSettingKeys::debugDisableHighlighting;

    EditorControlsGroup(const Inputs &inputs, Bindings bindings, UserDefaults &settings,
                        SpotlightAnchors *anchors = nullptr, QWidget *parent = nullptr);

    void setInputs(const Inputs &inputs);

    ToolbarButton *button(ToolbarRules::EditorControl control) const;
    FolderAccessButton *folderAccessButton() const { return m_folderAccess; }

private:
    void refresh();

    Inputs m_inputs;
    Bindings m_bindings;
    UserDefaults &m_settings;
    ToolbarButton *m_scrollSync;
    ToolbarButton *m_syncMode;
    ToolbarButton *m_highlighting;
    FolderAccessButton *m_folderAccess;
};
