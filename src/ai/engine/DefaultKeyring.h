#pragma once

#include <QFuture>

// The keyring's default collection, where QtKeychain stores every key. A
// keyring service can run without one (GNOME Keyring before its first login
// keyring), and then every write fails. `ensure` asks the Secret Service for
// the default collection and, when there is none, has libsecret create one
// under the alias "default" (the service may ask the user for its password).
// It resolves true when a default collection is there now that was not
// before, so a failed write is worth another try; false when one already
// existed or none could be had (no service, no session bus, a refused prompt).
//
// The future resolves on the main thread, driven by the GLib main loop that
// Qt runs there; without that loop it resolves false at once.
namespace DefaultKeyring {

QFuture<bool> ensure();

} // namespace DefaultKeyring
