#pragma once

#include "export/settings/ExportSettings.h"

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <optional>

// The page numbers stamped on exported PDF pages: their text in each numeral
// style and where on the page they stand. Numbers are drawn in the PDF's
// standard Helvetica, so their widths come from its metrics, not from a font
// on this machine.

// Greedy Roman numerals in capitals (1990 gives MCMXC); empty below 1.
QString romanNumeral(int64_t value);
// Bijective base 26 in capitals (1 A, 26 Z, 27 AA, 703 AAA); empty below 1.
QString letterNumber(int64_t value);

QString pageNumberText(int64_t number, PageNumberFormat format);

// The number shown on the page at `pageIndex` (0-based) of the whole document.
// A stored start far outside what the dialog offers is clamped, so the sum
// cannot overflow and a Roman numeral stays a few letters long.
int64_t pageNumberFor(const PageNumberConfig &config, int64_t pageIndex);

// Width of `text` set in Helvetica at `fontSize` points.
double helveticaTextWidth(const QString &text, double fontSize);
// Height of the ink of `text` above its baseline in Helvetica at `fontSize`.
double helveticaInkHeight(const QString &text, double fontSize);

// The baseline origin of the number `text`, in points from the page's
// bottom-left corner: left, centre or right between the side margins
// (mirrored for right-to-left documents), vertically centred in the top or
// bottom margin band.
QPointF pageNumberOrigin(const QString &text, double fontSize, PageNumberPosition position, TextDirection direction,
                         const QSizeF &pageSize, const QMarginsF &margins);

// The colour numbers are drawn in on a page of colour `page` (none: white
// paper): a soft dark grey on light pages and a soft light grey on dark ones,
// or black or white where the grey would fall below a contrast of 4.5:1.
QColor pageNumberColour(const std::optional<QColor> &page);
