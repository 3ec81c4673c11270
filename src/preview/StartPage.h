#pragma once

#include "document/DocumentTheme.h"

#include <QString>
#include <QStringList>

// The page shown while a document is empty: the recent documents and the help
// cards. Built at most once per theme id and recent-document list for the
// whole program; main thread only.
namespace StartPage {

QString generateStartPageHTML(const DocumentTheme &theme);

} // namespace StartPage
