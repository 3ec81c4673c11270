#pragma once

#include <QString>

// Undoes the five character references that escaping writes ("&amp;", "&lt;",
// "&gt;", "&quot;", "&#39;"); other references stay as they are. Names found in
// the rendered HTML (embeds, link targets) are looked up in their plain form.
QString unescapeHTML(const QString &text);
