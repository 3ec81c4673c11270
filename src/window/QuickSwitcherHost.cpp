#include "window/QuickSwitcherHost.h"

#include "platform/CommandShortcuts.h"
#include "vault/switcher/QuickSwitcherView.h"
#include "window/MainWindowView.h"
#include "window/WindowActions.h"
#include "window/WindowState.h"

#include <QApplication>
#include <QShortcut>

QuickSwitcherHost::QuickSwitcherHost(MainWindowView &window, VaultManager &vault)
    : QObject(&window)
    , m_window(window)
    , m_vault(vault)
{
    // Only the tab on screen answers: a hidden tab's shortcuts are inactive.
    auto *shortcut = new QShortcut(CommandShortcuts::key(ShortcutCommand::quickSwitcher), &window);
    shortcut->setContext(Qt::WindowShortcut);
    connect(shortcut, &QShortcut::activated, this, &QuickSwitcherHost::toggleQuickSwitcher);
    connect(window.state(), &WindowState::showQuickSwitcherChanged, this, &QuickSwitcherHost::sync);
}

QuickSwitcherView *QuickSwitcherHost::view() const
{
    return m_view && m_view->isVisible() ? m_view.data() : nullptr;
}

void QuickSwitcherHost::toggleQuickSwitcher()
{
    m_window.state()->setShowQuickSwitcher(!m_window.state()->showQuickSwitcher());
}

void QuickSwitcherHost::sync()
{
    if (m_window.state()->showQuickSwitcher()) {
        show();
        return;
    }
    if (!m_view)
        return;
    // The switcher closes from inside its own key and click handlers: it
    // hides now and leaves the overlay on the next turn.
    m_view->hide();
    QMetaObject::invokeMethod(this, &QuickSwitcherHost::removeClosedView, Qt::QueuedConnection);
    if (m_focusBefore && m_focusBefore->isVisible())
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

void QuickSwitcherHost::show()
{
    // The overlay may hold something else (a presentation): that stays, and
    // the switcher does not open over it.
    QWidget *overlay = m_window.centreOverlay();
    if (overlay && overlay != m_view) {
        m_window.state()->setShowQuickSwitcher(false);
        return;
    }
    m_focusBefore = QApplication::focusWidget();
    auto *view = new QuickSwitcherView(m_vault);
    connect(view, &QuickSwitcherView::fileChosen, this, &QuickSwitcherHost::openQuickSwitcherFile);
    connect(view, &QuickSwitcherView::closeRequested, this,
            [this] { m_window.state()->setShowQuickSwitcher(false); });
    // Replaced or removed by someone else: the flag follows. A view on its
    // way out no longer reads as the switcher, so one removed is told from
    // one replaced by a fresh one. (The window's state may be gone already
    // while the window is torn down.)
    connect(view, &QObject::destroyed, this, [this, state = LivePointer<WindowState>(m_window.state())] {
        if (!m_view && state)
            state->setShowQuickSwitcher(false);
    });
    // A view closed a moment ago and not yet removed is replaced: each
    // showing starts afresh.
    m_view = view;
    m_window.setCentreOverlay(view);
}

void QuickSwitcherHost::removeClosedView()
{
    if (m_view && !m_window.state()->showQuickSwitcher() && m_window.centreOverlay() == m_view)
        m_window.setCentreOverlay(nullptr);
}

void QuickSwitcherHost::openQuickSwitcherFile(const VaultFile &file)
{
    // The window that shows the note takes this window's side column.
    if (WindowActions *actions = m_window.windowActions())
        actions->captureSidebarState();
    Q_EMIT m_window.openDocumentRequested(file.url.toLocalFile(), file.name);
}
