#pragma once

#include "platform/HighlightTheme.h"

#include <QString>
#include <QStringList>

#include <optional>

// Theme names → highlight.js style sheets. Every editor theme that colours
// with highlight.js and the renderer's "atom-one-dark"/"atom-one-light" have
// a sheet: most come with the pinned highlight.js bundle (highlight/styles),
// the rest from the newer highlight.js style set staged beside it
// (highlight/styles-modern), with the nearest bundled sheet standing in when
// that set is missing. Any other bundled sheet is found by its own name.
namespace HighlightThemeCatalog {

struct Sheet
{
    QString path;
    HighlightTheme::Vocabulary vocabulary = HighlightTheme::Vocabulary::Classic;
};

// The sheet for a theme name; none for a name without one. Names are plain
// file stems: anything with a path separator or a leading dot has no sheet.
std::optional<Sheet> sheetFor(const QString &themeName);

// The parsed theme of a name; none when sheetFor() gives none or the sheet
// cannot be read.
std::optional<HighlightTheme> load(const QString &themeName);

} // namespace HighlightThemeCatalog
