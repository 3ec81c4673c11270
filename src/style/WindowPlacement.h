#pragma once

class QWidget;

namespace WindowPlacement {

// Puts a new secondary window (settings, feedback, about) centred on the
// window it was opened from, kept inside that screen's free area; with no
// parent window, centred on the primary screen.
void centreOn(QWidget &window, const QWidget *parent);

} // namespace WindowPlacement
