#include "preview/PreviewInputGate.h"

#include <QChildEvent>
#include <QElapsedTimer>
#include <QEvent>

PreviewInputGate::PreviewInputGate(QWidget *view, QObject *parent)
    : QObject(parent)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
    if (view)
        watch(view);
}

bool PreviewInputGate::allowsRequest() const
{
    if (m_lastInput < 0)
        return false;
    const qint64 since = m_clock() - m_lastInput;
    return since >= 0 && since <= GestureWindowMs;
}

void PreviewInputGate::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

bool PreviewInputGate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        m_lastInput = m_clock();
        break;
    case QEvent::ChildAdded:
    case QEvent::ChildPolished: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            watch(child);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
