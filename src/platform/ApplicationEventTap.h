#pragma once

#include <QEvent>
#include <QObject>

#include <bitset>
#include <functional>
#include <initializer_list>
#include <vector>

// One application-wide event filter for the parts that each need to see a
// few kinds of event before their receivers do (a widget hiding, a window
// activated, a drag): every part of every open tab would otherwise install
// its own filter on the application, and every event the program handles
// (each paint, timer and key of the tab being typed in) would pass through
// all of them. Here it passes one type check, and goes on to the parts that
// asked for its type only.
//
// A watcher sees the events of its types as an application filter would, the
// latest watcher first; it returns true to stop an event there.
class ApplicationEventTap : public QObject
{
    Q_OBJECT

public:
    using Watcher = std::function<bool(QObject *watched, QEvent *event)>;

    // Calls `watcher` for the events of `types` sent to any object of the
    // main thread, until `owner` is destroyed or unwatch(owner).
    static void watch(QObject *owner, std::initializer_list<QEvent::Type> types, Watcher watcher);
    static void unwatch(QObject *owner);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Entry
    {
        quint64 id;
        QObject *owner;
        QMetaObject::Connection ownerGone;
        std::vector<QEvent::Type> types;
        Watcher watcher;
    };
    // The built-in event types fit the set; a type the program registered
    // (QEvent::User and up) is looked up among the entries.
    static constexpr int typesInSet = 1024;

    ApplicationEventTap();
    static ApplicationEventTap &instance();
    bool anyWatches(QEvent::Type type) const;
    void remove(quint64 id);
    void recountTypes();

    std::vector<Entry> m_entries;
    std::bitset<typesInSet> m_watchedTypes;
    quint64 m_lastId = 0;
};
