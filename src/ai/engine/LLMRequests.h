#pragma once

#include "ai/engine/LLMError.h"
#include "ai/engine/StreamReaders.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QString>

#include <optional>
#include <variant>

// One message as it goes on the wire: its role ("system", "user",
// "assistant"), its text with any attached files already written in, and its
// images.
struct WireImage {
    QString mimeType;
    QString base64Data;
};

struct WireMessage {
    QString role;
    QString text;
    QList<WireImage> images;
};

// The endpoint a request goes to, as the settings hold it at send time.
struct EndpointSettings {
    QString baseURL;
    QString modelName;
    QString systemPrompt;
    std::optional<QString> apiKey;
    // Where Anthropic requests go; tests point it at a loopback server.
    QString anthropicRoot;
};

struct PreparedRequest {
    QNetworkRequest request;
    QByteArray body;
    StreamFormat format = StreamFormat::openAICompatible;
};

// The chat request for each provider, as plain functions of plain values.
namespace LLMRequests {

// An assistant turn with nothing in it (a reply stopped before its first
// word) is left out: Anthropic refuses empty turns, which would fail every
// later request of the conversation.
QList<WireMessage> sendableMessages(const QList<WireMessage> &messages);

QJsonObject anthropicBody(const QList<WireMessage> &messages, const QString &modelName, const QString &systemPrompt);
QJsonObject openAICompatibleBody(const QList<WireMessage> &messages, const QString &modelName,
                                 const QString &systemPrompt);

// The request for the endpoint: Anthropic when the base URL names its host,
// else OpenAI-compatible chat completions under the base URL.
std::variant<PreparedRequest, LLMError> prepare(const QList<WireMessage> &messages, const EndpointSettings &endpoint);

} // namespace LLMRequests
