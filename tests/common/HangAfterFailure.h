#pragma once

#include <gtest/gtest.h>

// Ends the test process when a test that has failed does not end within a
// generous limit: a failed wait leaves a recording, a thread or a child
// behind, and a teardown that then waits on it forever would hold the suite
// until its time-out instead of reporting the failure at once.
class HangAfterFailure : public ::testing::EmptyTestEventListener
{
public:
    static constexpr int limitSeconds = 120;

    void OnTestPartResult(const ::testing::TestPartResult &result) override;
    void OnTestEnd(const ::testing::TestInfo &info) override;
};
