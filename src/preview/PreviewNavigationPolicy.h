#pragma once

#include <QString>
#include <QUrl>

// What the preview does with a navigation its page asks for. The preview never
// leaves the program's page: web links open in the desktop's browser, jumps
// within the page stay, everything else is refused.
namespace PreviewNavigationPolicy {

enum class Decision { allow, openExternally, refuse };

enum class Kind { linkClicked, other };

// `requested` is where the page wants to go, `shown` the page it shows now and
// `expected` the page the program itself is loading (empty when none).
Decision decide(const QUrl &requested, Kind kind, bool isMainFrame, const QUrl &shown, const QUrl &expected);

// http, https and mailto: the addresses the desktop may be asked to open.
bool isExternallyOpenable(const QUrl &url);

// What the window says when no program of the desktop could be started for a
// link the user clicked.
QString cannotOpenMessage(const QUrl &url);

} // namespace PreviewNavigationPolicy
