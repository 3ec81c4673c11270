/*
 * Runs a bar's fit callback directly on each resize, or later through the event queue.
 */
#include "style/PaneBarFitter.h"

#include <QEvent>
#include <QWidget>

PaneBarFitter::PaneBarFitter(QWidget &bar, std::function<void()> fit)
    : m_bar(bar)
    , m_fit(std::move(fit))
{
    bar.installEventFilter(this);
}

void PaneBarFitter::fitOnceLaidOut()
{
    // Qt drops the queued call if this object is destroyed first.
    QMetaObject::invokeMethod(this, [this] { m_fit(); }, Qt::QueuedConnection);
}

bool PaneBarFitter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == &m_bar && event->type() == QEvent::Resize)
        m_fit();
    return false;
}
