#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QThread>

#include <type_traits>
#include <utility>

// Continues `future` on `owner`'s thread once it is done, only while the owner
// lives: `continuation` gets the future's result (nothing for a QFuture<void>).
//
// QFuture::then(context, …) of Qt 6.4 decides on the worker's thread whether
// its context still lives and then posts to it, so a context destroyed on its
// own thread in between is reached after it is gone. Here a watcher, a child
// of the owner, takes the report: the worker posts to it under the future's
// lock, and the watcher leaves the future under that same lock as the owner
// destroys it; its queued report goes with it. Work that outlives its owner
// simply finishes unheard.
//
// A cancelled future (or one holding an exception) is not continued, as with
// then(). Called on the owner's thread.
template <typename T, typename Continuation>
void continueOnOwner(QObject *owner, const QFuture<T> &future, Continuation continuation)
{
    Q_ASSERT(owner && owner->thread() == QThread::currentThread());
    auto *watcher = new QFutureWatcher<T>(owner);
    QObject::connect(watcher, &QFutureWatcherBase::finished, owner,
                     [watcher, continuation = std::move(continuation)]() mutable {
                         // Taken before the continuation runs: it may end the
                         // owner, and the watcher with it.
                         const QFuture<T> done = watcher->future();
                         watcher->deleteLater();
                         if (done.isCanceled())
                             return;
                         if constexpr (std::is_void_v<T>)
                             continuation();
                         else
                             continuation(done.result());
                     });
    watcher->setFuture(future);
}
