#pragma once

#include "ai/engine/APIKeyStore.h"
#include "ai/engine/ChatRecords.h"

#include <QFuture>
#include <QPointer>
#include <QString>
#include <QUuid>

#include <optional>

class ConversationManager;
class UserDefaults;

// The AI connection settings: the active endpoint, the saved endpoint
// configurations and the selected one, the context limits and the system
// prompt. Nothing is cached: every call reads or writes the store, so a value
// written by one window is seen by the next read anywhere.
//
// Keys live in the system keyring (APIKeyStore), or in memory until the
// program quits where the keyring cannot hold them; the settings keep only
// whether the keyring has the active endpoint's key and which saved
// configurations have theirs there, so an endpoint without a key never
// touches the keyring.
class LLMSettings
{
public:
    static inline const QString baseURLKey = QStringLiteral("vesk.llmBaseURL");
    static inline const QString modelNameKey = QStringLiteral("vesk.llmModelName");
    static inline const QString apiKeyInKeyringKey = QStringLiteral("vesk.llmAPIKeyInKeyring");
    // The ids of the saved configurations whose key is in the keyring, as
    // text separated by spaces. Until it is first written, any configuration
    // may have one there.
    static inline const QString savedConfigKeysInKeyringKey = QStringLiteral("vesk.savedLLMConfigKeysInKeyring");
    static inline const QString systemPromptKey = QStringLiteral("vesk.llmSystemPrompt");
    static inline const QString savedConfigsKey = QStringLiteral("vesk.savedLLMConfigs");
    static inline const QString unreadableSavedConfigsKey = QStringLiteral("vesk.savedLLMConfigs.unreadable");
    static inline const QString selectedConfigIDKey = QStringLiteral("vesk.selectedLLMConfigID");
    static inline const QString contextLimitPresetKey = QStringLiteral("vesk.contextLimitPreset");
    static inline const QString customContextLimitKey = QStringLiteral("vesk.customContextLimit");
    static inline const QString contextMessageLimitKey = QStringLiteral("vesk.contextMessageLimit");

    // A server on this computer, as local model servers listen by default.
    static inline const QString defaultBaseURL = QStringLiteral("http://127.0.0.1:1234/v1");
    static const QString &defaultSystemPrompt();

    explicit LLMSettings(UserDefaults &store, APIKeyStore keys = APIKeyStore());

    // The active endpoint.
    QString baseURL() const;
    QString modelName() const;
    // The stored prompt whenever one is stored (empty text too), else the default.
    QString systemPrompt() const;
    void setBaseURL(const QString &url);
    void setModelName(const QString &name);
    void setSystemPrompt(const QString &prompt);

    // Whether the active endpoint has a key, in the keyring or kept until quitting.
    bool hasAPIKey() const;
    // Whether that key is only kept until the program quits.
    bool apiKeyKeptUntilQuit() const;
    // The active endpoint's key; empty without asking the keyring when none is stored.
    QFuture<KeyringResult> loadAPIKey() const;
    // A blank key (only white space) removes the stored one; any other is
    // stored exactly as typed (kept until quitting when the keyring refuses it).
    QFuture<KeyringResult> saveAPIKey(const QString &key);
    // The key requests use when none is stored: $LLM_API_KEY, unless unset or blank.
    static std::optional<QString> environmentAPIKey();

    std::optional<QUuid> loadSelectedConfigID() const;
    void saveSelectedConfigID(const std::optional<QUuid> &id);

    // The saved configurations in the order they were added, each with an
    // empty `apiKey`. Unreadable data reads as an empty list after a line on
    // standard output; its bytes are first kept under
    // "vesk.savedLLMConfigs.unreadable", since the next add or delete writes
    // the list anew.
    QList<SavedLLMConfig> loadSavedConfigs() const;
    void saveSavedConfigs(const QList<SavedLLMConfig> &configs);
    // Appends the configuration (no check for one with the same id); its
    // `apiKey`, unless blank, goes to the configuration's keyring entry.
    QFuture<KeyringResult> addSavedConfig(const SavedLLMConfig &config);
    // A saved configuration's key; empty without asking the keyring when it has none.
    QFuture<KeyringResult> loadSavedConfigKey(const QUuid &id) const;
    // Removes every configuration with the id and its keyring entry; clears
    // the selection when it named the id.
    QFuture<KeyringResult> deleteSavedConfig(const QUuid &id);
    // Makes the configuration the active endpoint, its stored key included,
    // and copies it into the active conversation of `conversations` (the
    // shared store in the program).
    QFuture<KeyringResult> applySavedConfig(const SavedLLMConfig &config, ConversationManager &conversations);

    ContextLimitPreset loadContextLimitPreset() const;
    void saveContextLimitPreset(ContextLimitPreset preset);
    // The stored custom limit; 10000 when below 1 or absent.
    int customContextLimit() const;
    // The document-context limit in characters; none for no limit.
    std::optional<int> contextLimitCharacters() const;
    // How many recent messages go with a request; 50 when below 1 or absent.
    int contextMessageLimit() const;

private:
    // Whether the keyring may hold the configuration's key.
    bool savedConfigKeyMayBeInKeyring(const QUuid &id) const;
    void markSavedConfigKeyInKeyring(const QUuid &id, bool inKeyring);

    QPointer<UserDefaults> m_store;
    APIKeyStore m_keys;
};
