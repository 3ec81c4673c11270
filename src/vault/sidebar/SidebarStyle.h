#pragma once

#include <QColor>
#include <QFont>

class QLabel;

// The vault sidebar's fonts and colours. Sizes are device-independent pixels,
// the unit the design gives as points.
namespace SidebarStyle {

QFont font(int pixelSize, QFont::Weight weight = QFont::Normal);
QFont monoFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// The style kit's UI font at a pixel size.
QFont uiFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// A palette colour at an opacity.
QColor color(const QColor &base, qreal opacity = 1.0);
// Sets a label's text colour through its palette.
void setTextColor(QLabel *label, const QColor &color);

// The yellow of the unsaved-edits dot.
QColor editedDotColor();

} // namespace SidebarStyle
