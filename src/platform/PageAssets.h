#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <utility>

// Our own scripts, style sheets and markup the program's pages are built with,
// kept as files in resources/pages/ (the pinned libraries are PageLibraryScripts
// and PageResources). Where a text needs a value of the moment (a size, a
// colour, a nonce), the file holds a placeholder "@NAME@" that filled() puts
// the value in.
namespace PageAssets {

// The text of resources/pages/<fileName>, read once per process, without the
// line end that closes the file. Empty, with a warning, when the file is
// missing (a broken installation); a later call tries again. Any thread.
QString text(QLatin1StringView fileName);

// `text` with every "@NAME@" whose NAME is one of `values` replaced by its
// value, in one pass: a value that holds such a placeholder itself stays as it
// is. Anything else between at signs ("@media") is kept as written.
QString filled(QStringView text, std::initializer_list<std::pair<QLatin1StringView, QString>> values);

} // namespace PageAssets
