#pragma once

#include <QFlags>
#include <QList>
#include <QWebEngineScript>

// The pinned page libraries the program's web views put into their pages at
// document creation, before any script of the page runs. Each is read from
// the resources once per process; a missing one is left out without notice.
namespace PageLibraryScripts {

enum Library {
    domPatching = 0x1, // morphdom, for pages patched in place
    diagrams = 0x2,    // Mermaid: large (tens of megabytes compiled in every
                       // page's engine), so only pages with diagrams get it
    math = 0x4,        // KaTeX
};
Q_DECLARE_FLAGS(Libraries, Library)

// The scripts of the chosen libraries, in a fixed order, main world, main
// frame only.
const QList<QWebEngineScript> &scripts(Libraries libraries);

// A script injected at document creation in the main world, main frame only.
QWebEngineScript documentCreationScript(const QString &name, const QString &source);

} // namespace PageLibraryScripts

Q_DECLARE_OPERATORS_FOR_FLAGS(PageLibraryScripts::Libraries)
