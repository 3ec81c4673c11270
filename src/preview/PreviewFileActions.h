#pragma once

#include "preview/PreviewMessage.h"

#include <QStringList>
#include <QUrl>

#include <functional>

// What the window does for the "fileHandler" messages of its preview page.
// Every member may be left empty; its action then does nothing.
struct PreviewFileActionHandlers
{
    // The open panel; the window opens the first chosen file.
    std::function<void()> showOpenPanel;
    std::function<void()> newDocument;
    // Opens and shows a file; `displayName` is empty unless the file is shown
    // under a name of its own (the user guide).
    std::function<void(const QString &path, const QString &displayName)> openDocument;
    // The recent documents; a page may open only these.
    std::function<QStringList()> recentPaths;
    // Hands an http, https or mailto address to the desktop.
    std::function<void(const QUrl &)> openExternalURL;
};

// Carries out one file action after checking it: "openRecent" opens only a
// path of the recent list, "openURL" only web and mail addresses. Returns
// whether anything was done.
bool performFileAction(const PreviewMessage::FileAction &action, const PreviewFileActionHandlers &handlers);
