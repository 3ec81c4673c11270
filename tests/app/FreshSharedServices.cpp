// The process-wide services the application's windows share start each test
// as a fresh process has them: many tests run in one process (a developer's
// run, a shuffled one), and none may meet what an earlier one left.
#include "ai/engine/ConversationFile.h"
#include "ai/engine/ConversationManager.h"
#include "document/SaveNotificationDebouncer.h"
#include "window/WelcomeDecision.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

class FreshSharedServices : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        // No chat history: the store goes (writing what it still had to),
        // then its file, so the next use loads an empty folder as a first
        // start does.
        ConversationManager::endShared();
        QFile::remove(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                          .filePath(ConversationFile::fileName()));
        // The saves of an earlier test are announced before this one listens.
        SaveNotificationDebouncer::shared().flush();
        // No window of this launch has taken the welcome sheet or opened the
        // AI panel for a new user yet: an earlier first-launch test took both.
        WelcomeDecision::thisLaunch() = {};
    }
};

// Listed before the test main runs any test.
[[maybe_unused]] const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshSharedServices);
    return true;
}();

} // namespace
