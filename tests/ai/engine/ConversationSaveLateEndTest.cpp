#include "ai/engine/ConversationManager.h"
#include "platform/Debouncer.h"
#include "platform/UserDefaults.h"

#include "LateEnds.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The chat's window closes just as a save of its conversations ends: the
// conversations' keeper goes at every moment around the end of the write, and
// the write's report never reaches it after it is gone.
TEST(ConversationSaveLateEndTest, AKeeperClosedAsItsSaveEndsIsNeverReachedAfter)
{
    QTemporaryDir folder(LateEnds::memoryFolderTemplate());
    ASSERT_TRUE(folder.isValid());
    UserDefaults store(folder.filePath(QStringLiteral("settings.ini")));
    const QString data = folder.filePath(QStringLiteral("data"));
    for (int round = 0; round < LateEnds::rounds; ++round) {
        auto *manager = new ConversationManager(store, data);
        ASSERT_FALSE(manager->conversations().isEmpty());
        manager->togglePin(manager->conversations().constFirst().id);
        manager->saveDebouncer().flush();
        const QFuture<QString> save = manager->runningSave();
        // The end of the write, seen without leaving the thread: the report
        // is on its way from here.
        ASSERT_TRUE(LateEnds::awaitTrue([&] { return save.isFinished(); }));
        LateEnds::spin(LateEnds::delayOfRound(round, 20));
        delete manager;
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    ConversationManager last(store, data);
    ASSERT_FALSE(last.conversations().isEmpty());
    // Each round's pin was kept before its keeper went.
    EXPECT_EQ(last.conversations().constFirst().isPinned, LateEnds::rounds % 2 == 1);
}
