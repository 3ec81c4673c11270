#include "platform/ProcessActivity.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Whatever the bus does (absent here, or answering after the activity ended),
// an activity neither blocks nor fails its task.
TEST(ProcessActivityTest, endsCleanlyBeforeAndAfterTheBusAnswers)
{
    {
        ProcessActivity activity(QStringLiteral("PDF Export in progress"));
        EXPECT_FALSE(activity.isHolding());   // the answer comes later, if ever
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ProcessActivity second(QStringLiteral("DOCX Export in progress"));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    SUCCEED();
}

} // namespace
