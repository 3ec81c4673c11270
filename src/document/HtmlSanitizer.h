#pragma once

#include <QString>
#include <QStringView>

// Raw HTML written in a document keeps its markup (spans and divs with styles,
// images, details, tables, kbd, …) but can never run script: script and iframe
// elements are removed with their content; object, embed and form tags are
// removed; every on… attribute and every attribute that carries a javascript:
// or vbscript: URL is removed. Applied by the renderer itself, so the preview,
// hover cards and every export get the same result.
//
// Each raw HTML piece of a document is cleaned on its own, while a browser reads
// the pieces together with the rendered markup around them. The output is kept
// safe whatever state a browser is in when it reaches a piece: a tag that does
// not end inside the piece becomes text, and no tag keeps a "<" or ">" inside it,
// so every tag boundary the browser can see is one this cleaner saw too.
namespace HtmlSanitizer {

// The piece with everything that could run script taken out. Tags that need no
// change are kept byte for byte.
QString sanitize(const QString &html);

// True when a URL would run script when followed (javascript: or vbscript:,
// after character references, white space and control characters are undone
// the way a browser undoes them).
bool isScriptURL(QStringView url);

} // namespace HtmlSanitizer
