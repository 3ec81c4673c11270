#pragma once

#include "platform/LiveObjects.h"

#include <QHash>
#include <QObject>
#include <QRect>
#include <QStringList>
#include <QWidget>

// The controls the onboarding tour can point at, by anchor id ("toolbar.ai",
// ...). A control registers itself when it is built; a control that goes away
// drops out by itself, and a rebuilt one registers again under the same id.
class SpotlightAnchors : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void registerAnchor(const QString &id, QWidget *widget);

    // The live widget under id, or null.
    QWidget *widget(const QString &id) const;
    // The ids whose widget is still alive, sorted.
    QStringList ids() const;
    // The anchor's frame in global screen coordinates; empty when it is gone or hidden.
    QRect frameOnScreen(const QString &id) const;

Q_SIGNALS:
    void anchorsChanged();

private:
    QHash<QString, LivePointer<QWidget>> m_anchors;
};
