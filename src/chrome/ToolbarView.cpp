#include "chrome/ToolbarView.h"

#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarButtons.h"
#include "chrome/ToolbarMenus.h"
#include "chrome/ToolbarPickers.h"
#include "style/StyleKit.h"
#include "window/WindowActions.h"

#include <QHBoxLayout>

const QStringList &ToolbarView::anchorIds()
{
    static const QStringList ids{
        QStringLiteral("toolbar.vault"),     QStringLiteral("toolbar.ai"),        QStringLiteral("toolbar.viewMode"),
        QStringLiteral("toolbar.scrollSync"), QStringLiteral("toolbar.highlight"), QStringLiteral("toolbar.theme"),
        QStringLiteral("toolbar.export"),    QStringLiteral("toolbar.help"),      QStringLiteral("toolbar.focus"),
    };
    return ids;
}

ToolbarView::ToolbarView(Actions actions, UserDefaults &settings, QWidget *parent)
    : QToolBar(parent)
    , m_actions(std::move(actions))
    , m_settings(settings)
    , m_anchors(new SpotlightAnchors(this))
{
    setObjectName(QStringLiteral("ToolbarView"));
    setMovable(false);
    setFloatable(false);
    setContextMenuPolicy(Qt::PreventContextMenu);
    toggleViewAction()->setVisible(false);
    setAutoFillBackground(true);
    QPalette background = palette();
    background.setColor(QPalette::Window, StyleKit::styleSurfaceLow());
    setPalette(background);
    setStyleSheet(QStringLiteral("QToolBar#ToolbarView { background: %1; border: none; padding: 2px 8px; spacing: 4px; }")
                      .arg(StyleKit::styleSurfaceLow().name()));
    buildItems();
}

void ToolbarView::setInputs(const Inputs &inputs)
{
    m_inputs = inputs;
    applyInputs();
}

void ToolbarView::setFocusMode(bool focusMode)
{
    if (m_isFocusMode == focusMode)
        return;
    m_isFocusMode = focusMode;
    if (focusMode) {
        // No items at all while focus mode is on; the next build starts with
        // fresh buttons, so no hover state survives.
        const QList<QAction *> items = actions();
        for (QAction *item : items)
            delete widgetForAction(item);
        clear();
        m_vault = m_ai = nullptr;
        m_viewMode = nullptr;
        m_editorControls = nullptr;
        m_theme = nullptr;
        m_export = nullptr;
        hide();
    } else {
        buildItems();
        show();
    }
}

void ToolbarView::buildItems()
{
    const auto call = [](const std::function<void()> &action) {
        return [action] {
            if (action)
                action();
        };
    };

    // Leading group.
    m_vault = ToolbarButtons::vault(call(m_actions.onToggleVault));
    m_ai = ToolbarButtons::ai(call(m_actions.onToggleAIPanel));
    m_viewMode = new ViewModePicker(m_inputs.viewMode, m_actions.setViewMode);
    m_editorControls = new EditorControlsGroup(
        {}, {m_actions.setScrollSyncEnabled, m_actions.setUseLineBasedScrollSync, m_actions.onRequestFolderAccess},
        m_settings, m_anchors);
    addWidget(m_vault);
    addWidget(m_ai);
    addWidget(new ToolbarDivider);
    addWidget(m_viewMode);
    addWidget(new ToolbarDivider);
    addWidget(m_editorControls);

    auto *spacer = new QWidget;
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    spacer->setAttribute(Qt::WA_TransparentForMouseEvents);
    addWidget(spacer);

    // Trailing group.
    m_theme = new ThemePicker(m_inputs.selectedTheme, m_actions.setSelectedTheme, m_actions.openSettings);
    m_export = new ExportButton(call(m_actions.onExport));
    auto *help = ToolbarButtons::help([this] {
        // Only ever opens the sheet; closing it is the sheet's business.
        if (m_actions.setShowKeyboardShortcuts)
            m_actions.setShowKeyboardShortcuts(true);
    });
    auto *focus = ToolbarButtons::focusMode(call(m_actions.onToggleFocusMode));
    auto *newTab = ToolbarButtons::newTab([this] { newTabRequested(); });
    addWidget(m_theme);
    addWidget(m_export);
    addWidget(new ToolbarDivider);
    addWidget(help);
    addWidget(focus);
    addWidget(newTab);

    m_anchors->registerAnchor(QStringLiteral("toolbar.vault"), m_vault);
    m_anchors->registerAnchor(QStringLiteral("toolbar.ai"), m_ai);
    m_anchors->registerAnchor(QStringLiteral("toolbar.viewMode"), m_viewMode);
    m_anchors->registerAnchor(QStringLiteral("toolbar.theme"), m_theme);
    m_anchors->registerAnchor(QStringLiteral("toolbar.export"), m_export);
    m_anchors->registerAnchor(QStringLiteral("toolbar.help"), help);
    m_anchors->registerAnchor(QStringLiteral("toolbar.focus"), focus);

    applyInputs();
}

void ToolbarView::applyInputs()
{
    if (m_isFocusMode || !m_vault)
        return;
    m_vault->setActive(m_inputs.isVaultOpen);
    m_ai->setActive(m_inputs.isAIPanelVisible);
    m_viewMode->setViewMode(m_inputs.viewMode);
    m_editorControls->setInputs({m_inputs.scrollSyncEnabled, m_inputs.useLineBasedScrollSync, m_inputs.hasFolderAccess,
                                 m_inputs.hasFileURL, m_inputs.needsFolderAccessAlert});
    m_theme->setSelectedTheme(m_inputs.selectedTheme);
    m_export->setExporting(m_inputs.isExporting);
    m_export->setProgressMessage(m_inputs.exportProgressMessage);
}

void ToolbarView::newTabRequested()
{
    // The focused window hands its side-column state to the tab that opens next.
    if (WindowActions *keyActions = KeyWindowActions::instance().current()) {
        if (keyActions->captureSidebarState)
            keyActions->captureSidebarState();
    }
    if (m_actions.newTab)
        m_actions.newTab();
}
