#pragma once

#include <QHash>
#include <QObject>
#include <QString>

#include <functional>

class QFileSystemWatcher;

// The program's one watch on the files its documents were read from. A
// watcher of its own per document would give each open tab a descriptor of
// its own that the event loop polls at every turn: every tab open would add
// to what each key typed in any other costs.
//
// A file replaced by a rename (as editors and our own saves write) loses the
// system's watch on it; the watch takes the new file up again before it
// tells of the change.
class FileWatch : public QObject
{
    Q_OBJECT

public:
    static FileWatch &shared();

    // `owner` watches the file at `path` (and only that one from now on):
    // `changed` runs each time it changes or goes away, until `owner` is
    // destroyed or stops watching. Called again after the file was written
    // (replaced), it follows the new file.
    void watch(QObject *owner, const QString &path, std::function<void()> changed);
    void stopWatching(QObject *owner);
    // The files watched, for tests.
    QStringList files() const;

private:
    explicit FileWatch(QObject *parent = nullptr);
    void fileChanged(const QString &path);
    void release(const QString &path);

    struct Watcher
    {
        QString path;
        std::function<void()> changed;
        QMetaObject::Connection ownerGone;
    };
    QFileSystemWatcher *m_watcher;
    QHash<QObject *, Watcher> m_owners;
};
