#pragma once

#include <QPointer>
#include <QWidget>

// The top-level window of a widget, watched through an event filter (its
// activation, its state). follow() moves the filter along when the widget
// has come to another window, such as a tab dragged out into one of its own.
class WatchedWindow
{
public:
    void follow(QWidget *widget, QObject *filter)
    {
        QWidget *top = widget->window();
        if (top == m_window)
            return;
        if (m_window)
            m_window->removeEventFilter(filter);
        m_window = top;
        if (top && top != widget)
            top->installEventFilter(filter);
    }

    bool is(const QObject *object) const { return object && object == m_window.data(); }

private:
    QPointer<QWidget> m_window;
};
