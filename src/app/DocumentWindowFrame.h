#pragma once

#include "style/WindowPlacement.h"

#include <QString>

#include <optional>

class QWidget;
class UserDefaults;

// Where the document window the user last worked in stood, kept in the
// settings under `storeKey` for the first window of the next start: its
// frame and client rectangles in screen coordinates, and whether it was
// maximised. The client is what a window is given back (Qt places a client
// where it is told, whatever the window manager's frame); the frame keeps
// the title bar on a screen.
namespace DocumentWindowFrame {

inline const QString storeKey = QStringLiteral("documentWindowFrame");

struct Recorded
{
    WindowPlacement::Frame place;
    bool maximized = false;
};

// The most a frame may stand out from its client on any side: a title bar
// and borders, however large, stay well within it.
constexpr int largestFrameMargin = 200;

// The recorded place; none when nothing is recorded or the value is not one
// (not JSON, no client, an empty client, a frame round the client by more
// than largestFrameMargin on a side). A frame not recorded, or not readable,
// is empty.
std::optional<Recorded> read(const UserDefaults &store);
// Records `window`'s place. A maximised window keeps the place recorded
// before it was maximised (where it goes back to) and adds the flag; one in
// full screen, or not shown, records nothing.
void record(UserDefaults &store, const QWidget &window);
// Gives `window`, not shown yet, the recorded place, kept on the screens
// there are now, maximised as it was; false, and the window as it was, when
// nothing usable is recorded.
bool restore(const UserDefaults &store, QWidget &window);

} // namespace DocumentWindowFrame
