/*
 * Seeds the data folder with a history file, runs the real start over it, then changes one
 * conversation and announces the quit by hand. The seed must be on disk before the start, which is
 * what reads it. The checks look at both ends: the list the shared store offers after the start,
 * and the file's bytes and parsed conversations after the quit.
 */
#include "ai/engine/ChatRecordsJson.h"
#include "ai/engine/ConversationFile.h"
#include "ai/engine/ConversationManager.h"
#include "app/Application.h"

#include "QStringPrinter.h"
#include "SharedVaultClosedAtEnd.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

// The application's start loads the chat history from the data folder; a
// change made just before quitting is in the file afterwards.
TEST(ConversationStoreWiringTest, TheStartLoadsTheHistoryAndQuittingWritesTheLastChange)
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    Conversation first;
    first.title = QStringLiteral("First");
    ChatMessage question;
    question.content = QStringLiteral("What is tallow?");
    first.messages = {question};
    Conversation second = first;
    // The copy carries the first one's id; without a new one, the pin and the last check could not
    // tell the two apart.
    second.id = QUuid::createUuid();
    second.title = QStringLiteral("Second");
    // Without messages: the list expected below has two entries, not three.
    const Conversation empty;
    // Readable JSON, but its id is no UUID. It is looked for byte for byte at the end, so even a
    // change of spacing or key order would fail.
    const QByteArray bad = "{\"id\":\"broken\",\"title\":\"KEPT-AS-IT-WAS\"}";
    ASSERT_EQ(ConversationFile::save(folder, {first, second, empty}, {bad}), QString());

    // The start also opens the example vault a first start installs.
    const SharedVaultClosedAtEnd closedAtEnd;
    testing::internal::CaptureStdout();
    Application::startServices();
    testing::internal::GetCapturedStdout();
    ConversationManager &store = ConversationManager::shared();
    QList<QString> listed;
    for (const Conversation &c : store.filteredConversations())
        listed << c.displayTitle();
    EXPECT_EQ(listed.size(), 2);
    EXPECT_TRUE(listed.contains(QStringLiteral("First")) && listed.contains(QStringLiteral("Second")));

    // Pinned 100 ms before the application quits: inside the save delay.
    bool quit = false;
    QTimer::singleShot(0, [&] { store.togglePin(second.id); });
    QTimer::singleShot(100, [&] {
        // A private signal, so it is invoked by name. The direct call returns after the directly
        // connected slots have run, and the application itself keeps running for the checks.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        quit = true;
    });
    ASSERT_TRUE(waitUntil([&] { return quit; }));

    QFile file(QDir(folder).filePath(ConversationFile::fileName()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray written = file.readAll();
    EXPECT_TRUE(written.contains(bad));
    const ConversationFile::Loaded reread = ConversationFile::load(folder);
    bool pinned = false;
    for (const Conversation &c : reread.conversations)
        pinned = pinned || (c.id == second.id && c.isPinned);
    EXPECT_TRUE(pinned);
}
