/*
 * Builds the HTTP request for a chat from plain values, without sending it or keeping state. One
 * test of the base URL picks between two wire formats, and that choice then settles the address,
 * body shape, headers and the stream format the reply is read with. Both body builders first drop
 * empty assistant turns, then convert the messages one by one. They differ most in where system
 * text goes and how images are wrapped. The only failure is an address that does not pass as a web
 * URL.
 */
#include "ai/engine/LLMRequests.h"

#include "ai/engine/ProviderEndpoint.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace LLMRequests {

namespace {

const QString roleKey = QStringLiteral("role");
const QString contentKey = QStringLiteral("content");
const QString typeKey = QStringLiteral("type");
const QString textKey = QStringLiteral("text");

bool isSystem(const WireMessage &message)
{
    return message.role == QLatin1String("system");
}

QJsonObject textPart(const QString &text)
{
    return {{typeKey, QStringLiteral("text")}, {textKey, text}};
}

QJsonObject anthropicMessage(const WireMessage &message)
{
    // Any role but "assistant" is sent as "user". System messages do not get this far, because
    // anthropicBody moves them into the system text first.
    const QString role = message.role == QLatin1String("assistant") ? message.role : QStringLiteral("user");
    if (message.images.isEmpty())
        return {{roleKey, role}, {contentKey, message.text}};
    // With images the content becomes a list of parts, text first. An empty text adds no part, so
    // a message of images alone holds only image parts.
    QJsonArray content;
    if (!message.text.isEmpty())
        content.append(textPart(message.text));
    for (const WireImage &image : message.images) {
        content.append(QJsonObject{
            {typeKey, QStringLiteral("image")},
            {QStringLiteral("source"),
             QJsonObject{{typeKey, QStringLiteral("base64")},
                         {QStringLiteral("media_type"), image.mimeType},
                         {QStringLiteral("data"), image.base64Data}}},
        });
    }
    return {{roleKey, role}, {contentKey, content}};
}

QJsonObject openAIMessage(const WireMessage &message)
{
    if (message.images.isEmpty())
        return {{roleKey, message.role}, {contentKey, message.text}};
    QJsonArray content;
    if (!message.text.isEmpty())
        content.append(textPart(message.text));
    for (const WireImage &image : message.images) {
        // A PNG goes inline as "data:image/png;base64," followed by its data, so nothing has to be
        // uploaded first.
        const QString dataURL = QStringLiteral("data:") + image.mimeType + QStringLiteral(";base64,") + image.base64Data;
        content.append(QJsonObject{
            {typeKey, QStringLiteral("image_url")},
            {QStringLiteral("image_url"), QJsonObject{{QStringLiteral("url"), dataURL}}},
        });
    }
    return {{roleKey, message.role}, {contentKey, content}};
}

} // namespace

QList<WireMessage> sendableMessages(const QList<WireMessage> &messages)
{
    QList<WireMessage> sendable;
    sendable.reserve(messages.size());
    for (const WireMessage &message : messages) {
        // Only assistant turns are dropped, and one without text but with an image stays. An empty
        // user message is passed on as it is.
        if (message.role == QLatin1String("assistant") && message.text.isEmpty() && message.images.isEmpty())
            continue;
        sendable.append(message);
    }
    return sendable;
}

QJsonObject anthropicBody(const QList<WireMessage> &messages, const QString &modelName, const QString &systemPrompt)
{
    // Anthropic takes system text in a field of its own, not as a turn. A prompt "A" and a later
    // system message "B" become "A", a blank line, "B", wherever "B" stood in the conversation.
    QString system = systemPrompt;
    QJsonArray turns;
    for (const WireMessage &message : sendableMessages(messages)) {
        if (isSystem(message))
            system += QStringLiteral("\n\n") + message.text;
        else
            turns.append(anthropicMessage(message));
    }
    // Anthropic requires max_tokens, so an answer may run to 4096 tokens at most; the
    // OpenAI-compatible body sets no such limit.
    return {
        {QStringLiteral("model"), modelName},
        {QStringLiteral("messages"), turns},
        {QStringLiteral("system"), system},
        {QStringLiteral("max_tokens"), 4096},
        {QStringLiteral("stream"), true},
    };
}

QJsonObject openAICompatibleBody(const QList<WireMessage> &messages, const QString &modelName,
                                 const QString &systemPrompt)
{
    // The prompt is sent as the first turn even when it is empty. System messages from the list
    // keep their own places after it.
    QJsonArray turns{QJsonObject{{roleKey, QStringLiteral("system")}, {contentKey, systemPrompt}}};
    for (const WireMessage &message : sendableMessages(messages))
        turns.append(openAIMessage(message));
    return {
        {QStringLiteral("model"), modelName},
        {QStringLiteral("messages"), turns},
        {QStringLiteral("stream"), true},
    };
}

std::variant<PreparedRequest, LLMError> prepare(const QList<WireMessage> &messages, const EndpointSettings &endpoint)
{
    const bool anthropic = ProviderEndpoint::isAnthropic(endpoint.baseURL);
    // For Anthropic the base URL only selects the provider; the address itself is built from
    // anthropicRoot.
    const QString urlText = anthropic ? endpoint.anthropicRoot + QStringLiteral("/v1/messages")
                                      : ProviderEndpoint::appendPath(endpoint.baseURL, QStringLiteral("chat/completions"));
    const std::optional<QUrl> url = ProviderEndpoint::webURL(urlText);
    if (!url)
        return LLMError::invalidURL(urlText);

    PreparedRequest prepared;
    prepared.format = anthropic ? StreamFormat::anthropic : StreamFormat::openAICompatible;
    prepared.request.setUrl(*url);
    prepared.request.setRawHeader("Content-Type", "application/json");
    const QJsonObject body = anthropic ? anthropicBody(messages, endpoint.modelName, endpoint.systemPrompt)
                                       : openAICompatibleBody(messages, endpoint.modelName, endpoint.systemPrompt);
    prepared.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    if (anthropic)
        prepared.request.setRawHeader("anthropic-version", "2023-06-01");
    else
        prepared.request.setRawHeader("Accept", "text/event-stream");
    // The key touches neither the address nor the body and cannot make this function fail. A
    // caller may therefore prepare once without a key to test the URL, and again when the key is
    // known.
    ProviderEndpoint::addKeyHeader(prepared.request, anthropic, endpoint.apiKey);
    return prepared;
}

} // namespace LLMRequests
