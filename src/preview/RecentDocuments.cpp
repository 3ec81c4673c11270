/*
 * Keeps the list of recent paths in the settings store. Each change reads the stored list, edits
 * that copy and writes it back, so this class holds no list that could differ from the stored one.
 */
#include "preview/RecentDocuments.h"

#include "platform/UserDefaults.h"

#include <QFileInfo>

RecentDocuments::RecentDocuments(UserDefaults &store)
    : m_store(store)
{
}

QStringList RecentDocuments::paths() const
{
    return m_store.stringListValue(storeKey);
}

QStringList RecentDocuments::openablePaths() const
{
    QStringList openable = paths();
    openable.removeIf([](const QString &path) { return !QFileInfo(path).isFile(); });
    return openable;
}

void RecentDocuments::noteMoved(const QString &from, const QString &to)
{
    if (!from.isEmpty()) {
        QStringList list = paths();
        if (list.removeAll(QFileInfo(from).absoluteFilePath()) > 0)
            m_store.setValue(storeKey, list);
    }
    noteOpened(to);
}

void RecentDocuments::noteOpened(const QString &path)
{
    if (path.isEmpty())
        return;
    // Entries are compared as text, so a relative and an absolute path to one file must first
    // become the same string.
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = paths();
    list.removeAll(absolute);
    list.prepend(absolute);
    while (list.size() > MaximumCount)
        list.removeLast();
    m_store.setValue(storeKey, list);
}

void RecentDocuments::clear()
{
    m_store.remove(storeKey);
}
