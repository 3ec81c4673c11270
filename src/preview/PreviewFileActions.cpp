/*
 * Carries out a file action a page asked for by matching its type text to one of the supplied
 * handlers. Paths and URLs taken from the action are checked before a handler sees them, and the
 * result tells whether a handler was called.
 */
#include "preview/PreviewFileActions.h"

#include "platform/Resources.h"
#include "preview/PreviewNavigationPolicy.h"

#include <QDir>

namespace {

// A page cannot name any file it likes: only the files the recent list offers.
bool isRecentPath(const QString &path, const QStringList &recent)
{
    if (path.isEmpty())
        return false;
    // Cleaning both sides is textual, so "/a/./b.md" matches "/a/b.md", but a symbolic link is not
    // resolved and letter case counts.
    const QString cleaned = QDir::cleanPath(path);
    for (const QString &entry : recent) {
        if (!entry.isEmpty() && QDir::cleanPath(entry) == cleaned)
            return true;
    }
    return false;
}

} // namespace

// A handler left unset makes its action fall through to the final false, so callers may supply
// just some of them.
bool performFileAction(const PreviewMessage::FileAction &action, const PreviewFileActionHandlers &handlers)
{
    const QString &type = action.type;
    if (type == QLatin1String("openFile") && handlers.showOpenPanel) {
        handlers.showOpenPanel();
        return true;
    }
    if (type == QLatin1String("newFile") && handlers.newDocument) {
        handlers.newDocument();
        return true;
    }
    if (type == QLatin1String("openRecent") && handlers.openDocument && handlers.recentPaths) {
        if (!isRecentPath(action.path, handlers.recentPaths()))
            return false;
        handlers.openDocument(QDir::cleanPath(action.path), {});
        return true;
    }
    if (type == QLatin1String("openUserGuide") && handlers.openDocument) {
        const QString guide =
            Resources::path(QStringLiteral("tallowPress Guide"), QStringLiteral("md"), QStringLiteral("ExampleVault"));
        if (guide.isEmpty())
            return false;
        handlers.openDocument(guide, QStringLiteral("tallowPress User Guide"));
        return true;
    }
    if (type == QLatin1String("openURL") && handlers.openExternalURL) {
        // Strict parsing makes a malformed address invalid, where the default mode would try to
        // mend it.
        const QUrl url(action.url, QUrl::StrictMode);
        if (!url.isValid() || !PreviewNavigationPolicy::isExternallyOpenable(url))
            return false;
        handlers.openExternalURL(url);
        return true;
    }
    return false;
}
