#pragma once

#include "document/DocumentTheme.h"

#include <QString>
#include <QStringList>

// The page shown while a document is empty: the recent documents and the help
// cards. Its buttons and rows post { type: 'openFile' }, { type:
// 'openUserGuide' } and { type: 'openRecent', path } to the "fileHandler"
// channel. Main thread only.
namespace StartPage {

// At most this many recent documents are listed.
constexpr int RecentCount = 5;

// The page for the theme and the recent documents (most recent first). Built
// at most once per cache key for the whole program.
QString generateStartPageHTML(const DocumentTheme &theme, const QStringList &recentPaths);

// Theme id, "_" and a hash of the listed paths: a theme whose colours change
// under the same id keeps its cached page while the list stays the same.
QString cacheKey(const DocumentTheme &theme, const QStringList &recentPaths);

} // namespace StartPage
