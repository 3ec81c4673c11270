/*
 * Turns widget events and re-register requests into one deferred report(), which registers the
 * anchor's frame or withdraws it. m_lastWindow remembers where the entry stands, so it can be
 * removed after the anchor has moved away or died.
 */
#include "onboarding/ScreenFrameReporter.h"

#include "onboarding/OnboardingManager.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include <QEvent>
#include <QTimer>

ScreenFrameReporter::ScreenFrameReporter(const QString &targetID, QWidget *anchor, OnboardingManager &manager)
    : QObject(anchor)
    , m_targetID(targetID)
    , m_anchor(anchor)
    , m_manager(manager)
{
    watchAncestors();
    NotificationCenter::defaultCenter().observe(Notifications::onboardingReregister, this,
                                                [this](const QVariant &) { scheduleReport(); });
    scheduleReport();
}

ScreenFrameReporter::~ScreenFrameReporter()
{
    withdraw();
}

void ScreenFrameReporter::withdraw()
{
    // The window is kept as a number, so this works after the widget itself is gone.
    if (m_lastWindow)
        m_manager.unregisterTarget(m_targetID, m_lastWindow);
    m_lastWindow = 0;
}

void ScreenFrameReporter::watchAncestors()
{
    for (QWidget *widget : m_watched.items())
        widget->removeEventFilter(this);
    m_watched.clear();
    for (QWidget *widget = m_anchor; widget; widget = widget->parentWidget()) {
        widget->installEventFilter(this);
        m_watched.append(widget);
        // Frames are relative to this window, so nothing above it matters.
        if (widget->isWindow())
            break;
    }
}

bool ScreenFrameReporter::eventFilter(QObject *, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ParentChange:
        // The old ancestors must lose the filter and the new ones gain it.
        watchAncestors();
        scheduleReport();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        scheduleReport();
        break;
    default:
        break;
    }
    return false;
}

void ScreenFrameReporter::scheduleReport()
{
    if (m_reportPending)
        return;
    m_reportPending = true;
    // Waiting a turn merges the many events of one layout pass. The timer is bound to this object
    // and dies with it.
    QTimer::singleShot(0, this, [this] {
        m_reportPending = false;
        report();
    });
}

void ScreenFrameReporter::report()
{
    if (!m_anchor) {
        withdraw();
        return;
    }
    QWidget *window = m_anchor->window();
    // An anchor that is its own window has not been placed in one yet and counts as unplaced.
    const quintptr windowID = window && window != m_anchor ? quintptr(window) : 0;
    if (!windowID || !m_anchor->isVisible()) {
        withdraw();
        return;
    }
    if (m_lastWindow && m_lastWindow != windowID)
        withdraw();
    // A button at (10, 5) in a toolbar at (0, 30) reports (10, 35).
    const QRect frame(m_anchor->mapTo(window, QPoint(0, 0)), m_anchor->size());
    if (frame.isEmpty())
        return;
    m_lastWindow = windowID;
    m_manager.registerTargetFrame(m_targetID, windowID, frame);
}
