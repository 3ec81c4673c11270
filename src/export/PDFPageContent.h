#pragma once

#include <QColor>

#include <optional>

class QPdfDocument;

// Where a printed page holds something. Chromium leaves pages it printed with
// nothing on them (a trailing margin that spilled over, a break at the very
// end) and paints the page colour only as far as the document reaches; both
// are told apart from content by drawing the page small and looking for any
// pixel that is neither unpainted nor the page colour.

// Distance in points from the page's top to the bottom of its lowest content;
// none when the page holds nothing. `background` is the colour the page was
// filled with (none: taken from its top-left corner).
std::optional<double> printedContentBottom(QPdfDocument &document, int page,
                                           const std::optional<QColor> &background);
