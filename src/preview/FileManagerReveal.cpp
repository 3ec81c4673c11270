/*
 * Asks the desktop's file manager over the session bus to select a file, and opens the containing
 * folder instead when that fails. The fallback runs at once without a session bus, otherwise from
 * the reply handler after an error. The caller's callback runs only once the fallback has failed
 * too, possibly after `revealInFileManager` has returned.
 */
#include "preview/FileManagerReveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

void openContainingFolder(const QString &filePath, const std::function<void()> &noFileManager)
{
    // Calling an empty std::function would throw, so the callback is tested first.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(filePath).absolutePath())) && noFileManager)
        noFileManager();
}

} // namespace

void revealInFileManager(const QString &filePath, std::function<void()> noFileManager)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(filePath, noFileManager);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("/org/freedesktop/FileManager1"),
                                                       QStringLiteral("org.freedesktop.FileManager1"),
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(filePath).toString()} << QString();
    // Asynchronous, so a file manager that has to start first does not stall the window.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    // The lambda keeps its own copies, as the reply arrives after this function's arguments are
    // gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [filePath, noFileManager = std::move(noFileManager)](QDBusPendingCallWatcher *self) {
                         if (self->isError())
                             openContainingFolder(filePath, noFileManager);
                         // The watcher has no parent and must free itself, but not while its own
                         // signal is being delivered.
                         self->deleteLater();
                     });
}

QString cannotRevealMessage(const QString &filePath)
{
    return QCoreApplication::translate("FileManagerReveal", "No file manager could be started to show %1.")
        .arg(QFileInfo(filePath).fileName());
}
