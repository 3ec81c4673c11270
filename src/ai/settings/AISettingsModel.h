#pragma once

#include "ai/engine/APIKeyStore.h"
#include "ai/engine/ChatRecords.h"
#include "ai/engine/LLMSettings.h"
#include "ai/engine/LocalAIProvider.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

class AIProviderDiscovery;
class ConversationManager;
class UserDefaults;

// The state of the AI settings page, read afresh from the stored settings
// each time a page is built. The prompt, the preset, the history limit and
// the panel side are stored the moment they change; the connection fields
// (URL, model, key) and the custom limit only by Save.
//
// Every network and keyring answer is applied through this object as its
// context, so an answer that arrives after the page has gone touches nothing.
class AISettingsModel : public QObject
{
    Q_OBJECT

public:
    static inline const QString aiPanelSideKey = QStringLiteral("aiPanelSide");

    AISettingsModel(UserDefaults &store, ConversationManager &conversations, AIProviderDiscovery &discovery,
                    APIKeyStore keys = APIKeyStore(), QObject *parent = nullptr);

    AIProviderDiscovery &discovery() const { return m_discovery; }

    QString baseURL() const { return m_baseURL; }
    QString modelName() const { return m_modelName; }
    QString apiKey() const { return m_apiKey; }
    // The stored key is being read; the key field waits for it.
    bool isReadingKey() const { return m_readingKey; }
    bool showApiKey() const { return m_showApiKey; }
    QString systemPrompt() const { return m_systemPrompt; }
    QList<SavedLLMConfig> savedConfigs() const { return m_savedConfigs; }
    std::optional<QUuid> selectedConfigID() const { return m_selectedConfigID; }
    ContextLimitPreset contextLimitPreset() const { return m_preset; }
    QString customContextLimit() const { return m_customLimit; }
    double contextMessageLimit() const { return m_messageLimit; }
    bool isTestingConnection() const { return m_testing; }
    std::optional<QString> testResultMessage() const { return m_status; }
    bool testResultSuccess() const { return m_statusSuccess; }
    // The status is neither success nor failure but something to know, such
    // as a key kept only until quitting.
    bool testResultIsNotice() const { return m_statusNotice; }
    QStringList availableModels() const { return m_availableModels; }
    bool isLoadingModels() const { return m_loadingModels; }
    bool aiPanelOnLeft() const { return m_panelOnLeft; }

    // The field edits: no store is written.
    void setBaseURL(const QString &url);
    void setModelName(const QString &name);
    void setApiKey(const QString &key);
    void setShowApiKey(bool show);
    void setCustomContextLimit(const QString &text);
    // Stored at once.
    void setSystemPrompt(const QString &prompt);
    void setContextLimitPreset(ContextLimitPreset preset);
    void setContextMessageLimit(double limit);
    void setAIPanelOnLeft(bool left);

    void startScan();
    void selectProvider(LocalAIProvider provider, const QStringList &models);
    void useAppleIntelligence();
    // The saved-configuration picker: none ("New Configuration") changes nothing.
    void chooseSavedConfig(const std::optional<QUuid> &id);
    void loadSavedConfig(const SavedLLMConfig &config);
    void deleteSavedConfig(const QUuid &id);
    void fetchModels();
    void testConnection();
    void copyCurlCommand();
    void saveSettings();
    void clearStatus();
    void resetSystemPrompt();

    // Where the model list is asked for again when the first answer is empty:
    // the URL's path with a trailing "/v1" segment turned into "/api" (or
    // "/api" appended); none when the text is no URL with a host. Only the
    // path changes, so the key never goes to another host.
    static std::optional<QString> fallbackModelsURL(const QString &baseURL);
    // A whole decimal number, with an optional sign, in 64-bit range.
    static std::optional<qint64> parseCustomLimit(const QString &text);
    // "N model" / "N models".
    static QString modelCountText(int count);
    // The rows of the model picker: the current name first when it is not
    // empty and not among the fetched ones, then the fetched ones.
    QStringList modelPickerRows() const;

    // The clipboard the cURL command goes to; the system clipboard by default.
    void setClipboardWriter(std::function<void(const QString &)> writer);

Q_SIGNALS:
    // Any field above changed.
    void changed();

private:
    void readStoredKey();
    void setStatus(std::optional<QString> message, bool success, bool notice = false);
    void setAvailableModels(const QStringList &models);
    // Sets the list without telling; true when it changed.
    bool takeAvailableModels(const QStringList &models);
    std::optional<QString> keyForRequests() const;
    void finishSave(const KeyringResult &keys);
    void addConfigIfNew(const KeyringResult &keySaved);

    UserDefaults &m_store;
    ConversationManager &m_conversations;
    AIProviderDiscovery &m_discovery;
    LLMSettings m_settings;
    std::function<void(const QString &)> m_clipboard;

    QString m_baseURL;
    QString m_modelName;
    QString m_apiKey;
    bool m_readingKey = false;
    // The stored key could not be read: an empty field then means "unknown",
    // and Save leaves the stored key alone.
    bool m_keyUnread = false;
    bool m_showApiKey = false;
    QString m_systemPrompt;
    QList<SavedLLMConfig> m_savedConfigs;
    std::optional<QUuid> m_selectedConfigID;
    ContextLimitPreset m_preset = ContextLimitPreset::Large;
    QString m_customLimit;
    double m_messageLimit = 50;
    bool m_testing = false;
    std::optional<QString> m_status;
    bool m_statusSuccess = false;
    bool m_statusNotice = false;
    QStringList m_availableModels;
    bool m_loadingModels = false;
    bool m_panelOnLeft = true;
    int m_fetchGeneration = 0;
};
