#include "ai/engine/APIKeyStore.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"

#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "platform/UserDefaults.h"

#include <QDirIterator>
#include <QFile>
#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Runs only inside the private bus of run-in-private-bus.sh, in the mode given.
bool inPrivateBus(const char *mode)
{
    return qgetenv("TP_KEYRING_TEST_MODE") == mode;
}

KeyringResult await(QFuture<KeyringResult> future)
{
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 30000));
    return future.isFinished() ? future.result() : KeyringResult{{}, QStringLiteral("timed out")};
}

// Every file below `folder` whose bytes hold `text`.
QStringList filesHolding(const QString &folder, const QByteArray &text)
{
    QStringList found;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            found << file.fileName();
    }
    return found;
}

class KeyringFixture : public ::testing::Test
{
protected:
    // Keys kept in memory go as they would when the program quits.
    void TearDown() override { APIKeyStore::forgetAllKept(); }

    QString home = QString::fromLocal8Bit(qgetenv("TP_KEYRING_TEST_HOME"));
    UserDefaults store{home + QStringLiteral("/home/settings.ini")};
    LLMSettings settings{store};
    APIKeyStore keys;
};

class KeyringTest : public KeyringFixture
{
protected:
    void SetUp() override
    {
        if (!inPrivateBus("keyring"))
            GTEST_SKIP() << "runs only in the private bus of the keyring test entry";
    }
};

class NoKeyringTest : public KeyringFixture
{
protected:
    void SetUp() override
    {
        if (!inPrivateBus("none"))
            GTEST_SKIP() << "runs only in the private bus of the no-keyring test entry";
    }
};

// Runs in every private bus, with that bus's row of the table.
class KeyringTableTest : public KeyringFixture
{
protected:
    void SetUp() override
    {
        if (qgetenv("TP_KEYRING_TEST_MODE").isEmpty())
            GTEST_SKIP() << "runs only in the private buses of the keyring test entries";
    }
};

// Sends one chat through the service to `server` and waits for its end.
std::optional<LLMError> chatWith(UserDefaults &store, LoopbackHttpServer &server)
{
    LLMSettings(store).setBaseURL(server.origin() + QStringLiteral("/v1"));
    LLMService service(store);
    QNetworkAccessManager session;
    ChatMessage hello;
    hello.content = QStringLiteral("Hello");
    LLMReply *reply = service.streamChat({hello}, session);
    bool ended = false;
    std::optional<LLMError> failure;
    QObject::connect(reply, &LLMReply::finished, [&] { ended = true; });
    QObject::connect(reply, &LLMReply::failed, [&](const LLMError &error) {
        failure = error;
        ended = true;
    });
    EXPECT_TRUE(waitUntil([&] { return ended; }, 30000));
    return failure;
}

LoopbackHttpServer::Script oneWordReply()
{
    LoopbackHttpServer::Script script;
    script.pieces = {"data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n\n", "data: [DONE]\n\n"};
    return script;
}

} // namespace

TEST_F(KeyringTest, TheActiveKeyRoundTripsUntrimmedAndABlankKeyRemovesIt)
{
    const QString key = QStringLiteral("  sk-round-trip-4711 ");
    const KeyringResult saved = await(settings.saveAPIKey(key));
    ASSERT_TRUE(saved.ok()) << qPrintable(saved.error);
    EXPECT_TRUE(settings.hasAPIKey());
    EXPECT_EQ(await(settings.loadAPIKey()).value, key);
    store.sync();
    EXPECT_EQ(filesHolding(home + QStringLiteral("/home"), "sk-round-trip-4711"), QStringList());

    ASSERT_TRUE(await(settings.saveAPIKey(QStringLiteral(" \n"))).ok());
    EXPECT_FALSE(settings.hasAPIKey());
    EXPECT_FALSE(store.contains(LLMSettings::apiKeyInKeyringKey));
    const KeyringResult entry = await(keys.read(APIKeyStore::activeEntry));
    EXPECT_TRUE(entry.ok()) << qPrintable(entry.error);
    EXPECT_EQ(entry.value, QString());
}

TEST_F(KeyringTest, SavedConfigurationsKeepTheirKeyInTheirEntry)
{
    SavedLLMConfig config;
    config.baseURL = QStringLiteral("https://api.example.com/v1");
    config.modelName = QStringLiteral("big");
    config.apiKey = QStringLiteral("sk-saved-0815");
    config.systemPrompt = QStringLiteral("Answer in French.");
    ASSERT_TRUE(await(settings.addSavedConfig(config)).ok());
    const QList<SavedLLMConfig> saved = settings.loadSavedConfigs();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].apiKey, QString());
    EXPECT_EQ(await(keys.read(APIKeyStore::savedConfigEntry(config.id))).value, config.apiKey);

    // Applying copies the key to the active entry, with the rest of the endpoint.
    ConversationManager conversations(store, home + QStringLiteral("/home/data"));
    ASSERT_TRUE(await(settings.applySavedConfig(saved[0], conversations)).ok());
    EXPECT_EQ(settings.baseURL(), config.baseURL);
    EXPECT_EQ(settings.modelName(), config.modelName);
    EXPECT_EQ(settings.systemPrompt(), config.systemPrompt);
    EXPECT_EQ(settings.loadSelectedConfigID(), config.id);
    EXPECT_EQ(await(settings.loadAPIKey()).value, config.apiKey);
    EXPECT_EQ(conversations.conversations().first().modelName, config.modelName);
    EXPECT_EQ(conversations.conversations().first().apiKey, QString());
    EXPECT_EQ(conversations.connectionSettingsVersion(), 1);

    // A configuration saved without a key leaves the active endpoint keyless.
    SavedLLMConfig local;
    local.baseURL = LLMSettings::defaultBaseURL;
    ASSERT_TRUE(await(settings.addSavedConfig(local)).ok());
    ASSERT_TRUE(await(settings.applySavedConfig(local, conversations)).ok());
    EXPECT_FALSE(settings.hasAPIKey());

    ASSERT_TRUE(await(settings.deleteSavedConfig(config.id)).ok());
    EXPECT_EQ(await(keys.read(APIKeyStore::savedConfigEntry(config.id))).value, QString());
    EXPECT_EQ(settings.loadSavedConfigs().size(), 1);
    store.sync();
    EXPECT_EQ(filesHolding(home + QStringLiteral("/home"), "sk-saved-0815"), QStringList());
}

// A chat reads the key from the keyring at send time; it travels in its
// header only.
TEST_F(KeyringTest, AChatSendsTheStoredKey)
{
    ASSERT_TRUE(await(settings.saveAPIKey(QStringLiteral("sk-chat-2024"))).ok());
    LoopbackHttpServer server;
    server.route("/v1/chat/completions", oneWordReply());
    EXPECT_EQ(chatWith(store, server), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("authorization"), QByteArray("Bearer sk-chat-2024"));
    EXPECT_FALSE(server.requests().first().body.contains("sk-chat"));
}

// The settings say a key is stored but the keyring is gone: the chat fails
// with the keyring's reason and sends nothing.
TEST_F(NoKeyringTest, AChatWhoseKeyCannotBeReadFailsWithTheReason)
{
    store.setValue(LLMSettings::apiKeyInKeyringKey, true);
    LoopbackHttpServer server;
    server.route("/v1/chat/completions", oneWordReply());
    const std::optional<LLMError> failure = chatWith(store, server);
    store.remove(LLMSettings::apiKeyInKeyringKey); // the store is shared with the next test
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->kind, LLMError::Kind::keyringFailed);
    EXPECT_TRUE(failure->description().startsWith(QStringLiteral("Cannot read the API key from the system keyring: ")))
        << qPrintable(failure->description());
    EXPECT_TRUE(server.requests().isEmpty());
}

// A typed key is never dropped: the keyring keeps it where it can (after
// libsecret was asked for a default collection where there is none), else
// it is kept in memory until quitting. Either way chats send it and no file
// holds it.
TEST_F(KeyringTableTest, ATypedKeyIsKeptAndSent)
{
    const struct {
        const char *mode;
        bool inKeyring;
    } rows[] = {{"keyring", true}, {"nodefault", false}, {"none", false}};
    const auto row = std::find_if(std::begin(rows), std::end(rows), [](const auto &r) { return inPrivateBus(r.mode); });
    ASSERT_NE(row, std::end(rows));

    const QString key = QStringLiteral("sk-table-5150");
    const KeyringResult saved = await(settings.saveAPIKey(key));
    ASSERT_TRUE(saved.ok()) << qPrintable(saved.error);
    EXPECT_EQ(saved.keptUntilQuit, !row->inKeyring);
    EXPECT_TRUE(settings.hasAPIKey());
    EXPECT_EQ(settings.apiKeyKeptUntilQuit(), !row->inKeyring);
    EXPECT_EQ(store.boolValue(LLMSettings::apiKeyInKeyringKey, false), row->inKeyring);
    EXPECT_EQ(await(settings.loadAPIKey()).value, key);

    LoopbackHttpServer server;
    server.route("/v1/chat/completions", oneWordReply());
    EXPECT_EQ(chatWith(store, server), std::nullopt);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().headers.value("authorization"), QByteArray("Bearer sk-table-5150"));

    // A saved configuration's key goes the same way.
    SavedLLMConfig config;
    config.apiKey = QStringLiteral("sk-table-config");
    EXPECT_EQ(await(settings.addSavedConfig(config)).keptUntilQuit, !row->inKeyring);
    EXPECT_EQ(await(settings.loadSavedConfigKey(config.id)).value, config.apiKey);

    store.sync();
    EXPECT_EQ(filesHolding(home + QStringLiteral("/home"), "sk-table-"), QStringList());

    // After quitting, only what the keyring holds is still there.
    APIKeyStore::forgetAllKept();
    EXPECT_EQ(settings.hasAPIKey(), row->inKeyring);

    // The store and the keyring are shared with the next test.
    EXPECT_TRUE(await(settings.saveAPIKey(QString())).ok());
    EXPECT_TRUE(await(settings.deleteSavedConfig(config.id)).ok());
    store.remove(LLMSettings::savedConfigKeysInKeyringKey);
}

// Without a stored key nothing asks for the keyring, so keyless servers work;
// keyless saved configurations are applied and deleted without it too.
TEST_F(NoKeyringTest, KeylessEndpointsNeverAskTheKeyring)
{
    const int jobsBefore = APIKeyStore::jobsStarted();
    const QFuture<KeyringResult> key = settings.loadAPIKey();
    EXPECT_TRUE(key.isFinished());
    EXPECT_EQ(key.result().value, QString());

    SavedLLMConfig local;
    local.baseURL = LLMSettings::defaultBaseURL;
    local.modelName = QStringLiteral("llama3");
    ASSERT_TRUE(await(settings.addSavedConfig(local)).ok());
    ConversationManager conversations(store, home + QStringLiteral("/home/data"));
    const KeyringResult applied = await(settings.applySavedConfig(local, conversations));
    EXPECT_TRUE(applied.ok()) << qPrintable(applied.error);
    EXPECT_EQ(settings.modelName(), QStringLiteral("llama3"));
    const KeyringResult deleted = await(settings.deleteSavedConfig(local.id));
    EXPECT_TRUE(deleted.ok()) << qPrintable(deleted.error);
    EXPECT_TRUE(settings.loadSavedConfigs().isEmpty());
    EXPECT_EQ(APIKeyStore::jobsStarted(), jobsBefore);
}
