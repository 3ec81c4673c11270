/*
 * Maps string ids to widgets and reports where a visible one sits on screen; an entry whose widget
 * handle has become null stays stored but is left out of the id list.
 */
#include "chrome/SpotlightAnchors.h"

#include <algorithm>

void SpotlightAnchors::registerAnchor(const QString &id, QWidget *widget)
{
    m_anchors.insert(id, widget);
    Q_EMIT anchorsChanged();
}

QWidget *SpotlightAnchors::widget(const QString &id) const
{
    return m_anchors.value(id).data();
}

QStringList SpotlightAnchors::ids() const
{
    QStringList ids;
    for (auto it = m_anchors.cbegin(); it != m_anchors.cend(); ++it) {
        if (!it.value().isNull())
            ids.append(it.key());
    }
    // Sorting keeps the result independent of the container's iteration order.
    std::sort(ids.begin(), ids.end());
    return ids;
}

QRect SpotlightAnchors::frameOnScreen(const QString &id) const
{
    const QWidget *anchor = widget(id);
    if (!anchor || !anchor->isVisible())
        return {};
    return QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
}
