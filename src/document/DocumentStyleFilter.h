#pragma once

#include <QString>
#include <QStringView>

// What the styles a document writes in its own HTML (style elements and
// style attributes) may do. They may not lay anything over the whole preview
// (a fixed or sticky position, a z-index other than a small whole number) and
// may not fetch anything from the network: a style that loads an address only
// when a selector matches would tell a server what the page holds, an
// embedded note's text among it. Addresses within the page's own scheme,
// relative ones and data URLs stay. No sheet is imported. No font face takes
// the name of a family the program draws its own text with: a page's faces
// are the whole page's, and one of those would draw text that is not the
// note's (another note's, in a hover card) with glyphs of the note's choosing.
//
// The text is read as the browser reads it (CSSTokenizer), every block of it
// as declarations: whole declarations that break a rule go, and everything
// else stays as written. Applied by the sanitizer, so the preview, hover
// cards and every export get the same result.
namespace DocumentStyleFilter {

// The largest z-index a document keeps, either way from zero.
constexpr int MaxZIndex = 1000;

// A style attribute's declarations (plain text: character references already
// undone) or a style element's sheet, without what the rules above refuse.
QString filtered(QStringView css);

// Whether a font face of that family name (plain text) would stand for a
// family the program draws its own text with: the hover card's theme's
// families, the system font names its rules use and the generic families.
bool isProgramFontFamily(const QString &family);

// Whether a style may load `address` (a url() or image-set() address, escapes
// undone): an address in the page's own scheme, a data URL, or a relative
// one that names no other host.
bool isAllowedAddress(QStringView address);

} // namespace DocumentStyleFilter
