#pragma once

#include <QColor>
#include <QFont>

class QHBoxLayout;
class QMenu;
class QToolButton;
class QWidget;

// Small drawing helpers the chrome's widgets share. Sizes are in
// device-independent pixels, the unit the design gives as points.
namespace ChromeStyle {

// The desktop's UI font at `pixelSize`.
QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal);

// `color` at `opacity` (0..1) of its own alpha.
QColor withOpacity(QColor color, qreal opacity);

// The frame the editor and preview pane bars share: one row `height` high on
// the low surface colour, inset 8 on both sides.
void setUpPaneBar(QWidget &bar, QHBoxLayout &row, int height, int spacing);

// A pane-bar button that opens `menu` at once on a press, named `help` in its
// tooltip and for screen readers, never taking the keyboard focus.
void setUpMenuButton(QToolButton &button, const QString &help, QMenu *menu);

} // namespace ChromeStyle
