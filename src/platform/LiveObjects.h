#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <algorithm>

// A weak pointer to an object of class T that reads null as soon as the
// object stops being a T, not only once it is gone.
//
// A QPointer<T> is cleared by ~QObject, last of all, and reading it casts what
// it holds to T. A widget announces its end (`destroyed`) from ~QWidget, with
// its own class's destructor done and its children still to go: everything
// that runs then (a handler of that signal, a child's destructor, a focus or
// visibility change) and reads a QPointer<T> to it turns what is left, a bare
// QWidget, into a T. That is undefined, and no caller could use the pointer
// as a T anyway. This pointer asks the object what it still is instead, so
// one on its way out reads null, and so is never found, compared equal or
// searched for in a list.
//
// T has the Q_OBJECT macro. Used on the object's own thread, like QPointer.
template <typename T>
class LivePointer
{
public:
    LivePointer() = default;
    LivePointer(T *object)
        : m_object(object)
    {
    }
    LivePointer &operator=(T *object)
    {
        m_object = object;
        return *this;
    }

    T *data() const { return qobject_cast<T *>(m_object.data()); }
    T *get() const { return data(); }
    operator T *() const { return data(); }
    T *operator->() const { return data(); }
    T &operator*() const { return *data(); }
    bool isNull() const { return !data(); }
    void clear() { m_object.clear(); }

private:
    QPointer<QObject> m_object;
};

// A list of objects of class T that drop out as they go: an object leaves it
// when it stops being a T (see LivePointer), with nobody having to remove it.
// Searching the list while one of them is on its way out (from its
// `destroyed`) never reaches that one. The one way to keep a list of objects
// the list does not own.
template <typename T>
class LiveList
{
public:
    // The objects still there, in the order they were added.
    QList<T *> items() const
    {
        QList<T *> result;
        result.reserve(m_entries.size());
        for (const LivePointer<T> &entry : m_entries) {
            if (T *object = entry.data())
                result.append(object);
        }
        return result;
    }

    void append(T *object)
    {
        if (!object)
            return;
        // The gone ones are let go of here, so a list that only grows holds
        // no more than what lives.
        m_entries.removeIf([](const LivePointer<T> &entry) { return entry.isNull(); });
        m_entries.append(object);
    }

    // Takes out every mention of `object`; true if there was one.
    bool remove(const QObject *object)
    {
        return object
            && m_entries.removeIf([object](const LivePointer<T> &entry) { return entry.data() == object; }) > 0;
    }

    bool contains(const QObject *object) const
    {
        return object
            && std::any_of(m_entries.cbegin(), m_entries.cend(),
                           [object](const LivePointer<T> &entry) { return entry.data() == object; });
    }

    bool isEmpty() const
    {
        return std::none_of(m_entries.cbegin(), m_entries.cend(),
                            [](const LivePointer<T> &entry) { return !entry.isNull(); });
    }
    void clear() { m_entries.clear(); }

    // Each entry as a LivePointer, for work that may end some of the objects
    // as it goes: each is asked in its turn whether it is still there.
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }

private:
    QList<LivePointer<T>> m_entries;
};
