#pragma once

#include <optional>

class QPdfDocument;

// Where a printed page holds something. Chromium leaves pages it printed with
// nothing on them (a trailing margin that spilled over, a break at the very
// end) and paints the page colour only as far as the document reaches; both
// are told apart from content by drawing the page small and looking for any
// pixel that is neither unpainted nor the page's own colour. That colour is
// the one the print itself was painted with most, not the one the export
// settings name: the two differ when the page's sheet chose another (an
// override the sheet refused, a theme of its own), and a blank page is blank
// on any colour.

// Distance in points from the page's top to the bottom of its lowest content;
// none when the page holds nothing.
std::optional<double> printedContentBottom(QPdfDocument &document, int page);
