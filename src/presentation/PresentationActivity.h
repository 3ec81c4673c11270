#pragma once

// Whether a presentation covers a window right now: one answer for the whole
// program, true while any window shows its presentation overlay. Keys that
// would otherwise leave full screen or close things go to the presentation
// first while it holds. Main thread only.
namespace PresentationActivity {

bool isPresentationActive();
// Each overlay reports its showing (true) and its removal (false) once; with
// two windows presenting, the answer stays true until both have ended.
void setPresentationActive(bool active);

} // namespace PresentationActivity
