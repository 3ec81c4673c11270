#pragma once

#include "ai/engine/APIKeyStore.h"
#include "ai/engine/ChatRecords.h"
#include "ai/engine/LLMReply.h"
#include "ai/engine/LLMRequests.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class UserDefaults;

// The state of a system on-device language model, in its fixed order.
enum class AppleIntelligenceStatus {
    unsupportedOS,
    deviceNotEligible,
    notEnabled,
    modelNotReady,
    available,
    unavailable,
};

// The one client through which chats talk to a language model. It holds no
// request state: each call reads the connection settings afresh, chooses
// the backend (Anthropic when the base URL names its host, else an
// OpenAI-compatible server) and sends on the session it is given, so every
// window streams and stops its own replies.
class LLMService : public QObject
{
    Q_OBJECT

public:
    // Over the standard settings store and the system keyring.
    static LLMService &shared();

    explicit LLMService(UserDefaults &store, APIKeyStore keys = APIKeyStore(), QObject *parent = nullptr);
    ~LLMService() override;

    // Starts the reply to `messages` (the history without the empty answer
    // that will receive it) on the window's `session`. The reply is a child
    // of the session; its owner deletes it once it has ended or been
    // cancelled. The key, when the endpoint has one, is read from the
    // keyring first.
    LLMReply *streamChat(const QList<ChatMessage> &messages, QNetworkAccessManager &session);

    // The message as sent: each attached file as a fenced block, then the text.
    static QString messageText(const ChatMessage &message);
    static QList<WireMessage> wireMessages(const QList<ChatMessage> &messages);

    // This computer has no on-device model: the status is unsupportedOS, so
    // chats always go to a configured endpoint.
    static AppleIntelligenceStatus appleIntelligenceStatus();
    static bool isAppleIntelligenceAvailable();
    // Empty: there is no settings pane to open.
    static QUrl appleIntelligenceSettingsURL();
    static void openAppleIntelligenceSettings();
    // Why the on-device choice cannot be used, for the places that offer it.
    static QString onDeviceUnavailableReason();

    // Tests point Anthropic requests at a loopback server and shorten the limits.
    void setAnthropicRoot(const QString &root);
    void setTimeLimits(const LLMTimeLimits &limits);

private:
    QPointer<UserDefaults> m_store;
    APIKeyStore m_keys;
    QString m_anthropicRoot;
    LLMTimeLimits m_limits;
};
