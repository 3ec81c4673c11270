// The questions the program asks on its own (an auto-save's find of another
// program's change) come in these tests as soon as the window is free, not
// after a quiet moment of the user's, so that what a test checks never
// depends on how fast the machine runs it. The test of the quiet moment sets
// the moment it tests.
#include "window/UnaskedQuestion.h"

namespace {

const bool atOnce = [] {
    UnaskedQuestion::setQuietOfNewQuestionsForTests(0);
    return true;
}();

} // namespace
