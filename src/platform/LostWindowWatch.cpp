#include "platform/LostWindowWatch.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QWindow>

#include <xcb/xcb.h>

LostWindowWatch::LostWindowWatch(QObject *parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installNativeEventFilter(this);
}

LostWindowWatch::~LostWindowWatch()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeNativeEventFilter(this);
}

bool LostWindowWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != QByteArrayLiteral("xcb_generic_event_t"))
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The high bit marks an event another client sent: only the server's own
    // report counts.
    if (event->response_type != XCB_DESTROY_NOTIFY)
        return false;
    const auto *destroyed = reinterpret_cast<const xcb_destroy_notify_event_t *>(event);
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        // A window Qt destroyed itself (closed, hidden for good) has no
        // native window left by the time the report comes.
        if (!window->handle() || !window->isVisible() || window->winId() != WId(destroyed->window))
            continue;
        // Told after Qt has handled the event, not from inside it.
        QMetaObject::invokeMethod(
            this,
            [this, lost = QPointer<QWindow>(window)] {
                if (lost)
                    Q_EMIT windowLost(lost);
            },
            Qt::QueuedConnection);
    }
    // Qt goes on with the event as ever.
    return false;
}
