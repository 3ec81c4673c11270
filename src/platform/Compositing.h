#pragma once

// Whether a compositing manager draws the windows: only then does a window
// with a translucent background show what lies behind it. Without one the
// see-through parts come out black, so shaped windows draw square instead.
namespace Compositing {

bool isActive();

} // namespace Compositing
