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
    script.pieces = {"data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n\n"};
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

TEST_F(NoKeyringTest, SavingFailsClearlyAndTheKeyLandsInNoFile)
{
    const KeyringResult saved = await(settings.saveAPIKey(QStringLiteral("sk-nowhere-1234")));
    EXPECT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error.startsWith(APIKeyStore::noKeyringMessage)) << qPrintable(saved.error);
    EXPECT_GT(saved.error.size(), APIKeyStore::noKeyringMessage.size()); // the keyring's own reason follows
    EXPECT_FALSE(saved.error.contains(u"sk-nowhere"));
    EXPECT_FALSE(settings.hasAPIKey());

    SavedLLMConfig config;
    config.apiKey = QStringLiteral("sk-nowhere-1234");
    EXPECT_FALSE(await(settings.addSavedConfig(config)).ok());

    // Without a stored key nothing asks for the keyring, so keyless servers work.
    const QFuture<KeyringResult> key = settings.loadAPIKey();
    EXPECT_TRUE(key.isFinished());
    EXPECT_EQ(key.result().value, QString());

    store.sync();
    EXPECT_EQ(filesHolding(home, "sk-nowhere-1234"), QStringList());
}
