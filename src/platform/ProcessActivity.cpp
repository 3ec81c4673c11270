/*
 * Holds a logind inhibitor by keeping a file descriptor open. The constructor sends the request
 * and returns at once; the reply handler, run later by the event loop, puts the descriptor into a
 * State that it owns jointly with the object. The destructor marks that State as ended and drops
 * the descriptor, so a late reply finds the flag and stores nothing.
 */
#include "platform/ProcessActivity.h"

#include "platform/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>

// Shared with the pending bus call, which may answer after the activity ended.
struct ProcessActivity::State
{
    bool ended = false;
    // logind keeps the inhibitor while this descriptor is open.
    QDBusUnixFileDescriptor lock;
};

ProcessActivity::ProcessActivity(const QString &reason)
    : m_state(std::make_shared<State>())
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
    call << QStringLiteral("idle:sleep") << QCoreApplication::applicationName() << reason
         << QStringLiteral("block");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The handler captures the shared state and not `this`, since the object may be gone by the
    // time logind answers. The watcher has no parent, so the handler deletes it.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [state = m_state](QDBusPendingCallWatcher *finished) {
                         finished->deleteLater();
                         const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
                         if (reply.isError()) {
                             qCDebug(lcDocument) << "no idle inhibitor:" << reply.error().message();
                             return;
                         }
                         // An activity that already ended lets the descriptor
                         // close with the reply.
                         if (!state->ended)
                             state->lock = reply.value();
                     });
}

ProcessActivity::~ProcessActivity()
{
    m_state->ended = true;
    // Replacing the descriptor with an empty one gives up our copy, which ends the inhibitor.
    m_state->lock = QDBusUnixFileDescriptor();
}

bool ProcessActivity::isHolding() const
{
    return m_state->lock.isValid();
}
