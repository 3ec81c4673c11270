/*
 * Checks how a chat becomes an HTTP request, without any network. The base URL decides the
 * provider, and with it the target URL, the headers and the stream format; two body builders then
 * turn the same list of wire messages into each provider's JSON. The tests make their input with
 * the small helpers below, call LLMRequests and compare the result with literal text, so a change
 * in the wire format shows up here.
 */
#include "ai/engine/LLMRequests.h"

#include "QStringPrinter.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

const QString prompt = QStringLiteral("PROMPT");

WireMessage message(const char *role, const QString &text, const QList<WireImage> &images = {})
{
    return WireMessage{QString::fromLatin1(role), text, images};
}

// The key has three states: nullopt by default, a null QString for a key that is present but
// empty, and real text. The last field is the root that Anthropic requests go to, in place of the
// base URL.
EndpointSettings endpoint(const QString &baseURL, const std::optional<QString> &key = std::nullopt)
{
    return {baseURL, QStringLiteral("m"), prompt, key, QStringLiteral("https://api.anthropic.com")};
}

// Folds both outcomes into one string, so a table row can expect either a URL or an error text.
QString urlOf(const std::variant<PreparedRequest, LLMError> &prepared)
{
    if (const auto *error = std::get_if<LLMError>(&prepared))
        return error->description();
    return std::get<PreparedRequest>(prepared).request.url().toString();
}

} // namespace

TEST(LLMRequestsTest, EndpointTable)
{
    const QList<WireMessage> hi{message("user", QStringLiteral("hi"))};
    const struct {
        QString baseURL;
        QString expected;
    } rows[] = {
        {QStringLiteral("http://127.0.0.1:1234/v1"), QStringLiteral("http://127.0.0.1:1234/v1/chat/completions")},
        {QStringLiteral("http://127.0.0.1:1234/v1/"), QStringLiteral("http://127.0.0.1:1234/v1/chat/completions")},
        {QStringLiteral("http://h/v1//"), QStringLiteral("http://h/v1//chat/completions")},
        {QStringLiteral("https://gw.example/proxy/api.anthropic.com/zzz"), QStringLiteral("https://api.anthropic.com/v1/messages")},
        // Not trimmed: the space stays and the text is no URL.
        {QStringLiteral("http://h/v1 "), QStringLiteral("Invalid LLM endpoint URL: http://h/v1 /chat/completions")},
        {QStringLiteral("file:///etc"), QStringLiteral("Invalid LLM endpoint URL: file:///etc/chat/completions")},
        {QStringLiteral("qrc:/x"), QStringLiteral("Invalid LLM endpoint URL: qrc:/x/chat/completions")},
        {QStringLiteral(""), QStringLiteral("Invalid LLM endpoint URL: /chat/completions")},
    };
    for (const auto &row : rows)
        EXPECT_EQ(urlOf(LLMRequests::prepare(hi, endpoint(row.baseURL))), row.expected) << row.baseURL.toStdString();
}

TEST(LLMRequestsTest, HeadersByProviderAndKey)
{
    const QList<WireMessage> hi{message("user", QStringLiteral("hi"))};
    // std::get throws when prepare returned an error, so a refused endpoint fails the test at this
    // point.
    const auto openAI = std::get<PreparedRequest>(LLMRequests::prepare(hi, endpoint(QStringLiteral("http://h/v1"), QStringLiteral("k"))));
    EXPECT_EQ(openAI.request.rawHeader("Authorization"), QByteArray("Bearer k"));
    EXPECT_EQ(openAI.request.rawHeader("Accept"), QByteArray("text/event-stream"));
    EXPECT_FALSE(openAI.request.hasRawHeader("anthropic-version"));
    // Redirects are followed within the same scheme, host and port only, so the key in the header
    // does not travel to another host.
    EXPECT_EQ(openAI.request.attribute(QNetworkRequest::RedirectPolicyAttribute).toInt(),
              int(QNetworkRequest::SameOriginRedirectPolicy));

    // A null QString is a key that is present but empty. It must give no header at all, not a bare
    // "Bearer ".
    const auto keyless = std::get<PreparedRequest>(LLMRequests::prepare(hi, endpoint(QStringLiteral("http://h/v1"), QString())));
    EXPECT_FALSE(keyless.request.hasRawHeader("Authorization"));

    const auto anthropic = std::get<PreparedRequest>(
        LLMRequests::prepare(hi, endpoint(QStringLiteral("https://api.anthropic.com"), QStringLiteral("k"))));
    EXPECT_EQ(anthropic.format, StreamFormat::anthropic);
    EXPECT_EQ(anthropic.request.rawHeader("x-api-key"), QByteArray("k"));
    EXPECT_EQ(anthropic.request.rawHeader("anthropic-version"), QByteArray("2023-06-01"));
    // The two header sets must not mix: Anthropic takes the key in x-api-key, so a Bearer header
    // would send it twice.
    EXPECT_FALSE(anthropic.request.hasRawHeader("Authorization"));
    EXPECT_FALSE(anthropic.request.hasRawHeader("Accept"));
    EXPECT_EQ(anthropic.request.rawHeader("Content-Type"), QByteArray("application/json"));
}

TEST(LLMRequestsTest, OpenAICompatibleBody)
{
    // The image data is already base64 text, so the builders copy "AAAA" unchanged into the data
    // URL or the source object.
    const WireImage png{QStringLiteral("image/png"), QStringLiteral("AAAA")};
    const QJsonObject body = LLMRequests::openAICompatibleBody(
        {message("system", QStringLiteral("ctx")), message("user", QString(), {png}), message("assistant", QString()),
         message("user", QStringLiteral("again"))},
        QStringLiteral("m"), QString());
    EXPECT_EQ(body.value(QStringLiteral("stream")), QJsonValue(true));
    EXPECT_FALSE(body.contains(QStringLiteral("max_tokens")));
    const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
    // The (empty) prompt first, the system context in place, the empty
    // assistant turn left out, an image alone without an empty text part.
    const QByteArray expected
        = R"([{"content":"","role":"system"},{"content":"ctx","role":"system"},)"
          R"({"content":[{"image_url":{"url":"data:image/png;base64,AAAA"},"type":"image_url"}],"role":"user"},)"
          R"({"content":"again","role":"user"}])";
    // QJsonObject writes its keys in sorted order, which is why "content" stands before "role" and
    // why comparing bytes is stable.
    EXPECT_EQ(QJsonDocument(messages).toJson(QJsonDocument::Compact), expected);
}

TEST(LLMRequestsTest, AnthropicBodyFoldsSystemMessages)
{
    const WireImage png{QStringLiteral("image/png"), QStringLiteral("AAAA")};
    const QJsonObject body = LLMRequests::anthropicBody(
        {message("system", QStringLiteral("one")), message("user", QStringLiteral("q"), {png}),
         message("system", QString()), message("assistant", QString()), message("assistant", QStringLiteral("a")),
         message("system", QStringLiteral("three")), message("user", QString(), {png})},
        QStringLiteral("m"), prompt);
    // Anthropic takes system text in a field of its own, so the prompt and every system message
    // are joined there with a blank line. The empty message still counts: "PROMPT", "one", "" and
    // "three" give four line breaks in a row before "three".
    EXPECT_EQ(body.value(QStringLiteral("system")).toString(), QStringLiteral("PROMPT\n\none\n\n\n\nthree"));
    EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 4096);
    EXPECT_EQ(body.value(QStringLiteral("stream")), QJsonValue(true));
    const QByteArray image = R"({"source":{"data":"AAAA","media_type":"image/png","type":"base64"},"type":"image"})";
    // Text comes before the images of its message, an image alone gets no text part, and a message
    // without images keeps a plain string as content. The empty assistant turn is gone.
    const QByteArray expected = R"([{"content":[{"text":"q","type":"text"},)" + image + R"(],"role":"user"},)"
        R"({"content":"a","role":"assistant"},{"content":[)" + image + R"(],"role":"user"}])";
    EXPECT_EQ(QJsonDocument(body.value(QStringLiteral("messages")).toArray()).toJson(QJsonDocument::Compact), expected);
}
