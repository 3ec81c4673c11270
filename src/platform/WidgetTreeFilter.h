#pragma once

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
