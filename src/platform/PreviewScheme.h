#pragma once

#include <QByteArray>
#include <QString>

// The URL scheme the preview pane serves its pages and the files beside the
// document through. Pages are loaded through it rather than with setHtml,
// which stops at 2 MB while pages carry their images as data URLs.
namespace PreviewScheme {

// "tallowpress"
QByteArray name();
// The host every preview URL carries.
QString host();

// Declares the scheme to WebEngine. Must run once before the QApplication
// exists (the application's main and the test and benchmark mains call it).
void registerScheme();

} // namespace PreviewScheme
