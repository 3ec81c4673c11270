/*
 * Shares one event filter on the application object among many watchers. Adding or removing a
 * watcher edits the entry list and rebuilds the set of watched types, which eventFilter tests
 * first so that unwatched events leave at once. Entries are found by id rather than by position or
 * pointer, because a watcher may change the list while an event is being delivered.
 */
#include "platform/ApplicationEventTap.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

bool hasType(const std::vector<QEvent::Type> &types, QEvent::Type type)
{
    return std::find(types.cbegin(), types.cend(), type) != types.cend();
}

} // namespace

ApplicationEventTap::ApplicationEventTap()
    : QObject(QCoreApplication::instance())
{
    QCoreApplication::instance()->installEventFilter(this);
}

ApplicationEventTap &ApplicationEventTap::instance()
{
    // Goes with the application object; a later application gets its own.
    static QPointer<ApplicationEventTap> tap;
    if (!tap)
        tap = new ApplicationEventTap;
    return *tap;
}

void ApplicationEventTap::watch(QObject *owner, std::initializer_list<QEvent::Type> types, Watcher watcher)
{
    ApplicationEventTap &tap = instance();
    const quint64 id = ++tap.m_lastId;
    Entry entry{id, owner, {}, std::vector<QEvent::Type>(types), std::move(watcher)};
    // With the tap as context, the connection ends when the tap is destroyed, so the lambda does
    // not run with a dangling reference.
    entry.ownerGone = connect(owner, &QObject::destroyed, &tap, [&tap, id] { tap.remove(id); });
    tap.m_entries.push_back(std::move(entry));
    tap.recountTypes();
}

void ApplicationEventTap::unwatch(QObject *owner)
{
    ApplicationEventTap &tap = instance();
    std::vector<quint64> ids;
    for (const Entry &entry : tap.m_entries) {
        if (entry.owner == owner)
            ids.push_back(entry.id);
    }
    // The ids are gathered first because remove erases from m_entries, which would invalidate the
    // loop above.
    for (quint64 id : ids)
        tap.remove(id);
}

void ApplicationEventTap::remove(quint64 id)
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [id](const Entry &entry) { return entry.id == id; });
    if (found == m_entries.end())
        return;
    disconnect(found->ownerGone);
    m_entries.erase(found);
    recountTypes();
}

void ApplicationEventTap::recountTypes()
{
    // Rebuilt from nothing, since another entry may still watch a type that a removed one had.
    m_watchedTypes.reset();
    for (const Entry &entry : m_entries) {
        for (QEvent::Type type : entry.types) {
            if (type < typesInSet)
                m_watchedTypes.set(type);
        }
    }
}

bool ApplicationEventTap::anyWatches(QEvent::Type type) const
{
    // QEvent::User is 1000, so types 1000 to 1023 still have a bit here; 1024 and up are searched
    // for in the entries.
    if (type < typesInSet)
        return m_watchedTypes.test(type);
    return std::any_of(m_entries.cbegin(), m_entries.cend(),
                       [type](const Entry &entry) { return hasType(entry.types, type); });
}

bool ApplicationEventTap::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!anyWatches(type))
        return false;
    // A watcher may end watchers (its own tab closing) or add some: each is
    // looked up again before it is called, and one added meanwhile waits for
    // the next event.
    std::vector<quint64> due;
    // Walked backwards for newest first: if ids 1, 2 and 3 all watch the type, due holds 3, 2, 1.
    for (auto entry = m_entries.crbegin(); entry != m_entries.crend(); ++entry) {
        if (hasType(entry->types, type))
            due.push_back(entry->id);
    }
    for (quint64 id : due) {
        const auto found =
            std::find_if(m_entries.cbegin(), m_entries.cend(), [id](const Entry &entry) { return entry.id == id; });
        if (found == m_entries.cend())
            continue;
        // A copy: the call may remove its own entry.
        const Watcher watcher = found->watcher;
        // True ends the event here: neither the older watchers nor the receiver get it.
        if (watcher(watched, event))
            return true;
    }
    return false;
}
