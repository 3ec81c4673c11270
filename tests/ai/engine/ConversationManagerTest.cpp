/*
 * Checks the conversation store against real files in a temporary folder: what it loads, how it
 * orders and searches conversations, and when changes reach the disk. Tests put records or
 * settings in place first, then build a ConversationManager, which loads them as it is
 * constructed. Changes made through the manager are saved later, by a debouncer and then a worker;
 * settle hurries both along where a test wants to read the file back. A failed save is reported to
 * the main thread later still, so tests wait for saveProblem with waitUntil.
 */
#include "ai/engine/ConversationFile.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/ChatRecordsJson.h"
#include "ai/engine/LLMSettings.h"

#include "ChatTestRecords.h"
#include "FullDisk.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "platform/Debouncer.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// The default message matters: a conversation without one is left out of filteredConversations, as
// the first-launch test shows. Times are whole seconds since the epoch, so small numbers such as 1
// and 30 are enough to fix an order.
Conversation conversation(const QString &title, qint64 createdSecs, qint64 updatedSecs,
                          QList<ChatMessage> messages = {chatMessage(ChatRole::User, QStringLiteral("hi"))})
{
    Conversation c;
    c.title = title;
    c.createdAt = QDateTime::fromSecsSinceEpoch(createdSecs, Qt::UTC);
    c.updatedAt = QDateTime::fromSecsSinceEpoch(updatedSecs, Qt::UTC);
    c.messages = std::move(messages);
    return c;
}

// A file that cannot be opened reads as empty, so the result does not tell a missing file from an
// empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QList<QString> titles(const QList<Conversation> &list)
{
    QList<QString> out;
    for (const Conversation &c : list)
        out << c.displayTitle();
    return out;
}

// The members are built in this order and depend on it: the folder, the file and the settings path
// all come from dir, which is also destroyed last and takes the files with it. Each test gets a
// fresh set, so no state passes from one test to the next.
class ConversationManagerTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("data"));
    QString file = folder + QStringLiteral("/conversations.json");
    UserDefaults store{dir.filePath(QStringLiteral("settings.ini"))};

    // Save returns the problem as text, empty when it succeeded. A failed ASSERT here leaves this
    // helper only; the calling test runs on. The entries of kept are raw records written beside
    // the conversations, which lets a test plant one that cannot be read.
    void writeStored(const QList<Conversation> &list, const QList<QByteArray> &kept = {})
    {
        ASSERT_EQ(ConversationFile::save(folder, list, kept), QString());
    }
    // Runs the pending save now and waits for the worker.
    static void settle(ConversationManager &manager)
    {
        manager.saveDebouncer().flush();
        manager.runningSave().waitForFinished();
        // Delivers what the worker has queued for the main thread. The second wait covers a save
        // started while those events were handled.
        QCoreApplication::processEvents();
        manager.runningSave().waitForFinished();
    }
    // Reads the disk anew on each call, so a comparison with manager.conversations() sets the
    // saved state against the one in memory.
    QList<Conversation> storedList() { return ConversationFile::load(folder).conversations; }
};

} // namespace

TEST_F(ConversationManagerTest, FirstLaunchMakesOneActiveConversationFromTheSettings)
{
    ConversationManager manager(store, folder);
    ASSERT_EQ(manager.conversations().size(), 1);
    const Conversation &made = manager.conversations().first();
    EXPECT_EQ(manager.activeConversationID(), made.id);
    EXPECT_EQ(store.stringValue(ConversationManager::activeConversationIDKey), uuidText(made.id));
    EXPECT_EQ(made.baseURL, QStringLiteral("http://127.0.0.1:1234/v1"));
    EXPECT_EQ(made.modelName, QString());
    EXPECT_EQ(made.apiKey, QString());
    EXPECT_EQ(made.systemPrompt, LLMSettings::defaultSystemPrompt());
    // The new conversation exists and is active but has no messages yet, so the list shown to the
    // user leaves it out.
    EXPECT_TRUE(manager.filteredConversations().isEmpty());
    EXPECT_EQ(store.stringValue(ConversationManager::sortOrderKey), QStringLiteral("recentlyUpdated"));

    // Written once the delay is over, readable by its owner only.
    EXPECT_FALSE(QFile::exists(file));
    settle(manager);
    EXPECT_EQ(storedList(), manager.conversations());
    // The owner's bits are not in this mask. A file with mode 0600 gives zero below, while 0644
    // would leave ReadGroup and ReadOther set and fail.
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                     | QFile::WriteOther | QFile::ExeOther;
    EXPECT_EQ(QFile::permissions(file) & others, QFile::Permissions());
}

TEST_F(ConversationManagerTest, StoredActiveIDAndSortOrderTable)
{
    const QList<Conversation> stored = {conversation(QStringLiteral("a"), 1, 1), conversation(QStringLiteral("b"), 2, 2)};
    struct Case
    {
        const char *name;
        // No value means the key is removed from the settings, which differs from an ID that
        // matches no conversation: only the latter falls back to the first one.
        std::optional<QString> activeID;
        QString sortOrder;
        std::optional<QUuid> expectedActive;
        ConversationSortOrder expectedOrder;
    };
    const Case cases[] = {
        {"stale ID: the first becomes active", uuidText(QUuid::createUuid()), QStringLiteral("foo"), stored[0].id,
         ConversationSortOrder::RecentlyUpdated},
        {"no ID: none active, none made", std::nullopt, QStringLiteral("alphabetical"), std::nullopt,
         ConversationSortOrder::Alphabetical},
        {"lower-case ID of the second", uuidText(stored[1].id).toLower(), QStringLiteral("recentlyCreated"),
         stored[1].id, ConversationSortOrder::RecentlyCreated},
    };
    // The rows share one settings store and one file, so each sets or removes the ID, sets the
    // order and writes the list again. The manager of a row is gone before the next row writes.
    for (const Case &c : cases) {
        writeStored(stored);
        if (c.activeID)
            store.setValue(ConversationManager::activeConversationIDKey, *c.activeID);
        else
            store.remove(ConversationManager::activeConversationIDKey);
        store.setValue(ConversationManager::sortOrderKey, c.sortOrder);
        ConversationManager manager(store, folder);
        EXPECT_EQ(manager.conversations(), stored) << c.name;
        EXPECT_EQ(manager.activeConversationID(), c.expectedActive) << c.name;
        // The settings must be put right too, not just the manager: the stale ID is replaced by
        // that of the first conversation, and the lower-case one is written back in the form
        // uuidText gives.
        EXPECT_EQ(store.stringValue(ConversationManager::activeConversationIDKey),
                  c.expectedActive ? uuidText(*c.expectedActive) : QString())
            << c.name;
        EXPECT_EQ(manager.sortOrder(), c.expectedOrder) << c.name;
        // The unknown name "foo" must likewise be replaced in the settings by the raw name of
        // RecentlyUpdated.
        EXPECT_EQ(store.stringValue(ConversationManager::sortOrderKey), toRaw(c.expectedOrder)) << c.name;
    }
}

// New conversations go to the front and become active, so the list here is third, second, first.
// Deleting the active one hands over to the new front, and deleting another leaves the active one
// alone. Deleting the last makes no replacement, unlike a first launch, and removes the key from
// the settings.
TEST_F(ConversationManagerTest, DeletingTheActiveOrOnlyConversation)
{
    ConversationManager manager(store, folder);
    const QUuid first = manager.conversations().first().id;
    const QUuid second = manager.createConversation().id;
    const QUuid third = manager.createConversation().id;
    EXPECT_EQ(manager.activeConversationID(), third);
    manager.deleteConversation(third);
    EXPECT_EQ(manager.activeConversationID(), second); // the front of the list
    manager.deleteConversation(first);
    EXPECT_EQ(manager.activeConversationID(), second);
    manager.deleteConversation(second);
    EXPECT_TRUE(manager.conversations().isEmpty());
    EXPECT_FALSE(manager.activeConversationID());
    EXPECT_FALSE(store.contains(ConversationManager::activeConversationIDKey));
}

TEST_F(ConversationManagerTest, PinningSortingAndSearch)
{
    Conversation withModel = conversation(QStringLiteral("beta"), 1, 30);
    withModel.modelName = QStringLiteral("qwen-coder");
    Conversation withContext = conversation(QStringLiteral("Alpha"), 2, 20,
                                            {chatMessage(ChatRole::System, QStringLiteral("context: QWEN notes")),
                                             chatMessage(ChatRole::User, QStringLiteral("x"))});
    Conversation plain = conversation(QStringLiteral("gamma"), 3, 10);
    Conversation onlySystem
        = conversation(QStringLiteral("delta"), 4, 40, {chatMessage(ChatRole::System, QStringLiteral("s"))});
    writeStored({withModel, withContext, plain, onlySystem});
    ConversationManager manager(store, folder);

    // By update the times are beta 30, Alpha 20, gamma 10. delta has the latest, 40, but holds
    // nothing except a system message and is left out.
    EXPECT_EQ(titles(manager.filteredConversations()), (QList<QString>{"beta", "Alpha", "gamma"}));
    manager.setSortOrder(ConversationSortOrder::RecentlyCreated);
    // By creation, newest first: gamma 3, Alpha 2, beta 1.
    EXPECT_EQ(titles(manager.filteredConversations()), (QList<QString>{"gamma", "Alpha", "beta"}));
    manager.setSortOrder(ConversationSortOrder::Alphabetical);
    EXPECT_EQ(titles(manager.filteredConversations()), (QList<QString>{"Alpha", "beta", "gamma"}));

    // Pinned ones lead, by their update, whatever the order.
    manager.togglePin(plain.id);
    manager.togglePin(withModel.id);
    // Alphabetical order is still set, yet Alpha comes last because it is not pinned.
    EXPECT_EQ(titles(manager.filteredConversations()), (QList<QString>{"beta", "gamma", "Alpha"}));
    // Pinning counts as an update, so the time moves on from second 30 to the present. Index 0 is
    // still beta, as conversations() keeps the stored order whatever the sorting.
    EXPECT_GT(manager.conversations()[0].updatedAt, withModel.updatedAt);

    // Capital letters find a model name and a system-only mention.
    manager.setSearchText(QStringLiteral("QWEN"));
    // beta matches through its model name qwen-coder, Alpha through the text of its system
    // message; gamma has neither.
    EXPECT_EQ(titles(manager.filteredConversations()), (QList<QString>{"beta", "Alpha"}));
    manager.setSearchText(QStringLiteral("DELTA"));
    // The title delta matches, but a search does not bring back a conversation that holds only a
    // system message.
    EXPECT_TRUE(manager.filteredConversations().isEmpty());
}

TEST_F(ConversationManagerTest, MessagesAppendAndUpdate)
{
    ConversationManager manager(store, folder);
    const QUuid id = manager.activeConversationID().value();
    const QDateTime before = manager.conversations()[0].updatedAt;
    // The text goes to the last message of the conversation. With no messages the call must do
    // nothing, rather than add one or fail.
    manager.updateMessage(QStringLiteral("nothing to update"), id);
    EXPECT_TRUE(manager.messages(id).isEmpty());

    ChatMessage reply = chatMessage(ChatRole::Assistant, QString());
    reply.modelName = QStringLiteral("llama");
    manager.appendMessage(chatMessage(ChatRole::User, QStringLiteral("q")), id);
    manager.appendMessage(reply, id);
    // The conversation takes over the model name of the reply appended to it.
    EXPECT_EQ(manager.conversations()[0].modelName, QStringLiteral("llama"));
    const QDateTime appended = manager.conversations()[0].updatedAt;
    // Not a strict comparison, since both times can fall within the same tick of the clock.
    EXPECT_GE(appended, before);

    manager.updateMessage(QStringLiteral("partial answer"), id);
    const QList<ChatMessage> messages = manager.messages(id);
    EXPECT_EQ(messages[0].content, QStringLiteral("q"));
    EXPECT_EQ(messages[1].content, QStringLiteral("partial answer"));
    EXPECT_EQ(messages[1].id, reply.id);
    // Updating text leaves the time alone, so an answer that grows piece by piece does not keep
    // moving its conversation in the list sorted by update.
    EXPECT_EQ(manager.conversations()[0].updatedAt, appended);
    EXPECT_TRUE(manager.messages(QUuid::createUuid()).isEmpty());

    // Connection settings reach the active conversation, never a key.
    LLMSettings(store).setModelName(QStringLiteral("other"));
    manager.applyConnectionSettings();
    EXPECT_EQ(manager.conversations()[0].modelName, QStringLiteral("other"));
    // The version counts applied settings, so it is 1 after this single call although the appended
    // reply had changed the model name as well.
    EXPECT_EQ(manager.connectionSettingsVersion(), 1);
}

TEST_F(ConversationManagerTest, ABurstOfChangesIsOneWriteOfTheLastState)
{
    ConversationManager manager(store, folder);
    // Gets the first-launch save out of the way; otherwise it would still be pending and the bytes
    // read below would be no baseline for the burst.
    settle(manager);
    const QUuid id = manager.activeConversationID().value();
    const QByteArray written = readAll(file);
    manager.appendMessage(chatMessage(ChatRole::User, QStringLiteral("one")), id);
    manager.appendMessage(chatMessage(ChatRole::Assistant, QStringLiteral("t")), id);
    for (const char *text : {"tw", "two", "two!"})
        manager.updateMessage(QString::fromUtf8(text), id);
    // Nothing written during the burst; one write when the delay is over.
    EXPECT_TRUE(manager.saveDebouncer().isPending());
    EXPECT_EQ(readAll(file), written);
    settle(manager);
    EXPECT_FALSE(manager.saveDebouncer().isPending());
    EXPECT_EQ(storedList(), manager.conversations());
}

TEST_F(ConversationManagerTest, AnUnreadableRecordIsKeptAndAnUnreadableFileSetAside)
{
    const Conversation good = conversation(QStringLiteral("good"), 1, 1);
    // Valid JSON but no valid conversation: the ID is no UUID and the other fields are missing.
    // The title is a marker to search for in the printed output.
    const QByteArray bad = "{\"id\":\"1\",\"title\":\"BAD-RECORD-TEXT\"}";
    writeStored({good}, {bad});
    testing::internal::CaptureStdout();
    {
        ConversationManager manager(store, folder);
        EXPECT_EQ(manager.conversations(), QList<Conversation>{good});
        // Any change will do here; it forces the whole file to be rewritten, which is when an
        // unreadable record could be lost.
        manager.togglePin(good.id);
        settle(manager);
    }
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Failed to load conversations: 1 of 2 conversations"), std::string::npos) << printed;
    // The message gives counts, not contents, so the user's text stays out of the log.
    EXPECT_EQ(printed.find("BAD-RECORD-TEXT"), std::string::npos);
    EXPECT_TRUE(readAll(file).contains(bad));
    EXPECT_TRUE(storedList().first().isPinned);

    // A file that is no list at all is renamed, and the store starts afresh.
    const QByteArray cutOff = readAll(file).left(200);
    QFile::remove(file);
    {
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(cutOff);
    }
    testing::internal::CaptureStdout();
    // Loading and renaming happen in the constructor, so the output is captured around it alone.
    ConversationManager manager(store, folder);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("conversations.unreadable-"), std::string::npos);
    EXPECT_EQ(manager.conversations().size(), 1);
    EXPECT_TRUE(manager.conversations()[0].messages.isEmpty());
    const QStringList aside = QDir(folder).entryList({QStringLiteral("conversations.unreadable-*.json")});
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(folder + u'/' + aside[0]), cutOff);
}

TEST_F(ConversationManagerTest, AFailedWriteKeepsTheOldFileAndIsRetried)
{
    writeStored({conversation(QStringLiteral("old"), 1, 1)});
    const QByteArray old = readAll(file);
    ConversationManager manager(store, folder);
    settle(manager);

    // Files may not grow past the old file's size: the write fails half-way
    // (a size limit, since a read-only folder does not stop root).
    struct rlimit saved = {};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Going over the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
    // the write returns an error instead, and that is the case wanted here.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limited = saved;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft one again afterwards.
    limited.rlim_cur = rlim_t(readAll(file).size());
    setrlimit(RLIMIT_FSIZE, &limited);
    manager.appendMessage(chatMessage(ChatRole::User, QString(4000, u'x')), manager.conversations()[0].id);
    testing::internal::CaptureStdout();
    settle(manager);
    // The worker's report reaches the main thread a moment after the write.
    EXPECT_TRUE(waitUntil([&] { return manager.saveProblem().has_value(); }, 60000));
    const std::string printed = testing::internal::GetCapturedStdout();
    // The limit and the handler belong to the whole process, so they are restored before the first
    // ASSERT that could leave the test early. Only EXPECT is used while they are changed.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_NE(printed.find("Failed to save conversations: "), std::string::npos) << printed;
    const QByteArray afterFailure = readAll(file);
    // The old file must stay whole: none of the new message's 4000 letters may be in it, and it
    // must still load without a problem.
    EXPECT_FALSE(afterFailure.contains("xxxx"));
    EXPECT_TRUE(ConversationFile::load(folder).problem.isEmpty());
    ASSERT_TRUE(manager.saveProblem());
    EXPECT_TRUE(manager.saveProblem()->startsWith(QStringLiteral("The conversation could not be saved. "
                                                                 "“conversations.json” could not be written: ")))
        << manager.saveProblem()->toStdString();

    // Created after the failure, so the one signal counted below is the problem being cleared.
    QSignalSpy problemChanges(&manager, &ConversationManager::saveProblemChanged);
    manager.setDocumentName(QStringLiteral("Draft"), manager.conversations()[0].id);
    settle(manager);
    // The retry writes the full current state, so the long message that failed before is saved
    // along with the new document name.
    EXPECT_EQ(storedList(), manager.conversations());
    EXPECT_TRUE(waitUntil([&] { return !manager.saveProblem(); }, 60000));
    EXPECT_EQ(problemChanges.count(), 1);
    (void)old;
}

// A full disk: the panels are told why, and the change is written at quit
// though nothing changed since.
TEST_F(ConversationManagerTest, AFailedWriteIsToldAndTriedAgainAtQuit)
{
    ConversationManager manager(store, folder);
    settle(manager);
    {
        // The disk is full only while this object lives, so the save has to be run to its end
        // inside these braces.
        const FullDisk full;
        manager.setDocumentName(QStringLiteral("Kept"), manager.conversations()[0].id);
        settle(manager);
    }
    ASSERT_TRUE(waitUntil([&] { return manager.saveProblem().has_value(); }, 60000));
    EXPECT_EQ(manager.saveProblem(), QStringLiteral("The conversation could not be saved. Insufficient disk space: "
                                                    "“conversations.json” could not be written."));
    EXPECT_NE(storedList().first().documentName, QStringLiteral("Kept"));
    // The debouncer has already run, so nothing is pending in it; the manager must remember by
    // itself that the last save failed. The checks that follow do not wait, so the write and the
    // clearing of the problem must be done on return.
    manager.flushPendingSave();
    EXPECT_EQ(storedList().first().documentName, QStringLiteral("Kept"));
    EXPECT_FALSE(manager.saveProblem());
}

// Temporary files that killed saves left go at the next save; a user's own
// files beside the history stay.
TEST_F(ConversationManagerTest, TheNextSaveRemovesOnlyMarkedLeftovers)
{
    // No save has run yet to create the folder, and the leftovers must be there before the
    // manager's first one.
    QDir().mkpath(folder);
    const struct
    {
        const char *name;
        // A name goes only if it has the leading dot, the tp-save mark and nothing after the
        // random part. The other rows each miss one of these, such as the .bak ending.
        bool removed;
    } files[] = {
        {".conversations.json.tp-save-Qw3rTy", true},
        {"conversations.json.Qw3rTy", false},
        {"conversations.json.Backup", false},
        {".conversations.json.tp-save-Qw3rTy.bak", false},
    };
    for (const auto &row : files) {
        QFile leftover(folder + u'/' + QString::fromLatin1(row.name));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        leftover.write("[");
    }
    ConversationManager manager(store, folder);
    // The first-launch save serves as the next save that clears up.
    settle(manager);
    for (const auto &row : files)
        EXPECT_EQ(QFileInfo::exists(folder + u'/' + QString::fromLatin1(row.name)), !row.removed) << row.name;
    EXPECT_EQ(storedList(), manager.conversations());
}

TEST_F(ConversationManagerTest, APendingChangeIsWrittenAtQuit)
{
    QUuid id;
    {
        ConversationManager manager(store, folder);
        settle(manager);
        id = manager.conversations()[0].id;
        manager.togglePin(id);
        // What the application does as it quits.
        QMetaObject::invokeMethod(QCoreApplication::instance(), "aboutToQuit", Qt::DirectConnection);
        // The direct call runs the connected handlers before it returns, so the change must be on
        // disk here without settle or an event loop.
        EXPECT_FALSE(manager.saveDebouncer().isPending());
        EXPECT_TRUE(storedList().first().isPinned);
        // Leaves a new change pending as the scope ends, so the manager's destructor has to write
        // it and wait until it is on disk.
        manager.setDocumentName(QStringLiteral("Last words"), id);
    }
    // And when the store itself goes.
    EXPECT_EQ(storedList().first().documentName, QStringLiteral("Last words"));
}
