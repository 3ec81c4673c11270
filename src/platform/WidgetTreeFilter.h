#pragma once

#include <QChildEvent>
#include <QEvent>
#include <QObject>

// Puts `filter` on `object` and on every widget below it. A web view draws
// and takes input in child widgets of its own; a filter that must see them
// all also watches for children added later (QEvent::ChildAdded) and calls
// this on each.
inline void filterWidgetTree(QObject *object, QObject *filter)
{
    object->installEventFilter(filter);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            filterWidgetTree(child, filter);
    }
}

// For a filter put on a tree by filterWidgetTree: puts it on the widgets of
// a child as the child is added to a watched widget.
inline void followChildWidgets(QEvent *event, QObject *filter)
{
    if (event->type() != QEvent::ChildAdded && event->type() != QEvent::ChildPolished)
        return;
    QObject *child = static_cast<QChildEvent *>(event)->child();
    if (child && child->isWidgetType())
        filterWidgetTree(child, filter);
}
