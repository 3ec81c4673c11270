#include "voice/HeldAudioDrain.h"

#include <gtest/gtest.h>

// When the input is taken to hand over audio as it is heard, so that nothing
// held from before is left to read.
TEST(HeldAudioDrainTest, AudioComesAsHeardOnlyAtThePaceOfTheClock)
{
    struct Case {
        const char *what;
        double received;
        double elapsed;
        bool asHeard;
    };
    const Case cases[] = {
        {"nothing came", 0, 0.1, true},
        {"as much as the time", 0.1, 0.1, true},
        {"one block late from before", 0.14, 0.1, true},
        {"a pipe's held seconds at once", 1.5, 0.1, false},
        {"twice the pace", 0.4, 0.2, false},
        {"a late window after a stall", 0.5, 0.45, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HeldAudioDrain::comesAsHeard(c.received, c.elapsed), c.asHeard);
    }
}
