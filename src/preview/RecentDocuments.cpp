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

void RecentDocuments::noteOpened(const QString &path)
{
    if (path.isEmpty())
        return;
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
