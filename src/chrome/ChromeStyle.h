#pragma once

#include <QColor>
#include <QFont>

// Small drawing helpers the chrome's widgets share. Sizes are in
// device-independent pixels, the unit the design gives as points.
namespace ChromeStyle {

// The desktop's UI font at `pixelSize`.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// `color` at `opacity` (0..1) of its own alpha.
QColor withOpacity(QColor color, qreal opacity);

} // namespace ChromeStyle
