/*
 * Runs LLMService against an HTTP server on the loopback interface, from stored settings to the
 * text that comes back. A test writes the endpoint into the store through LLMSettings, starts a
 * chat, lets follow() wait for the reply to end, and then looks at both the collected text and the
 * request the server recorded. Service and settings share one store, so what is written after the
 * service was built must still take effect. The pure helpers for attachments and on-device model
 * status are checked without a server.
 */
#include "ai/engine/LLMService.h"

#include "ai/engine/LLMSettings.h"
#include "platform/UserDefaults.h"

#include "LoopbackHttpServer.h"
#include "ChatTestRecords.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A reply ends with either finished or failed, so the two are kept apart; text holds whatever
// chunks arrived before the end.
struct Finished {
    QString text;
    std::optional<LLMError> error;
    bool finished = false;
};

// The signals are connected only after streamChat has returned, so a reply must report its end
// later, even when it fails at once, or the wait would run into its 30 second limit. The reply is
// released with deleteLater, which leaves the deletion to the event loop and not to this call.
Finished follow(LLMReply *reply)
{
    Finished outcome;
    QObject::connect(reply, &LLMReply::chunk, [&](const QString &chunk) { outcome.text += chunk; });
    QObject::connect(reply, &LLMReply::finished, [&] { outcome.finished = true; });
    QObject::connect(reply, &LLMReply::failed, [&](const LLMError &error) { outcome.error = error; });
    EXPECT_TRUE(waitUntil([&] { return outcome.finished || outcome.error; }, 30000));
    reply->deleteLater();
    return outcome;
}

LoopbackHttpServer::Script stream(const QList<QByteArray> &pieces)
{
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces = pieces;
    return script;
}

// The order of the members matters: the store's path comes from dir and the service is built on
// the store, so each must follow what it uses. Destruction runs the other way, so the folder goes
// after its users. Every fixture starts with an empty store.
struct ServiceFixture {
    QTemporaryDir dir;
    UserDefaults store{dir.filePath(QStringLiteral("s.ini"))};
    LLMService service{store};
    QNetworkAccessManager session;
    LoopbackHttpServer server;
};

} // namespace

TEST(LLMServiceTest, MessageTextWritesAttachedFilesBeforeTheContent)
{
    ChatMessage withFiles = chatMessage(ChatRole::User, QStringLiteral("Review"));
    // No language is set here, so "python" has to come from the file extension, whatever its
    // letter case. The second file names its language, and that is used as given.
    ChatTextAttachment code;
    code.filename = QStringLiteral("main.PY");
    code.content = QStringLiteral("print(1)");
    ChatTextAttachment notes;
    notes.filename = QStringLiteral("notes.txt");
    notes.content = QStringLiteral("n");
    notes.language = QStringLiteral("text");
    withFiles.textAttachments = {code, notes};
    EXPECT_EQ(LLMService::messageText(withFiles),
              QStringLiteral("[Attached file: main.PY]\n```python\nprint(1)\n```\n"
                             "[Attached file: notes.txt]\n```text\nn\n```\nReview"));
    // Without attachments the content comes back unchanged, with no header or fence added.
    EXPECT_EQ(LLMService::messageText(chatMessage(ChatRole::User, QStringLiteral("plain"))), QStringLiteral("plain"));
}

TEST(LLMServiceTest, OnDeviceModelIsReportedAbsent)
{
    EXPECT_EQ(LLMService::appleIntelligenceStatus(), AppleIntelligenceStatus::unsupportedOS);
    EXPECT_FALSE(LLMService::isAppleIntelligenceAvailable());
    EXPECT_TRUE(LLMService::appleIntelligenceSettingsURL().isEmpty());
    // There is no result to check; the call only has to return on a system without such settings.
    LLMService::openAppleIntelligenceSettings();
    EXPECT_EQ(LLMService::onDeviceUnavailableReason(),
              QStringLiteral("This computer has no on-device language model; connect a local server or a cloud "
                             "provider in AI Settings."));
}

// The stored endpoint, read at send time: an OpenAI-compatible server with
// the stored prompt first, an empty model name sent as it is, no key.
TEST(LLMServiceTest, StreamsFromTheStoredEndpoint)
{
    ServiceFixture f;
    f.server.route("/v1/chat/completions",
                   stream({"data: {\"choices\":[{\"delta\":{\"content\":\"Hi \"}}]}\n\n",
                           "data: {\"choices\":[{\"delta\":{\"content\":\"there\"}}]}\n\n", "data: [DONE]\n\n"}));
    LLMSettings settings(f.store);
    // The trailing slash is deliberate: the request must still arrive at /v1/chat/completions.
    settings.setBaseURL(f.server.origin() + QStringLiteral("/v1/"));
    settings.setSystemPrompt(QStringLiteral("Be brief."));

    // The empty assistant turn is left out of the request, so "Hello" and "Again" follow each
    // other as two user messages.
    const QList<ChatMessage> history{chatMessage(ChatRole::System, QStringLiteral("Document: x")),
                                     chatMessage(ChatRole::User, QStringLiteral("Hello")),
                                     chatMessage(ChatRole::Assistant, QString()),
                                     chatMessage(ChatRole::User, QStringLiteral("Again"))};
    const Finished outcome = follow(f.service.streamChat(history, f.session));
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.text, QStringLiteral("Hi there"));

    // An assertion that stops the test, because first() must not be called on an empty list.
    ASSERT_EQ(f.server.requests().size(), 1);
    const LoopbackHttpServer::Request sent = f.server.requests().first();
    EXPECT_EQ(sent.path, QByteArray("/v1/chat/completions"));
    // This needs LLM_API_KEY to be unset or blank in the environment, since the service falls back
    // to it when no key is stored.
    EXPECT_FALSE(sent.headers.contains("authorization"));
    // Comparing parsed objects ignores spacing and the order of keys, while the order of the
    // messages still counts.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(),
              QJsonDocument::fromJson(R"({"model":"","stream":true,"messages":[
                  {"role":"system","content":"Be brief."},{"role":"system","content":"Document: x"},
                  {"role":"user","content":"Hello"},{"role":"user","content":"Again"}]})")
                  .object());
}

// With no key stored, the key the shell gives in $LLM_API_KEY (the variable
// the copied cURL command names) goes with the request; a blank one does not.
TEST(LLMServiceTest, WithoutAStoredKeyTheShellsKeyIsSent)
{
    // The variable belongs to the whole process, so its value is kept here and put back after the
    // loop for the tests that follow.
    const QByteArray before = qgetenv("LLM_API_KEY");
    const struct {
        const char *variable; // null: unset
        QByteArray header;
    } rows[] = {{nullptr, {}}, {" \n", {}}, {"sk-from-shell-77", "Bearer sk-from-shell-77"}};
    for (const auto &row : rows) {
        if (row.variable)
            qputenv("LLM_API_KEY", row.variable);
        else
            qunsetenv("LLM_API_KEY");
        // A new fixture for each row gives a server with no earlier requests, so the count of one
        // below holds for every row.
        ServiceFixture f;
        f.server.route("/v1/chat/completions",
                       stream({"data: {\"choices\":[{\"delta\":{\"content\":\"ok\"}}]}\n\n", "data: [DONE]\n\n"}));
        LLMSettings(f.store).setBaseURL(f.server.origin() + QStringLiteral("/v1"));
        EXPECT_TRUE(follow(f.service.streamChat({chatMessage(ChatRole::User, QStringLiteral("Hi"))}, f.session)).finished);
        ASSERT_EQ(f.server.requests().size(), 1);
        // A missing header reads as an empty QByteArray, which is what the unset and the blank row
        // expect.
        EXPECT_EQ(f.server.requests().first().headers.value("authorization"), row.header) << row.variable;
    }
    // A null array means the variable was not set at all, so it is removed again and not set to an
    // empty value.
    if (before.isNull())
        qunsetenv("LLM_API_KEY");
    else
        qputenv("LLM_API_KEY", before);
}

TEST(LLMServiceTest, AnthropicBaseURLGoesToTheAnthropicRoot)
{
    ServiceFixture f;
    f.server.route("/v1/messages",
                   stream({"event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"ok\"}}\n\n",
                           "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n"}));
    // The provider is still chosen by the stored base URL, but the request goes to this root plus
    // "/v1/messages". That lets the loopback server answer for api.anthropic.com, and the "/v1" in
    // the base URL is not doubled.
    f.service.setAnthropicRoot(f.server.origin());
    LLMSettings settings(f.store);
    settings.setBaseURL(QStringLiteral("https://api.anthropic.com/v1"));
    settings.setModelName(QStringLiteral("claude"));
    const Finished outcome = follow(f.service.streamChat({chatMessage(ChatRole::User, QStringLiteral("Hi"))}, f.session));
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.text, QStringLiteral("ok"));
    const QJsonObject body = QJsonDocument::fromJson(f.server.requests().first().body).object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("claude"));
    EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 4096);
}

// The error from building the request reaches the caller through the failed signal, just like a
// failure on the network, so callers have one place to handle both. The text shows the URL after
// the path was added.
TEST(LLMServiceTest, AnEndpointThatIsNoWebURLFailsWithoutSending)
{
    ServiceFixture f;
    LLMSettings settings(f.store);
    settings.setBaseURL(QStringLiteral("file:///etc"));
    const Finished outcome = follow(f.service.streamChat({chatMessage(ChatRole::User, QStringLiteral("Hi"))}, f.session));
    // Stops the test when there is no error, since the next line dereferences the optional.
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->description(), QStringLiteral("Invalid LLM endpoint URL: file:///etc/chat/completions"));
}
