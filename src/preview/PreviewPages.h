#pragma once

#include "document/DocumentTheme.h"
#include "document/DocumentType.h"

#include <QString>
#include <QUrl>

// The preview pages of documents that are not Markdown. Each returns a whole
// page and never fails.
namespace PreviewPages {

// Whether a "#RRGGBB" colour reads as dark (luminance below one half); any
// other form counts as not dark.
bool isDarkColor(const QString &hexColor);

// An HTML document as it is when it is a whole page, else the fragment inside
// a minimal page in the theme's colours.
QString generateHTMLDocumentPage(const QString &content, const DocumentTheme &theme);

// CSV (separator ",") or TSV (separator tab) as a table. No quoting is
// recognised and rows keep their own number of cells.
QString generateTablePage(const QString &content, const QString &separator, const DocumentTheme &theme,
                          const QUrl &documentFileURL);

// Source code or plain text, escaped, under a badge naming its kind.
QString generateSourcePage(const QString &content, const DocumentTheme &theme, DocumentType documentType,
                           const QUrl &documentFileURL);

} // namespace PreviewPages
