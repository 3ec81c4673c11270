/*
 * Carries named posts from anywhere in the program to observers over one shared signal, with each
 * observer picking out its own name.
 */
#include "platform/NotificationCenter.h"

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::post(const QString &name, const QVariant &object)
{
    Q_EMIT posted(name, object);
}

QMetaObject::Connection NotificationCenter::observe(const QString &name, QObject *context,
                                                    std::function<void(const QVariant &)> handler)
{
    return connect(this, &NotificationCenter::posted, context,
                   [name, handler = std::move(handler)](const QString &postedName, const QVariant &object) {
                       // The signal reaches every observer whatever the name, so each post costs
                       // one string comparison per observer.
                       if (postedName == name)
                           handler(object);
                   });
}
