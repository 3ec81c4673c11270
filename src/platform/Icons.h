#pragma once

#include <QBrush>
#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's symbol names (as menus, bars and palettes name them) mapped to
// the bundled SVG icon set, in one table for the whole program.
namespace Icons {

// The SVG file for a symbol name; the neutral fallback's file for an unknown name.
QString svgPath(const QString &symbolName);

// Whether the table knows the symbol name.
bool isKnown(const QString &symbolName);

// The icon for a symbol name; a neutral fallback icon for an unknown name.
QIcon icon(const QString &symbolName);

// The symbol drawn `size` device-independent pixels square and filled with
// `fill` (a colour or a gradient in the pixmap's own coordinates): the bundled
// symbols are one-colour line drawings, so they take any colour. Cached.
QPixmap pixmap(const QString &symbolName, int size, const QBrush &fill, qreal devicePixelRatio);

} // namespace Icons
