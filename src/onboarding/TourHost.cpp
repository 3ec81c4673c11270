/*
 * Puts a TourPanel over each document window while the tour is active and turns key presses into
 * tour moves. The manager's activeChanged drives sync(), which adds or removes the panels; windows
 * opened or closed meanwhile come through windowAdded() and windowClosed(). m_panels decides which
 * windows have their keys taken.
 */
#include "onboarding/TourHost.h"

#include "onboarding/OnboardingManager.h"
#include "onboarding/TourPanel.h"
#include "platform/PaintedTransition.h"

#include <QApplication>
#include <QKeyEvent>

TourHost::TourHost(OnboardingManager &manager, std::function<QList<QWidget *>()> documentWindows,
                   std::function<void(QWidget *)> trackAnchors, QObject *parent)
    : QObject(parent)
    , m_manager(manager)
    , m_documentWindows(std::move(documentWindows))
    , m_trackAnchors(std::move(trackAnchors))
{
    connect(&m_manager, &OnboardingManager::activeChanged, this, &TourHost::sync);
    // Filtering at the application sees keys before the focused widget, such as the editor, can
    // use them.
    qApp->installEventFilter(this);
}

TourHost::~TourHost()
{
    qApp->removeEventFilter(this);
    for (const LivePointer<TourPanel> &panel : std::as_const(m_panels))
        delete panel.data();
}

void TourHost::sync(bool active)
{
    if (!active) {
        // The tour fades out: each window as it looked with the tour fades
        // into the window without it.
        for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it) {
            QWidget *window = it.key();
            // The picture must be taken before the panel is deleted, or there would be nothing to
            // fade from.
            const QPixmap before =
                it.value() && window->isVisible() ? PaintedTransition::capture(window) : QPixmap();
            delete it.value().data();
            PaintedTransition::fadeOut(window, window->rect(), before, TourPanel::fadeMs,
                                       QEasingCurve(QEasingCurve::InOutQuad));
        }
        m_panels.clear();
        return;
    }
    for (QWidget *window : m_documentWindows())
        windowAdded(window);
}

void TourHost::windowAdded(QWidget *window)
{
    // A window that already has a panel is skipped, so repeated calls do not stack panels.
    if (!window || !m_manager.isActive() || m_panels.value(window))
        return;
    if (m_trackAnchors)
        m_trackAnchors(window);
    // The tour fades in over the window as it was.
    const QPixmap before = window->isVisible() ? PaintedTransition::capture(window) : QPixmap();
    m_panels.insert(window, new TourPanel(m_manager, window));
    PaintedTransition::fadeOut(window, window->rect(), before, TourPanel::fadeMs, QEasingCurve(QEasingCurve::InOutQuad));
}

void TourHost::windowClosed(QWidget *window)
{
    delete m_panels.take(window).data();
    m_manager.removeWindow(quintptr(window));
    QList<QWidget *> others = m_documentWindows();
    // The list may still contain the closing window, which must not count as one that remains.
    others.removeAll(window);
    // Closing the last window ends the tour as not completed.
    if (m_manager.isActive() && others.isEmpty())
        m_manager.finish(false);
}

TourPanel *TourHost::panel(QWidget *window) const
{
    return m_panels.value(window);
}

bool TourHost::eventFilter(QObject *watched, QEvent *event)
{
    const bool override = event->type() == QEvent::ShortcutOverride;
    if ((event->type() != QEvent::KeyPress && !override) || !m_manager.isActive())
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    // Looks up the top-level window, so a separate dialog without a panel keeps its keys.
    if (!widget || !m_panels.value(widget->window()))
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (override) {
        // The window's own shortcuts (Escape above all) must not take the
        // tour's keys first.
        const bool tourKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space
                             || key == Qt::Key_Right || key == Qt::Key_Left || key == Qt::Key_Escape;
        if (tourKey)
            event->accept();
        // An accepted override comes back as a KeyPress, and the switch below acts on that; acting
        // here too would move two steps per key.
        return tourKey;
    }
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
    case Qt::Key_Right:
        // On the last step this finishes the tour as completed, unlike Escape.
        m_manager.next();
        return true;
    case Qt::Key_Left:
        m_manager.previous();
        return true;
    case Qt::Key_Escape:
        m_manager.finish(false);
        return true;
    default:
        return false;
    }
}
