// GLib's headers name a struct member "signals", which Qt's headers define as
// a macro: libsecret comes first.
#include <libsecret/secret.h>

#include "ai/engine/DefaultKeyring.h"

#include <QAbstractEventDispatcher>
#include <QPromise>


namespace {

const char *const defaultAlias = "default";

// One ensure call from the service to the answer; freed by `finish`.
struct Ensure
{
    QPromise<bool> promise;
    SecretService *service = nullptr;

    void finish(bool created)
    {
        if (service)
            g_object_unref(service);
        promise.addResult(created);
        promise.finish();
        delete this;
    }
};

void clear(GError *error)
{
    if (error)
        g_error_free(error);
}

void onCreated(GObject *, GAsyncResult *result, gpointer data)
{
    auto *ensure = static_cast<Ensure *>(data);
    GError *error = nullptr;
    SecretCollection *collection = secret_collection_create_finish(result, &error);
    clear(error);
    if (collection)
        g_object_unref(collection);
    ensure->finish(collection != nullptr);
}

void onAlias(GObject *, GAsyncResult *result, gpointer data)
{
    auto *ensure = static_cast<Ensure *>(data);
    GError *error = nullptr;
    SecretCollection *collection = secret_collection_for_alias_finish(result, &error);
    if (collection || error) {
        // There is a default collection (the write failed for another
        // reason), or the service cannot be asked at all.
        clear(error);
        if (collection)
            g_object_unref(collection);
        ensure->finish(false);
        return;
    }
    // Asking for the alias "default" gives the collection that already has
    // it, or makes a new one with it.
    secret_collection_create(ensure->service, "Default keyring", defaultAlias, SECRET_COLLECTION_CREATE_NONE,
                             nullptr, onCreated, ensure);
}

void onService(GObject *, GAsyncResult *result, gpointer data)
{
    auto *ensure = static_cast<Ensure *>(data);
    GError *error = nullptr;
    ensure->service = secret_service_get_finish(result, &error);
    clear(error);
    if (!ensure->service) {
        ensure->finish(false);
        return;
    }
    secret_collection_for_alias(ensure->service, defaultAlias, SECRET_COLLECTION_NONE, nullptr, onAlias, ensure);
}

bool glibLoopRuns()
{
    const QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->inherits("QEventDispatcherGlib");
}

} // namespace

QFuture<bool> DefaultKeyring::ensure()
{
    if (!glibLoopRuns())
        return QtFuture::makeReadyFuture(false);
    auto *ensure = new Ensure;
    ensure->promise.start();
    QFuture<bool> future = ensure->promise.future();
    secret_service_get(SECRET_SERVICE_NONE, nullptr, onService, ensure);
    return future;
}
