#include "chrome/ToolbarView.h"

#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarButtons.h"
#include "chrome/ToolbarMenus.h"
#include "chrome/ToolbarPickers.h"
#include "platform/OutsideText.h"
#include "style/StyleKit.h"
#include "window/WindowActions.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QToolButton>

namespace {

// A button's tooltip as a menu entry: "Focus Mode (Ctrl+Shift+F)" reads
// "Focus Mode" with its keys at the entry's trailing edge, as menus show them.
QString entryText(const QString &toolTip)
{
    const QString text = mnemonicSafe(toolTip);
    const qsizetype open = text.lastIndexOf(QStringLiteral(" ("));
    if (open < 0 || !text.endsWith(QLatin1Char(')')))
        return text;
    const QString keys = text.mid(open + 2, text.size() - open - 3);
    const QKeySequence sequence = QKeySequence::fromString(keys, QKeySequence::NativeText);
    if (sequence.isEmpty() || sequence[0].key() == Qt::Key_unknown
        || sequence.toString(QKeySequence::NativeText) != keys)
        return text;
    return text.left(open) + QLatin1Char('\t') + keys;
}

// An entry that clicks `button`, checked while the button shows itself
// active. A button that switches a feature on and off is named for the
// feature, checked while it is on: its help says what a click does
// ("Disable …") or the state it shows, which a check beside it, or its
// absence, would contradict. A button of a folded group
// counts only while the group shows it. A folded button is disabled with its
// hidden item; the entry clicks it as the user would have.
void addButtonEntry(QMenu &menu, QAbstractButton *button, bool inGroup = false)
{
    if (!button || (inGroup && button->isHidden()))
        return;
    auto *toggle = qobject_cast<PaneToolbarButton *>(button);
    auto *feature = qobject_cast<ToolbarButton *>(button);
    const bool named = feature && !feature->featureName().isEmpty();
    QAction *entry = menu.addAction(entryText(named ? feature->featureName() : button->toolTip()));
    if (named || (toggle && toggle->isActive())) {
        entry->setCheckable(true);
        entry->setChecked(named ? feature->isFeatureOn() : toggle->isActive());
    }
    QObject::connect(entry, &QAction::triggered, button, [guard = QPointer<QAbstractButton>(button)] {
        const bool wasEnabled = guard->isEnabled();
        guard->setEnabled(true);
        guard->click();
        // The click may have taken the toolbar's items away (focus mode).
        if (guard)
            guard->setEnabled(wasEnabled);
    });
}

} // namespace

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
    m_foldedMenu = new QMenu(this);
    m_foldedMenu->setObjectName(QStringLiteral("foldedItemsMenu"));
    connect(m_foldedMenu, &QMenu::aboutToShow, this, &ToolbarView::fillFoldedItemsMenu);
    buildItems();
}

void ToolbarView::resizeEvent(QResizeEvent *event)
{
    QToolBar::resizeEvent(event);
    foldItems();
}

void ToolbarView::showEvent(QShowEvent *event)
{
    // A toolbar made for a tab that opens in a narrow window has its width
    // before it shows, and is resized no more: it folds as it shows.
    QToolBar::showEvent(event);
    foldItems();
}

void ToolbarView::foldItems()
{
    // The toolbar's own extension would hide what does not fit behind a "»"
    // that, outside a main window, offers nothing for items that are widgets.
    // So the toolbar folds them itself, measuring with its own layout, and
    // its "»" lists them.
    // Measured once shown: the window gives the toolbar its width then.
    if (m_folding || m_isFocusMode || !m_foldedButtonAction || !isVisible())
        return;
    m_folding = true;
    const auto needed = [this] {
        layout()->invalidate();
        return layout()->sizeHint().width();
    };
    for (QAction *item : std::as_const(m_foldOrder))
        item->setVisible(true);
    for (QAction *divider : std::as_const(m_dividers))
        divider->setVisible(true);
    m_foldedButtonAction->setVisible(false);
    if (needed() > width()) {
        m_foldedButtonAction->setVisible(true);
        for (QAction *item : std::as_const(m_foldOrder)) {
            item->setVisible(false);
            if (needed() <= width())
                break;
        }
    }
    // A divider shows only between two groups that both show something.
    const QList<QAction *> items = actions();
    for (QAction *divider : std::as_const(m_dividers)) {
        const qsizetype at = items.indexOf(divider);
        const bool before = at > 0 && items[at - 1]->isVisible();
        const bool after = at + 1 < items.size() && items[at + 1]->isVisible();
        divider->setVisible(before && after);
    }
    m_folding = false;
}

void ToolbarView::fillFoldedItemsMenu()
{
    // The last theme submenu goes first, so that the picker's next list
    // replaces its entries whole.
    delete m_foldedThemes;
    m_foldedMenu->clear();
    bool groupEnded = false;
    const auto separate = [&] {
        if (groupEnded && !m_foldedMenu->isEmpty())
            m_foldedMenu->addSeparator();
        groupEnded = false;
    };
    const QList<QAction *> items = actions();
    for (QAction *item : items) {
        QWidget *widget = widgetForAction(item);
        if (m_dividers.contains(item)) {
            groupEnded = true;
            continue;
        }
        // Only what the toolbar folded for want of room.
        if (!widget || item->isVisible() || !m_foldOrder.contains(item))
            continue;
        separate();
        if (widget == m_theme) {
            // The picker's own entries, in a submenu of this menu: the
            // picker's menu is disabled with the folded picker.
            m_theme->rebuildMenu();
            m_foldedThemes = m_foldedMenu->addMenu(tr("Preview Theme"));
            m_foldedThemes->addActions(m_theme->menu()->actions());
        } else if (widget == m_viewMode) {
            for (ViewMode mode : {ViewMode::editorOnly, ViewMode::split, ViewMode::previewOnly})
                addButtonEntry(*m_foldedMenu, m_viewMode->button(mode), true);
        } else if (widget == m_export && m_export->isExporting()) {
            // An export runs: nothing to start until it ends.
            m_foldedMenu->addAction(entryText(m_export->toolTip()))->setEnabled(false);
        } else if (auto *button = qobject_cast<QAbstractButton *>(widget)) {
            addButtonEntry(*m_foldedMenu, button);
        } else {
            for (QAbstractButton *button : widget->findChildren<QAbstractButton *>())
                addButtonEntry(*m_foldedMenu, button, true);
        }
        groupEnded = widget == m_ai || widget == m_export;
    }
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
        m_foldedButton = nullptr;
        m_foldedButtonAction = nullptr;
        m_foldOrder.clear();
        m_dividers.clear();
        hide();
    } else {
        buildItems();
        show();
        foldItems();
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
    m_dividers.clear();
    const auto divider = [this] { m_dividers.append(addWidget(new ToolbarDivider)); };
    QAction *vault = addWidget(m_vault);
    QAction *ai = addWidget(m_ai);
    divider();
    QAction *viewMode = addWidget(m_viewMode);
    divider();
    QAction *editorControls = addWidget(m_editorControls);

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
    QAction *theme = addWidget(m_theme);
    QAction *exportItem = addWidget(m_export);
    divider();
    QAction *helpItem = addWidget(help);
    QAction *focusItem = addWidget(focus);
    QAction *newTabItem = addWidget(newTab);

    // "»", at the trailing edge while anything is folded.
    m_foldedButton = new QToolButton;
    m_foldedButton->setObjectName(QStringLiteral("foldedItemsButton"));
    m_foldedButton->setText(QStringLiteral("»"));
    m_foldedButton->setToolTip(tr("More"));
    m_foldedButton->setAccessibleName(tr("More"));
    m_foldedButton->setAutoRaise(true);
    m_foldedButton->setFocusPolicy(Qt::NoFocus);
    m_foldedButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; font-size: 15px; padding: 0 6px; border: none; }")
                                      .arg(StyleKit::styleTextSecondary().name()));
    connect(m_foldedButton, &QToolButton::clicked, this, [this] {
        if (m_foldedButton)
            m_foldedMenu->popup(m_foldedButton->mapToGlobal(QPoint(0, m_foldedButton->height())));
    });
    m_foldedButtonAction = addWidget(m_foldedButton);
    m_foldedButtonAction->setVisible(false);
    // The trailing group folds from its end, then the leading one from its end.
    m_foldOrder = {newTabItem, focusItem, helpItem, exportItem, theme, editorControls, viewMode, ai, vault};

    m_anchors->registerAnchor(QStringLiteral("toolbar.vault"), m_vault);
    m_anchors->registerAnchor(QStringLiteral("toolbar.ai"), m_ai);
    m_anchors->registerAnchor(QStringLiteral("toolbar.viewMode"), m_viewMode);
    m_anchors->registerAnchor(QStringLiteral("toolbar.theme"), m_theme);
    m_anchors->registerAnchor(QStringLiteral("toolbar.export"), m_export);
    m_anchors->registerAnchor(QStringLiteral("toolbar.help"), help);
    m_anchors->registerAnchor(QStringLiteral("toolbar.focus"), focus);

    applyInputs();
    foldItems();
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
