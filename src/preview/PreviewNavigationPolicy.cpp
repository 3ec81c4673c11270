/*
 * Sorts each requested navigation into load, open outside or refuse, from its arguments alone.
 * Frames are settled first, then the load the caller expects, then clicked links; what matches
 * none of these is refused.
 */
#include "preview/PreviewNavigationPolicy.h"

#include "platform/PreviewScheme.h"

#include <QCoreApplication>

namespace PreviewNavigationPolicy {
namespace {

bool isSamePageJump(const QUrl &requested, const QUrl &shown)
{
    // With page.html shown, page.html#top matches, and so does page.html itself. The empty check
    // keeps a bare fragment from matching when nothing is shown.
    return !shown.isEmpty() && requested.adjusted(QUrl::RemoveFragment) == shown.adjusted(QUrl::RemoveFragment);
}

bool isBlankFrame(const QUrl &url)
{
    return url.scheme() == QLatin1String("about")
        && (url.path() == QLatin1String("blank") || url.path() == QLatin1String("srcdoc"));
}

} // namespace

bool isExternallyOpenable(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // A mailto address sits in the path, as there is no host: "mailto:?subject=x" has an empty
    // path and fails.
    if (scheme == QLatin1String("mailto"))
        return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

Decision decide(const QUrl &requested, Kind kind, bool isMainFrame, const QUrl &shown, const QUrl &expected)
{
    if (!isMainFrame) {
        // Frames of a page may show only blank documents or our own files.
        if (isBlankFrame(requested)
            || (requested.scheme() == QLatin1String(PreviewScheme::name()) && requested.host() == PreviewScheme::host()))
            return Decision::allow;
        return Decision::refuse;
    }
    // Compared whole, fragment included, and whatever the kind; an empty `expected` matches
    // nothing.
    if (!expected.isEmpty() && requested == expected)
        return Decision::allow;
    if (kind == Kind::linkClicked) {
        if (isSamePageJump(requested, shown))
            return Decision::allow;
        // Only a main-frame click gets this far: a web address requested in any other way is
        // refused.
        if (isExternallyOpenable(requested))
            return Decision::openExternally;
    }
    return Decision::refuse;
}

QString cannotOpenMessage(const QUrl &url)
{
    const QString address = url.toDisplayString();
    // The path leaves out the scheme and any ?subject= part.
    if (url.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0)
        return QCoreApplication::translate("PreviewNavigationPolicy",
                                           "No mail program could be started to write to %1.")
            .arg(url.path());
    return QCoreApplication::translate("PreviewNavigationPolicy", "No web browser could be started to open %1.")
        .arg(address);
}

} // namespace PreviewNavigationPolicy
