#pragma once

#include "platform/OnboardingAction.h"
#include "window/SidebarStateRelay.h"

#include <QObject>
#include <QString>

#include <optional>

class AIChatViewModel;
class UserDefaults;
class WindowState;

// The operations that open, switch, hide and hand on a document window's side
// column. The column keeps no state of its own: its tab, the vault flag and
// its width are the window's (WindowState), the AI flag is the chat model's,
// and "lastActiveSidebarTab" / "lastSidebarVisible" remember the latest choice
// of any window for the next one. WindowState::isAIPanelVisible mirrors the
// chat model's flag both ways, so widgets that only see the state follow it.
class SideColumnController : public QObject
{
    Q_OBJECT

public:
    static inline const QString filesTab = QStringLiteral("files");
    static inline const QString aiTab = QStringLiteral("ai");
    static inline const QString lastActiveSidebarTabKey = QStringLiteral("lastActiveSidebarTab");
    static inline const QString lastSidebarVisibleKey = QStringLiteral("lastSidebarVisible");

    SideColumnController(WindowState &state, AIChatViewModel &chat, UserDefaults &store, QObject *parent = nullptr);

    WindowState &state() const { return m_state; }
    AIChatViewModel &chat() const { return m_chat; }

    // Shown while the AI flag or the vault flag is on.
    bool isSideColumnVisible() const;
    // Hides the column (both flags off), remembering that for the next window;
    // the tab stays.
    void hideSideColumn();
    // The buttons and keys below that show the column ask for it
    // (sideColumnAskedFor); one that gave way to the editor in a narrow row
    // counts as not showing, so a press shows it rather than closing it.

    // The window toolbar's vault button: hides a column showing the vault,
    // otherwise shows the vault (and sets the AI flag too).
    void toggleVault();
    // The window toolbar's AI button, Ctrl+Shift+A and the "toggleAIPanel"
    // window action: hides a column showing the AI tab, otherwise shows the
    // AI panel.
    void toggleAIPanel();
    // Shows the AI panel on its tab with the vault hidden (a quick action's
    // answer is read there).
    void openAIPanel();
    // The column's tab buttons: the highlighted tab of a shown column hides
    // it, the other tab switches, a tab of a hidden column opens it.
    void selectSidebarTab(const QString &tab);
    // Opens the column on `tab`, remembering tab and visibility.
    void showSideColumn(const QString &tab);
    // The editor pane bar's vault and AI buttons: hides a column showing
    // `tab`, otherwise opens it on `tab`.
    void togglePaneBarTab(const QString &tab);
    // Turns the AI flag on when it is off; the tab stays.
    void showAIPanel();

    // This window's column as the state the next new window or tab takes.
    SidebarStateRelay::State currentState() const;
    void captureSidebarState();
    // At the first appearance, one event-loop turn after the state was taken:
    // the handed-over state, or without one the last remembered layout.
    void applyHandOver(const std::optional<SidebarStateRelay::State> &state);

    // The sentence the chat model gets about the preview's background: light
    // or dark by relative luminance, the colour quoted as the theme stores it.
    static QString previewThemeHint(const QString &backgroundColor);

    // The tour's window actions.
    void handleOnboardingAction(OnboardingAction action);

    // Resize by the handle. `startX` and `x` are the pointer's global x at the
    // press and now; `onLeft` tells where the column sits. The width stays in
    // 260…500; the content keeps the stored width until the drag ends.
    void dragChanged(double startX, double x, bool onLeft);
    void dragEnded();

Q_SIGNALS:
    // The user asked for the column (a button or key of the column showed
    // it): in a row too narrow for it beside the editor it takes the row.
    void sideColumnAskedFor();
    // The user asked for the AI panel (its shortcut, the toolbar's or a pane
    // bar's AI button, the column's AI tab) and it shows: its prompt takes
    // the keys. A panel that shows for any other reason (the window opens
    // with it, widens, or gets a maximised pane back) leaves them alone.
    void aiPanelAskedFor();

private:
    WindowState &m_state;
    AIChatViewModel &m_chat;
    UserDefaults &m_store;
    double m_dragStartWidth = 0;
    double m_dragStartX = 0;
};
