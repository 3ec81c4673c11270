/*
 * Starts chat replies: it reads the endpoint settings at send time, turns the chat's messages into
 * wire messages and hands the prepared request to a new LLMReply. Without a stored key the request
 * goes out within the call; with one it waits for the keyring and is prepared again with the key.
 * Every outcome reaches the caller through the returned reply, failures included. The on-device
 * model functions at the end give fixed answers.
 */
#include "ai/engine/LLMService.h"

#include "ai/engine/LLMSettings.h"
#include "ai/engine/ProviderEndpoint.h"
#include "platform/OwnerContinuation.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>

LLMService &LLMService::shared()
{
    // Created on first use and never deleted, so no destructor runs at exit. The first caller may
    // be on another thread, hence the move to the application's thread; Qt allows it because the
    // object still belongs to the thread that just made it.
    static LLMService *const instance = [] {
        auto *service = new LLMService(UserDefaults::standard());
        if (QCoreApplication::instance())
            service->moveToThread(QCoreApplication::instance()->thread());
        return service;
    }();
    return *instance;
}

LLMService::LLMService(UserDefaults &store, APIKeyStore keys, QObject *parent)
    : QObject(parent)
    , m_store(&store)
    , m_keys(std::move(keys))
    , m_anthropicRoot(ProviderEndpoint::anthropicRoot())
{
}

LLMService::~LLMService() = default;

void LLMService::setAnthropicRoot(const QString &root)
{
    m_anthropicRoot = root;
}

void LLMService::setTimeLimits(const LLMTimeLimits &limits)
{
    m_limits = limits;
}

QString LLMService::messageText(const ChatMessage &message)
{
    QString text;
    for (const ChatTextAttachment &file : message.textAttachments) {
        // A file a.py with language "python" becomes the line "[Attached file: a.py]" and a fenced
        // block opened by "```python". The files come before the typed text.
        const QString language = file.language.value_or(file.detectedLanguage());
        text += QStringLiteral("[Attached file: ") + file.filename + QStringLiteral("]\n```") + language
            + QLatin1Char('\n') + file.content + QStringLiteral("\n```\n");
    }
    return text + message.content;
}

QList<WireMessage> LLMService::wireMessages(const QList<ChatMessage> &messages)
{
    QList<WireMessage> wire;
    wire.reserve(messages.size());
    for (const ChatMessage &message : messages) {
        WireMessage out{toRaw(message.role), messageText(message), {}};
        for (const ChatImageAttachment &image : message.imageAttachments)
            out.images.append(WireImage{image.mimeType, image.base64Data});
        wire.append(std::move(out));
    }
    return wire;
}

LLMReply *LLMService::streamChat(const QList<ChatMessage> &messages, QNetworkAccessManager &session)
{
    Q_ASSERT(m_store);
    const LLMSettings settings(*m_store, m_keys);
    // With no model named, the on-device model would answer where there is
    // one; here there is none, so the endpoint gets an empty model name.
    EndpointSettings endpoint{settings.baseURL(), settings.modelName(), settings.systemPrompt(), std::nullopt,
                              m_anthropicRoot};
    const QList<WireMessage> wire = wireMessages(messages);
    // The reply needs its format before the request is prepared. This is the same test on the same
    // base URL that prepare makes, so the two agree.
    const StreamFormat format
        = ProviderEndpoint::isAnthropic(endpoint.baseURL) ? StreamFormat::anthropic : StreamFormat::openAICompatible;
    // The session is the reply's parent, so deleting the session deletes the reply too.
    auto *reply = new LLMReply(format, m_limits, &session);

    // Without a stored key, the one the shell gives (as in the copied cURL
    // command) is used.
    const bool stored = settings.hasAPIKey();
    if (!stored)
        endpoint.apiKey = LLMSettings::environmentAPIKey();
    // A URL that cannot be sent to fails before the keyring is asked.
    auto prepared = LLMRequests::prepare(wire, endpoint);
    if (const auto *error = std::get_if<LLMError>(&prepared)) {
        // The failure is queued, which gives the caller time to connect to the reply it is about
        // to receive.
        reply->failBeforeSending(*error);
        return reply;
    }
    if (!stored) {
        const auto &request = std::get<PreparedRequest>(prepared);
        reply->start(session, request.request, request.body);
        return reply;
    }

    // This call has returned by the time the key arrives, so the lambda holds copies of the
    // messages and endpoint, and a guarded pointer in case the session is gone.
    QPointer<QNetworkAccessManager> guardedSession(&session);
    continueOnOwner(reply, settings.loadAPIKey(), [reply, guardedSession, wire, endpoint](const KeyringResult &key) mutable {
        if (!key.ok()) {
            reply->failBeforeSending(LLMError::of(LLMError::Kind::keyringFailed, key.error));
            return;
        }
        if (!guardedSession)
            return;
        endpoint.apiKey = key.value;
        // The address is unchanged since the first prepare succeeded and the key plays no part in
        // failing, so the result must hold a request. If the reply was cancelled meanwhile, start
        // returns without sending.
        const auto prepared = LLMRequests::prepare(wire, endpoint);
        const auto &request = std::get<PreparedRequest>(prepared);
        reply->start(*guardedSession, request.request, request.body);
    });
    return reply;
}

AppleIntelligenceStatus LLMService::appleIntelligenceStatus()
{
    // With this fixed status isAppleIntelligenceAvailable is always false.
    return AppleIntelligenceStatus::unsupportedOS;
}

bool LLMService::isAppleIntelligenceAvailable()
{
    return appleIntelligenceStatus() == AppleIntelligenceStatus::available;
}

QUrl LLMService::appleIntelligenceSettingsURL()
{
    return {};
}

void LLMService::openAppleIntelligenceSettings()
{
}

QString LLMService::onDeviceUnavailableReason()
{
    return QStringLiteral(
        "This computer has no on-device language model; connect a local server or a cloud provider in AI Settings.");
}
