#pragma once

#include <QObject>
#include <QVariant>

#include <functional>

// Process-wide notification centre: components outside a window's own tree
// (context menus, recorders, the shell) reach windows through named posts.
// Everything happens on the main thread; observers run synchronously in post().
class NotificationCenter : public QObject
{
    Q_OBJECT

public:
    static NotificationCenter &defaultCenter();

    void post(const QString &name, const QVariant &object = {});

    // Calls handler with the object of every post of name, until context is
    // destroyed or the returned connection is disconnected.
    QMetaObject::Connection observe(const QString &name, QObject *context,
                                    std::function<void(const QVariant &object)> handler);

Q_SIGNALS:
    void posted(const QString &name, const QVariant &object);
};
