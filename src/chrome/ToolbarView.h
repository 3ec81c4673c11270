#pragma once

#include "document/DocumentTheme.h"
#include "window/ViewMode.h"

#include <QPointer>
#include <QToolBar>

#include <functional>

class EditorControlsGroup;
class ExportButton;
class QMenu;
class QToolButton;
class SpotlightAnchors;
class ThemePicker;
class ToolbarButton;
class UserDefaults;
class ViewModePicker;

// The document window's toolbar: the side-column toggles, the view mode, the
// editor switches on the left; the preview theme, export, help, focus mode
// and a new tab on the right. It owns no state: the window hands in its
// values with setInputs() and every control acts through the window's
// bindings and actions. In focus mode it holds no items at all; leaving focus
// mode builds them afresh.
class ToolbarView : public QToolBar
{
    Q_OBJECT

public:
    struct Inputs
    {
        DocumentTheme selectedTheme;
        ViewMode viewMode = ViewMode::split;
        bool scrollSyncEnabled = true;
        bool useLineBasedScrollSync = true;
        bool showKeyboardShortcuts = false;
        bool isExporting = false;
        QString exportProgressMessage;
        bool hasFolderAccess = false;
        bool hasFileURL = false;
        bool needsFolderAccessAlert = false;
        bool isAIPanelVisible = false;
        bool isVaultOpen = false;
    };

    // Bindings write the window's values; actions are the window's.
    struct Actions
    {
        std::function<void(const DocumentTheme &)> setSelectedTheme;
        std::function<void(ViewMode)> setViewMode;
        std::function<void(bool)> setScrollSyncEnabled;
        std::function<void(bool)> setUseLineBasedScrollSync;
        std::function<void(bool)> setShowKeyboardShortcuts;
        std::function<void()> onExport;
        std::function<void()> onRequestFolderAccess;
        std::function<void()> onToggleFocusMode;
        std::function<void()> onToggleAIPanel;
        std::function<void()> onToggleVault;
        std::function<void()> openSettings;
        // Opens an untitled document as a tab of the key window (the key
        // window's sidebar state is handed over first, by the button).
        std::function<void()> newTab;
    };

    // The nine ids the toolbar registers for the tour.
    static const QStringList &anchorIds();

    ToolbarView(Actions actions, UserDefaults &settings, QWidget *parent = nullptr);

    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }

    void setFocusMode(bool focusMode);
    bool isFocusMode() const { return m_isFocusMode; }

    // The controls the tour points at, by anchor id.
    SpotlightAnchors &anchors() const { return *m_anchors; }

    // The "»" shown when the window is too narrow for every item, and the
    // menu it opens: what the toolbar folded away, each as a menu entry that
    // does what the item does. Null in focus mode.
    QToolButton *foldedItemsButton() const { return m_foldedButton; }
    QMenu *foldedItemsMenu() const { return m_foldedMenu; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // Folds the items that do not fit, the trailing group's last first, and
    // shows "»" while any is folded.
    void foldItems();
    void fillFoldedItemsMenu();
    void buildItems();
    void applyInputs();
    void newTabRequested();

    Actions m_actions;
    UserDefaults &m_settings;
    SpotlightAnchors *m_anchors;
    QToolButton *m_foldedButton = nullptr;
    QAction *m_foldedButtonAction = nullptr;
    QMenu *m_foldedMenu = nullptr;
    QPointer<QMenu> m_foldedThemes;
    // The items in the order they fold, and the dividers between groups.
    QList<QAction *> m_foldOrder;
    QList<QAction *> m_dividers;
    bool m_folding = false;
    Inputs m_inputs;
    bool m_isFocusMode = false;

    // Present while the items exist (focus mode off).
    ToolbarButton *m_vault = nullptr;
    ToolbarButton *m_ai = nullptr;
    ViewModePicker *m_viewMode = nullptr;
    EditorControlsGroup *m_editorControls = nullptr;
    ThemePicker *m_theme = nullptr;
    ExportButton *m_export = nullptr;
};
