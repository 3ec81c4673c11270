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
//
// A script (a ".js" file) is one function, `(function (…) { … })` called in
// place or by whoever runs it, after any lines of comment; its text comes
// with the way every page script reads the page (pages/page-reading.js) put
// at the top of that function (after a "use strict" directive), so that no
// script holds a copy of its own. A script not of that form is read as it is,
// with a warning.
QString text(QLatin1StringView fileName);

// The file whose text every script is given.
inline constexpr QLatin1StringView ReadingHelperFile("page-reading.js");

// `script` with `helper` put at the top of its function, as text() does;
// `script` as it is when it is not one function.
QString withHelper(const QString &script, const QString &helper);

// `text` with every "@NAME@" whose NAME is one of `values` replaced by its
// value, in one pass: a value that holds such a placeholder itself stays as it
// is. Anything else between at signs ("@media") is kept as written.
QString filled(QStringView text, std::initializer_list<std::pair<QLatin1StringView, QString>> values);

} // namespace PageAssets
