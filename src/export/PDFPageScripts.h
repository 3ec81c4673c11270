#pragma once

#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// The scripts the PDF exporter runs in the print page, and how their answers
// are read. Each script is wrapped so that an exception comes back as a value
// (the engine reports none of its own): scriptError() finds it.
namespace PDFPageScripts {

// `expression` evaluated inside try/catch; a thrown value answers as an error
// marker instead.
QString guarded(const QString &expression);
// The message of an error marker; none for any other answer.
std::optional<QString> scriptError(const QVariant &answer);

// True when the page has diagram blocks.
QString hasDiagrams();
// True when every diagram block holds its drawing (or is marked processed).
QString diagramsReady();
// True once the page's fonts and images have finished loading.
QString resourcesReady();

// Bottom of the lowest visible top-level block, rounded up, plus 1.
QString contentHeight();
// Tops of the page-break markers, ascending, each once.
QString pageBreakPositions();
// Tops (below 0) and bottoms of the page's blocks, ascending, each once.
QString blockBoundaries();

// Marks every block no taller than `limit` CSS pixels to be kept whole, so
// that the print engine moves it to the next page rather than cutting it, and
// lets every taller one break, whatever the page's sheet says: a long table or
// listing moved whole would leave most of a page empty. Headings stay with
// the block after them.
QString keepShortBlocksWhole(double limit);

// Lets the printed page run on as one: no forced breaks at page-break
// markers, no block moved along to the next slice. For a page that is
// printed in slices and joined again.
QString ignorePageBreaks();

// A number answer as the content height; anything else gives the fallback
// height of an unmeasured page.
double contentHeightFrom(const QVariant &answer);
inline constexpr double unmeasuredHeight = 100000;
// A list of numbers as positions; anything else gives none.
QList<double> positionsFrom(const QVariant &answer);

} // namespace PDFPageScripts
