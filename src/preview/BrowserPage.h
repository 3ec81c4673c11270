#pragma once

#include <QString>

// The page that "Open in Browser" hands to the desktop's browser.
namespace BrowserPage {

// "tallowpress_preview_" + 8 upper-case hexadecimal characters + ".html".
QString newFileName();

// Writes page as UTF-8 into a new private folder (mode 0700) of the temporary
// directory and returns the file's path. Other users must not read the page:
// it holds the document's text. The folder is kept, as the browser reads the
// file after we return. Returns the path even when the write failed, so the
// caller can still ask for it to be opened.
QString write(const QString &page);

} // namespace BrowserPage
