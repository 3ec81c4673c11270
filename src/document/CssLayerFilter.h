#pragma once

#include <QString>
#include <QStringView>

// Keeps a document's own styles from laying anything over the whole preview:
// takes out every position that is fixed or sticky (the words in any form a
// browser reads them: escaped, in any letter case, through a custom property),
// every z-index other than a small whole number, and every @import. Applied
// by the sanitizer to style attributes and style elements of raw HTML.
//
// Only whole declarations go; the rest stays byte for byte. Whatever still
// reads as one of them after that (words split by comments, shapes this
// filter does not parse) takes the whole text with it.
namespace CssLayerFilter {

// The largest z-index a document keeps, either way from zero.
constexpr int MaxZIndex = 1000;

// A style attribute's declarations (plain text: character references already
// undone) or a style element's sheet, without what lays layers.
QString withoutLayers(QStringView css);

} // namespace CssLayerFilter
