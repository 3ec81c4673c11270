#pragma once

#include "export/ExportResult.h"
#include "export/settings/ExportSettings.h"

#include <QByteArray>
#include <QColor>
#include <QList>

#include <optional>

// The second stage of a PDF export, on the PDF's objects (text stays text):
// Chromium's print of the page becomes the exported document. Each printed
// page is placed as one form XObject, so the output grows with the print, not
// with pages × print. Runs on any thread; touches no Qt object of the caller.
namespace PDFPageComposer {

// Chromium prints a CSS pixel as ¾ point; the page was laid out with one CSS
// pixel per point, so every printed page is drawn at 4/3.
inline constexpr double printScale = 4.0 / 3.0;

struct Input
{
    QByteArray printed;  // Chromium's PDF of the page
    ExportSettings settings;
    std::optional<QColor> background;  // the page colour, none: unpainted
    // Only when not paginated: the page's measured content height and the
    // height of each printed slice, in CSS pixels.
    double contentHeight = 0;
    double sliceHeight = 0;
};

// Paginated: every printed page on a page of the settings' paper, inside the
// margins, on the page colour, with its page number; trailing pages Chromium
// printed with nothing on them are dropped. Not paginated: the printed slices
// joined onto one page of content width × content height. Then the settings'
// page range (numbers are given before it, so kept pages keep theirs).
// `cancel` is looked at between pages.
ExportResult compose(const Input &input, const ExportCancelToken &cancel = {});

// Joins single-page PDFs onto one page `width` wide, the first at the top and
// each further one directly below. One slice comes back unchanged.
ExportResult combinePDFChunks(const QList<QByteArray> &chunks, double width);

} // namespace PDFPageComposer
