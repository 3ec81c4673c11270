#include "platform/FileWatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

FileWatch::FileWatch(QObject *parent)
    : QObject(parent)
    , m_watcher(new QFileSystemWatcher(this))
{
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FileWatch::fileChanged);
}

FileWatch &FileWatch::shared()
{
    // Goes with the application object; a later application gets its own.
    static QPointer<FileWatch> watch;
    if (!watch)
        watch = new FileWatch(QCoreApplication::instance());
    return *watch;
}

void FileWatch::watch(QObject *owner, const QString &path, std::function<void()> changed)
{
    stopWatching(owner);
    Watcher watcher{path, std::move(changed), {}};
    watcher.ownerGone = connect(owner, &QObject::destroyed, this, [this, owner] { stopWatching(owner); });
    m_owners.insert(owner, std::move(watcher));
    // Taken up anew: after a save that replaced the file, the system's watch
    // still follows the file that went.
    if (m_watcher->files().contains(path))
        m_watcher->removePath(path);
    m_watcher->addPath(path);
}

void FileWatch::stopWatching(QObject *owner)
{
    const auto found = m_owners.find(owner);
    if (found == m_owners.end())
        return;
    const QString path = found->path;
    disconnect(found->ownerGone);
    m_owners.erase(found);
    release(path);
}

void FileWatch::release(const QString &path)
{
    for (const Watcher &watcher : std::as_const(m_owners)) {
        if (watcher.path == path)
            return;
    }
    m_watcher->removePath(path);
}

QStringList FileWatch::files() const
{
    return m_watcher->files();
}

void FileWatch::fileChanged(const QString &path)
{
    if (QFileInfo::exists(path) && !m_watcher->files().contains(path))
        m_watcher->addPath(path);
    // Each is looked up as it is called: one may stop watching, or close
    // another's document.
    QList<QObject *> owners;
    for (auto it = m_owners.cbegin(); it != m_owners.cend(); ++it) {
        if (it->path == path)
            owners.append(it.key());
    }
    for (QObject *owner : owners) {
        const auto found = m_owners.constFind(owner);
        if (found == m_owners.cend() || found->path != path)
            continue;
        const std::function<void()> changed = found->changed;
        changed();
    }
}
