// Windows of these tests save after an hour's pause in typing instead of
// 1.5 s, so that what a test checks after typing never depends on how fast
// the machine runs it. The auto-save tests set the pause they test.
#include "window/DocumentAutoSave.h"

namespace {

const bool longPause = [] {
    DocumentAutoSave::setPauseOfNewSaversForTests(60 * 60 * 1000);
    return true;
}();

} // namespace
