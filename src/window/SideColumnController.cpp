/*
 * Opens, switches, hides and resizes a window's side column by writing to WindowState, the chat
 * model and the user defaults. The column counts as visible while the vault flag or the AI flag is
 * on, so hiding it means clearing both. The toggles first check whether the wanted tab is already
 * showing and hide the column if so; otherwise they set tab and flags and emit the asked-for
 * signals last, so that listeners find the new state in place. A resize keeps a live width in
 * WindowState until the drag ends and the stored width takes over.
 */
#include "window/SideColumnController.h"

#include "ai/engine/AIChatViewModel.h"
#include "document/ThemeColor.h"
#include "platform/UserDefaults.h"
#include "window/PaneLayout.h"
#include "window/WindowState.h"

#include <QPointer>
#include <QTimer>

SideColumnController::SideColumnController(WindowState &state, AIChatViewModel &chat, UserDefaults &store,
                                           QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_chat(chat)
    , m_store(store)
{
    // The chat model's flag wins at the start. After that each side copies the other, and the
    // comparison in the second connection ends the round trip: once the state has taken the chat's
    // value the two are equal and nothing is written back.
    m_state.setIsAIPanelVisible(m_chat.isPanelVisible());
    connect(&m_chat, &AIChatViewModel::isPanelVisibleChanged, &m_state,
            [this] { m_state.setIsAIPanelVisible(m_chat.isPanelVisible()); });
    connect(&m_state, &WindowState::isAIPanelVisibleChanged, &m_chat, [this] {
        if (m_chat.isPanelVisible() != m_state.isAIPanelVisible())
            m_chat.setIsPanelVisible(m_state.isAIPanelVisible());
    });
}

bool SideColumnController::isSideColumnVisible() const
{
    return m_chat.isPanelVisible() || m_state.showSidebar();
}

void SideColumnController::hideSideColumn()
{
    m_store.setValue(lastSidebarVisibleKey, false);
    m_state.setShowSidebar(false);
    // togglePanel flips the flag, so it needs the check: unguarded, it would open the AI panel
    // when only the vault flag was on.
    if (m_chat.isPanelVisible())
        m_chat.togglePanel();
}

void SideColumnController::toggleVault()
{
    if (m_state.activeSidebarTabRaw() == filesTab && m_state.isSideColumnShowing()) {
        hideSideColumn();
        return;
    }
    m_state.setActiveSidebarTabRaw(filesTab);
    m_state.setShowSidebar(true);
    m_chat.setIsPanelVisible(true);
    Q_EMIT sideColumnAskedFor();
}

void SideColumnController::toggleAIPanel()
{
    if (m_state.activeSidebarTabRaw() == aiTab && m_state.isSideColumnShowing()) {
        hideSideColumn();
        return;
    }
    openAIPanel();
    Q_EMIT sideColumnAskedFor();
    Q_EMIT aiPanelAskedFor();
}

void SideColumnController::openAIPanel()
{
    m_state.setActiveSidebarTabRaw(aiTab);
    // The AI flag goes on before the vault flag goes off. In the other order a column with only
    // the vault flag on would have both off for a moment and count as hidden.
    m_chat.setIsPanelVisible(true);
    m_state.setShowSidebar(false);
}

void SideColumnController::selectSidebarTab(const QString &tab)
{
    if (m_state.activeSidebarTabRaw() == tab && m_state.isSideColumnShowing()) {
        hideSideColumn();
        return;
    }
    m_state.setActiveSidebarTabRaw(tab);
    m_store.setValue(lastActiveSidebarTabKey, tab);
    // With a flag already on, only the tab changes and the flags stay as they are; SideColumnView
    // picks its content by the tab alone.
    if (!isSideColumnVisible())
        showSideColumn(tab);
    Q_EMIT sideColumnAskedFor();
    if (tab == aiTab)
        Q_EMIT aiPanelAskedFor();
}

void SideColumnController::showSideColumn(const QString &tab)
{
    m_state.setActiveSidebarTabRaw(tab);
    m_store.setValue(lastActiveSidebarTabKey, tab);
    m_store.setValue(lastSidebarVisibleKey, true);
    if (tab == filesTab) {
        m_state.setShowSidebar(true);
        return;
    }
    if (!m_chat.isPanelVisible())
        m_chat.togglePanel();
    m_state.setShowSidebar(false);
}

void SideColumnController::togglePaneBarTab(const QString &tab)
{
    if (m_state.activeSidebarTabRaw() == tab && m_state.isSideColumnShowing()) {
        hideSideColumn();
        return;
    }
    // Unlike selectSidebarTab, this runs showSideColumn for a visible column too, so switching to
    // the AI tab also turns the AI flag on and the vault flag off.
    showSideColumn(tab);
    Q_EMIT sideColumnAskedFor();
    if (tab == aiTab)
        Q_EMIT aiPanelAskedFor();
}

void SideColumnController::showAIPanel()
{
    if (!m_chat.isPanelVisible())
        m_chat.togglePanel();
}

SidebarStateRelay::State SideColumnController::currentState() const
{
    SidebarStateRelay::State state;
    state.tab = m_state.activeSidebarTabRaw();
    state.showVaultSidebar = m_state.showSidebar();
    state.aiPanelVisible = m_chat.isPanelVisible();
    return state;
}

void SideColumnController::captureSidebarState()
{
    SidebarStateRelay::capture(currentState());
}

void SideColumnController::applyHandOver(const std::optional<SidebarStateRelay::State> &state)
{
    // The handed-over tab also becomes the remembered one, while the remembered visibility is left
    // as it was.
    if (state) {
        m_state.setActiveSidebarTabRaw(state->tab);
        m_store.setValue(lastActiveSidebarTabKey, state->tab);
        m_state.setShowSidebar(state->showVaultSidebar);
        if (m_chat.isPanelVisible() != state->aiPanelVisible)
            m_chat.togglePanel();
        return;
    }
    // No hand-over: a window restores the column the last window showed, and
    // keeps what it was restored with when the last window hid it.
    if (!m_store.boolValue(lastSidebarVisibleKey, false))
        return;
    const QString tab = m_store.stringValue(lastActiveSidebarTabKey, aiTab);
    m_state.setActiveSidebarTabRaw(tab);
    // A tab other than "files" counts as AI. In both branches the wanted flag goes on before the
    // other goes off, so the column does not pass through a hidden state.
    if (tab == filesTab) {
        m_state.setShowSidebar(true);
        if (m_chat.isPanelVisible())
            m_chat.togglePanel();
    } else {
        if (!m_chat.isPanelVisible())
            m_chat.togglePanel();
        m_state.setShowSidebar(false);
    }
}

QString SideColumnController::previewThemeHint(const QString &backgroundColor)
{
    // Short forms are widened first, so "#fff" reads as white, not as the
    // number 0xfff (a dark blue).
    const bool light = ThemeColor::relativeLuminance(backgroundColor) >= 0.5;
    // For "#fff" the luminance is 1, so the text starts "light background (#fff). Use dark
    // colors".
    return QStringLiteral("%1 background (%2). Use %3 colors for text, labels, and CSS styling so they are readable")
        .arg(light ? QStringLiteral("light") : QStringLiteral("dark"), backgroundColor,
             light ? QStringLiteral("dark") : QStringLiteral("light/bright"));
}

void SideColumnController::handleOnboardingAction(OnboardingAction action)
{
    switch (action) {
    case OnboardingAction::openVault:
        m_state.setActiveSidebarTabRaw(filesTab);
        m_state.setShowSidebar(true);
        m_chat.setIsPanelVisible(true);
        break;
    case OnboardingAction::closeVault:
        // Clears the vault flag alone: after openVault, which sets both flags, the column stays
        // visible through the AI flag.
        m_state.setShowSidebar(false);
        break;
    case OnboardingAction::openAIPanel:
        m_state.setActiveSidebarTabRaw(aiTab);
        m_state.setShowSidebar(false);
        m_chat.setIsPanelVisible(true);
        break;
    case OnboardingAction::closeAIPanel:
        m_chat.setIsPanelVisible(false);
        m_state.setShowSidebar(false);
        break;
    case OnboardingAction::openSlashMenu:
        m_state.setShowSlashCommandPalette(true);
        break;
    case OnboardingAction::closeSlashMenu:
        m_state.setShowSlashCommandPalette(false);
        break;
    case OnboardingAction::openQuickActions:
        m_state.setShowAIQuickActions(true);
        break;
    case OnboardingAction::closeQuickActions:
        m_state.setShowAIQuickActions(false);
        break;
    }
}

void SideColumnController::dragChanged(double startX, double x, bool onLeft)
{
    // A start width of 0 means no drag is running, so the first move records both start values and
    // later moves ignore startX. Measuring from the start, not from the last move, keeps clamping
    // from adding up: with a column on the left 300 wide, 300 to the right gives 600, cut to 500,
    // and coming back to 40 gives 340.
    if (m_dragStartWidth == 0) {
        m_dragStartWidth = m_state.sidebarWidth();
        m_dragStartX = startX;
    }
    // Moving the handle away from the window edge that holds the column widens it.
    const double delta = onLeft ? x - m_dragStartX : m_dragStartX - x;
    m_state.setSidebarLiveDragWidth(PaneLayout::clampSidebarWidth(m_dragStartWidth + delta));
}

void SideColumnController::dragEnded()
{
    if (const std::optional<double> live = m_state.sidebarLiveDragWidth())
        m_state.setSidebarWidth(*live);
    m_dragStartWidth = 0;
    m_dragStartX = 0;
    // The stored width first, the live one goes a turn later: the column is
    // never framed to a stale stored width in between.
    QPointer<WindowState> state = &m_state;
    QTimer::singleShot(0, &m_state, [state] {
        if (state)
            state->setSidebarLiveDragWidth(std::nullopt);
    });
}
