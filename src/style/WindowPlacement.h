#pragma once

#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

namespace WindowPlacement {

// Puts a new secondary window (settings, feedback, about) centred on the
// window it was opened from, kept inside that screen's free area; with no
// parent window, centred on the primary screen.
void centreOn(QWidget &window, const QWidget *parent);

// A top-level window's place in screen coordinates: `frame` as the window
// manager draws it (title bar and borders included), `client` the part the
// program fills inside it.
struct Frame
{
    QRect frame;
    QRect client;

    bool operator==(const Frame &) const = default;
};

// `saved` moved, and shrunk where it must, so that its whole frame lies in
// one screen's free area: the one of `areas` it overlaps most, else the
// first (the primary screen's), as after a screen it stood on went away.
// The client keeps at least `minimumClient`. A frame that does not hold its
// client counts as having no border.
Frame keptOnScreen(const Frame &saved, const QList<QRect> &areas, QSize minimumClient);

} // namespace WindowPlacement
