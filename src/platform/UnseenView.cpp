#include "platform/UnseenView.h"

#include <QWidget>

namespace {

// Beyond any screen in both directions, and far enough that a view as large
// as a window may be (the window system counts in 16 bits) stays beyond.
constexpr int offScreen = -30000;

} // namespace

void UnseenView::show(QWidget &view)
{
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.setAttribute(Qt::WA_ShowWithoutActivating);
    view.setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint
                        | Qt::WindowDoesNotAcceptFocus);
    view.setFocusPolicy(Qt::NoFocus);
    view.move(offScreen, offScreen);
    view.show();
}
