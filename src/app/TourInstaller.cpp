/*
 * Connects the shared onboarding manager to the program's windows. The tour host gets one callback
 * that lists the windows and one that tracks a window's anchors, while the manager gets two
 * questions answered from the key window's current view. Those callbacks capture the installer and
 * may run only while it lives. Tracking can be repeated on the same widget, since it adds only
 * what is not there yet.
 */
#include "app/TourInstaller.h"

#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarView.h"
#include "onboarding/OnboardingManager.h"
#include "onboarding/ScreenFrameReporter.h"
#include "onboarding/TourHost.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/WindowState.h"

namespace {

// Dynamic property that marks a toolbar whose anchorsChanged signal is already connected.
const char *const trackedProperty = "tourAnchorsTracked";

// Null when there is no key window or it has no current view; callers then answer false.
WindowState *keyState(AppDelegate &delegate)
{
    DocumentWindow *window = delegate.keyWindow();
    MainWindowView *view = window ? window->currentView() : nullptr;
    return view ? view->state() : nullptr;
}

void ensureReporters(SpotlightAnchors &anchors)
{
    for (const QString &id : anchors.ids()) {
        QWidget *anchor = anchors.widget(id);
        bool reported = false;
        // Only direct children count, so a reporter on a widget nested inside the anchor is not
        // taken for the anchor's own.
        for (auto *reporter : anchor->findChildren<ScreenFrameReporter *>(Qt::FindDirectChildrenOnly))
            reported = reported || reporter->targetID() == id;
        if (!reported)
            new ScreenFrameReporter(id, anchor, OnboardingManager::shared());
    }
}

} // namespace

TourInstaller::TourInstaller(AppDelegate &delegate)
    : QObject(&delegate)
    , m_delegate(delegate)
{
    OnboardingManager &manager = OnboardingManager::shared();
    m_host = new TourHost(
        manager,
        [this] {
            QList<QWidget *> windows;
            for (DocumentWindow *window : m_delegate.windows())
                windows.append(window);
            return windows;
        },
        [this](QWidget *window) { trackAnchors(window); }, this);
    manager.getVaultOpen = [this] {
        const WindowState *state = keyState(m_delegate);
        return state && state->showSidebar() && state->activeSidebarTabRaw() == SideColumnController::filesTab;
    };
    manager.getAIPanelOpen = [this] {
        const WindowState *state = keyState(m_delegate);
        // The panel counts as open only while the sidebar is hidden, so for one state this and the
        // vault question are never both true.
        return state && state->isAIPanelVisible() && !state->showSidebar();
    };
}

void TourInstaller::startTour()
{
    OnboardingManager::shared().start(OnboardingStep::tourSteps(), false);
}

void TourInstaller::windowAdded(QWidget *window)
{
    // The reporters are in place before the host hears of the window.
    trackAnchors(window);
    m_host->windowAdded(window);
}

void TourInstaller::windowClosed(QWidget *window)
{
    m_host->windowClosed(window);
}

void TourInstaller::trackAnchors(QWidget *widget)
{
    for (ToolbarView *toolbar : widget->findChildren<ToolbarView *>()) {
        ensureReporters(toolbar->anchors());
        // Reporters are topped up on each call, but the signal is connected once per toolbar; a
        // second connection would repeat the work at every change.
        if (toolbar->property(trackedProperty).toBool())
            continue;
        toolbar->setProperty(trackedProperty, true);
        SpotlightAnchors *anchors = &toolbar->anchors();
        // With the anchors object as context, the connection ends when that object is destroyed.
        connect(anchors, &SpotlightAnchors::anchorsChanged, anchors, [anchors] { ensureReporters(*anchors); });
    }
}
