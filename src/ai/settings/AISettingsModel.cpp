/*
 * Holds the editable state of the AI settings page and moves it to and from the settings store,
 * the keyring and the provider discovery. Edits to the URL, model, key and custom limit stay in
 * memory until saveSettings, while the prompt, the limit preset, the message limit and the panel
 * side are stored at once. Keyring and network answers arrive later through continueOnOwner, and
 * the flags m_readingKey, m_keyUnread, m_testing and m_loadingModels cover the time between.
 * Saving runs as a chain: plain settings, then the key, then a saved configuration if none
 * matches, then the final status. The page follows all this through changed().
 */
#include "ai/settings/AISettingsModel.h"

#include "ai/engine/AIProviderDiscovery.h"
#include "ai/engine/ConversationManager.h"
#include "platform/OwnerContinuation.h"
#include "platform/UserDefaults.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QUrl>

namespace {

// Filled in by selectProvider for the two cloud providers, for which it ignores any model list.
const QString openRouterModel = QStringLiteral("openrouter/free");
const QString anthropicModel = QStringLiteral("claude-sonnet-4-20250514");

// Lets a key of spaces count as no key when saved configurations are compared.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

// Loads the plain settings at once and starts the key's read last, as its answer may come later.
// The clipboard goes through a function so that setClipboardWriter can replace it.
AISettingsModel::AISettingsModel(UserDefaults &store, ConversationManager &conversations,
                                 AIProviderDiscovery &discovery, APIKeyStore keys, QObject *parent)
    : QObject(parent)
    , m_store(store)
    , m_conversations(conversations)
    , m_discovery(discovery)
    , m_settings(store, std::move(keys))
    , m_clipboard([](const QString &text) {
        if (auto *clipboard = QGuiApplication::clipboard()) {
            clipboard->clear();
            clipboard->setText(text);
        }
    })
{
    m_baseURL = m_settings.baseURL();
    m_modelName = m_settings.modelName();
    m_systemPrompt = m_settings.systemPrompt();
    m_savedConfigs = m_settings.loadSavedConfigs();
    m_selectedConfigID = m_settings.loadSelectedConfigID();
    m_preset = m_settings.loadContextLimitPreset();
    const int custom = m_store.intValue(LLMSettings::customContextLimitKey, 0);
    // A missing or non-positive limit shows as 10000. The field stays text, so half-typed input
    // can be held as it is and is parsed only on saving.
    m_customLimit = custom < 1 ? QStringLiteral("10000") : QString::number(custom);
    const int messages = m_store.intValue(LLMSettings::contextMessageLimitKey, 0);
    // An unset limit reads as 0, so 0 and negative values both mean the default of 50.
    m_messageLimit = messages <= 0 ? 50 : messages;
    m_panelOnLeft = m_store.boolValue(aiPanelSideKey, true);
    readStoredKey();
}

void AISettingsModel::readStoredKey()
{
    // The keyring is asked only when a key is known to be stored there.
    if (!m_settings.hasAPIKey())
        return;
    // While this is set setApiKey ignores edits, because the answer would overwrite them.
    m_readingKey = true;
    m_apiKey.clear();
    Q_EMIT changed();
    continueOnOwner(this, m_settings.loadAPIKey(), [this](const KeyringResult &result) {
        m_readingKey = false;
        if (result.ok()) {
            m_keyUnread = false;
            m_apiKey = result.value;
            Q_EMIT changed();
            if (result.keptUntilQuit)
                setStatus(APIKeyStore::keptUntilQuitMessage, false, true);
        } else {
            // Remembers that the empty field does not mean an empty key; saveSettings relies on
            // this to leave the stored key alone.
            m_keyUnread = true;
            m_apiKey.clear();
            setStatus(result.error, false);
        }
    });
}

void AISettingsModel::setBaseURL(const QString &url)
{
    if (url == m_baseURL)
        return;
    m_baseURL = url;
    // An earlier message, such as a test result, was about the old values, so it goes as soon as
    // one of them changes.
    clearStatus();
    Q_EMIT changed();
}

void AISettingsModel::setModelName(const QString &name)
{
    if (name == m_modelName)
        return;
    m_modelName = name;
    clearStatus();
    Q_EMIT changed();
}

void AISettingsModel::setApiKey(const QString &key)
{
    if (m_readingKey || key == m_apiKey)
        return;
    m_apiKey = key;
    Q_EMIT changed();
}

void AISettingsModel::setShowApiKey(bool show)
{
    if (show == m_showApiKey)
        return;
    m_showApiKey = show;
    Q_EMIT changed();
}

void AISettingsModel::setCustomContextLimit(const QString &text)
{
    if (text == m_customLimit)
        return;
    m_customLimit = text;
    Q_EMIT changed();
}

// Unlike the URL and model setters this one writes through, and the conversations take up the new
// prompt straight away.
void AISettingsModel::setSystemPrompt(const QString &prompt)
{
    if (prompt == m_systemPrompt)
        return;
    m_systemPrompt = prompt;
    m_settings.setSystemPrompt(prompt);
    m_conversations.applyConnectionSettings();
    Q_EMIT changed();
}

// Has no check for equality, so the default is written and announced even if the prompt already
// matches it.
void AISettingsModel::resetSystemPrompt()
{
    m_systemPrompt = LLMSettings::defaultSystemPrompt();
    m_settings.setSystemPrompt(m_systemPrompt);
    m_conversations.applyConnectionSettings();
    Q_EMIT changed();
}

void AISettingsModel::setContextLimitPreset(ContextLimitPreset preset)
{
    if (preset == m_preset)
        return;
    m_preset = preset;
    m_settings.saveContextLimitPreset(preset);
    Q_EMIT changed();
}

void AISettingsModel::setContextMessageLimit(double limit)
{
    if (limit == m_messageLimit)
        return;
    m_messageLimit = limit;
    // The page keeps the fraction while the store gets a whole number: 12.7 is saved as 12.
    m_store.setValue(LLMSettings::contextMessageLimitKey, int(limit));
    Q_EMIT changed();
}

void AISettingsModel::setAIPanelOnLeft(bool left)
{
    if (left == m_panelOnLeft)
        return;
    m_panelOnLeft = left;
    m_store.setValue(aiPanelSideKey, left);
    Q_EMIT changed();
}

void AISettingsModel::startScan()
{
    m_discovery.scan();
}

// Fills the page for a provider without saving it. A local provider takes the first model offered
// and clears the key; with no models offered the current name stays. A cloud provider keeps the
// key and gets an empty model list.
void AISettingsModel::selectProvider(LocalAIProvider provider, const QStringList &models)
{
    setBaseURL(LocalAIProviders::baseURL(provider));
    const bool cloud = provider == LocalAIProvider::openRouter || provider == LocalAIProvider::anthropic;
    if (provider == LocalAIProvider::openRouter)
        setModelName(openRouterModel);
    else if (provider == LocalAIProvider::anthropic)
        setModelName(anthropicModel);
    else if (!models.isEmpty())
        setModelName(models.first());
    if (!cloud)
        setApiKey(QString());
    setAvailableModels(cloud ? QStringList() : models);
    clearStatus();
}

void AISettingsModel::useAppleIntelligence()
{
    setModelName(QString());
    setBaseURL(QString());
}

// No id, or one that is not in the list, leaves the page as it is.
void AISettingsModel::chooseSavedConfig(const std::optional<QUuid> &id)
{
    if (!id)
        return;
    for (const SavedLLMConfig &config : std::as_const(m_savedConfigs)) {
        if (config.id == *id) {
            loadSavedConfig(config);
            return;
        }
    }
}

// Works in two steps. The texts show at once, then the configuration is applied, and only when
// that has succeeded does readStoredKey fetch the key, which by then belongs to this
// configuration. If applying fails, the key counts as unread.
void AISettingsModel::loadSavedConfig(const SavedLLMConfig &config)
{
    m_baseURL = config.baseURL;
    m_modelName = config.modelName;
    // The configuration's key is in its own keyring entry; it shows once the
    // configuration has become the active one and its key has been read back.
    m_apiKey.clear();
    m_systemPrompt = config.systemPrompt;
    m_selectedConfigID = config.id;
    m_availableModels.clear();
    m_status.reset();
    // Set before changed() goes out, so a listener already finds the key field locked.
    m_readingKey = true;
    Q_EMIT changed();
    continueOnOwner(this, m_settings.applySavedConfig(config, m_conversations), [this](const KeyringResult &result) {
        m_readingKey = false;
        if (!result.ok()) {
            m_keyUnread = true;
            setStatus(result.error, false);
            return;
        }
        m_keyUnread = false;
        Q_EMIT changed();
        readStoredKey();
    });
}

void AISettingsModel::deleteSavedConfig(const QUuid &id)
{
    // The keyring answer needs no one: a key left behind is unused.
    m_settings.deleteSavedConfig(id);
    m_savedConfigs = m_settings.loadSavedConfigs();
    // Otherwise the selection would point to an id that is no longer in the list.
    if (m_selectedConfigID == id)
        m_selectedConfigID.reset();
    Q_EMIT changed();
}

// The result is empty only when neither the field nor the environment has a key.
std::optional<QString> AISettingsModel::keyForRequests() const
{
    // As in chats: with no key, the one the shell gives.
    if (m_apiKey.isEmpty())
        return LLMSettings::environmentAPIKey();
    return m_apiKey;
}

// Asks the URL on the page for its models and, if the answer is empty, tries one fallback address.
// The URL and key are copied first, so edits during the wait do not change what the fallback is
// derived from.
void AISettingsModel::fetchModels()
{
    m_loadingModels = true;
    Q_EMIT changed();
    const std::optional<QString> key = keyForRequests();
    const QString url = m_baseURL;
    const int generation = ++m_fetchGeneration;
    continueOnOwner(this, m_discovery.fetchModels(url, key), [this, key, url, generation](const QStringList &models) {
        // Each call raises the counter. If a second call starts before the first has answered, the
        // first holds 1 against a current 2 and skips this block, so the loading flag stays set
        // for the newer call.
        if (generation == m_fetchGeneration) {
            m_loadingModels = false;
            // The variant that does not signal is used here, so the list and the loading flag
            // reach the page in one changed().
            takeAvailableModels(models);
            Q_EMIT changed();
        }
        if (!models.isEmpty())
            return;
        const std::optional<QString> fallback = fallbackModelsURL(url);
        if (!fallback || *fallback == url)
            return;
        continueOnOwner(this, m_discovery.fetchModels(*fallback, key), [this](const QStringList &second) {
            if (!second.isEmpty())
                setAvailableModels(second);
        });
    });
}

// Tests what is on the page, saved or not.
void AISettingsModel::testConnection()
{
    m_testing = true;
    Q_EMIT changed();
    continueOnOwner(this, m_discovery.testConnection(m_baseURL, m_modelName, keyForRequests()),
                    [this](const ConnectionTestResult &result) {
                        m_testing = false;
                        setStatus(result.message, result.success);
                    });
}

void AISettingsModel::copyCurlCommand()
{
    // The key may come from the environment, so the message can mention one even while the field
    // is empty.
    const std::optional<QString> key = keyForRequests();
    m_clipboard(AIProviderDiscovery::curlCommand(m_baseURL, m_modelName, key));
    setStatus(key ? tr("cURL copied to clipboard (the key is read from $LLM_API_KEY)")
                   : tr("cURL copied to clipboard"),
              true);
}

void AISettingsModel::setClipboardWriter(std::function<void(const QString &)> writer)
{
    m_clipboard = std::move(writer);
}

void AISettingsModel::saveSettings()
{
    m_settings.setBaseURL(m_baseURL);
    m_settings.setModelName(m_modelName);
    m_settings.setSystemPrompt(m_systemPrompt);
    m_settings.saveContextLimitPreset(m_preset);
    m_store.setValue(LLMSettings::contextMessageLimitKey, int(m_messageLimit));
    if (m_preset == ContextLimitPreset::Custom) {
        const std::optional<qint64> limit = parseCustomLimit(m_customLimit);
        // Anything outside 1 to the largest int leaves the stored limit as it was: "abc", "0" and
        // "3000000000" are all skipped, and the rest of the save goes on.
        if (limit && *limit > 0 && *limit <= std::numeric_limits<int>::max())
            m_store.setValue(LLMSettings::customContextLimitKey, int(*limit));
    }

    // A key that was never read shows as an empty field; saving that would
    // erase a key the user still has.
    if ((m_keyUnread || m_readingKey) && m_apiKey.isEmpty()) {
        addConfigIfNew({});
        return;
    }
    // An unread key does not block a newly typed one: a field with text in it gets here, and a
    // successful write clears the unread mark.
    continueOnOwner(this, m_settings.saveAPIKey(m_apiKey), [this](const KeyringResult &result) {
        if (result.ok())
            m_keyUnread = false;
        addConfigIfNew(result);
    });
}

// Ends in finishSave either way, with or without a new configuration. keySaved is passed along so
// that the outcome of the key's write shows in the final status.
void AISettingsModel::addConfigIfNew(const KeyringResult &keySaved)
{
    // A configuration is the same when its four texts are; its key lives in
    // its keyring entry, which is read only for the configurations whose
    // other three texts already match.
    const QList<SavedLLMConfig> stored = m_settings.loadSavedConfigs();
    QList<SavedLLMConfig> candidates;
    for (const SavedLLMConfig &config : stored) {
        if (config.baseURL == m_baseURL && config.modelName == m_modelName && config.systemPrompt == m_systemPrompt)
            candidates.append(config);
    }

    // Captures keySaved by value, as it may run from a later keyring answer, after this method has
    // returned.
    auto addNew = [this, keySaved] {
        SavedLLMConfig config;
        config.baseURL = m_baseURL;
        config.modelName = m_modelName;
        config.apiKey = m_apiKey;
        config.systemPrompt = m_systemPrompt;
        const QUuid id = config.id;
        continueOnOwner(this, m_settings.addSavedConfig(config), [this, id, keySaved](KeyringResult result) {
            m_savedConfigs = m_settings.loadSavedConfigs();
            m_selectedConfigID = id;
            m_settings.saveSelectedConfigID(id);
            // A failed write of the active key takes the place of the configuration's own result,
            // and a key kept only until quit on either side marks the whole save so.
            if (!keySaved.ok())
                result.error = keySaved.error;
            result.keptUntilQuit = result.keptUntilQuit || keySaved.keptUntilQuit;
            finishSave(result);
        });
    };

    if (candidates.isEmpty()) {
        addNew();
        return;
    }
    QList<QFuture<KeyringResult>> reads;
    for (const SavedLLMConfig &config : std::as_const(candidates))
        reads.append(m_settings.loadSavedConfigKey(config.id));
    // Copied so that the stored keys are compared with the key as it was when the reads began.
    const QString pageKey = m_apiKey;
    continueOnOwner(
        this, QtFuture::whenAll(reads.begin(), reads.end()),
        [this, pageKey, keySaved, addNew](const QList<QFuture<KeyringResult>> &answers) {
            for (const QFuture<KeyringResult> &answer : answers) {
                // This does not wait: whenAll delivers the list only after every read has
                // finished.
                const KeyringResult key = answer.result();
                // Without a keyring no key can be compared: a keyless page
                // then counts as the same, so Save does not pile up copies.
                const bool same = key.ok() ? key.value == pageKey || (isBlank(key.value) && isBlank(pageKey))
                                           : isBlank(pageKey);
                if (same) {
                    m_savedConfigs = m_settings.loadSavedConfigs();
                    finishSave(keySaved);
                    return;
                }
            }
            addNew();
        });
}

// Reports one outcome, the most serious first: a keyring error, then a key kept only until quit,
// then plain success. The conversations take up the settings in all three cases.
void AISettingsModel::finishSave(const KeyringResult &keys)
{
    m_conversations.applyConnectionSettings();
    if (!keys.ok())
        setStatus(keys.error, false);
    else if (keys.keptUntilQuit)
        setStatus(APIKeyStore::keptUntilQuitMessage, false, true);
    else
        setStatus(tr("Settings saved"), true);
    // Needed even though setStatus signals: saving twice gives the same message and no signal
    // there, while the list of configurations may have changed.
    Q_EMIT changed();
}

void AISettingsModel::clearStatus()
{
    setStatus(std::nullopt, false);
}

void AISettingsModel::setStatus(std::optional<QString> message, bool success, bool notice)
{
    // All three parts count, so the same text with another success or notice flag is still
    // announced.
    if (message == m_status && success == m_statusSuccess && notice == m_statusNotice)
        return;
    m_status = std::move(message);
    m_statusSuccess = success;
    m_statusNotice = notice;
    Q_EMIT changed();
}

void AISettingsModel::setAvailableModels(const QStringList &models)
{
    if (takeAvailableModels(models))
        Q_EMIT changed();
}

// Returns whether the list changed and leaves the signal to the caller. An equal list returns
// early and does not fill in a model name.
bool AISettingsModel::takeAvailableModels(const QStringList &models)
{
    if (models == m_availableModels)
        return false;
    m_availableModels = models;
    // A list to pick from and no model named yet: the first one is taken, as
    // choosing a provider does, instead of a blank field that saves no model.
    if (m_modelName.isEmpty() && !models.isEmpty())
        m_modelName = models.first();
    return true;
}

// A name that is not in the list gets a row on top, so the picker can show it: "x" with models a
// and b gives x, a, b, while "a" gives just a, b.
QStringList AISettingsModel::modelPickerRows() const
{
    QStringList rows;
    if (!m_modelName.isEmpty() && !m_availableModels.contains(m_modelName))
        rows.append(m_modelName);
    rows.append(m_availableModels);
    return rows;
}

// Derives a second address for the model list by swapping a trailing "/v1" for "/api". The path
// "/proxy/v1/" loses its slash, then "/v1", and becomes "/proxy/api"; an empty path becomes
// "/api". A URL without a host gives nothing.
std::optional<QString> AISettingsModel::fallbackModelsURL(const QString &baseURL)
{
    QUrl url(baseURL, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    if (path.endsWith(QStringLiteral("/v1")))
        path.chop(3);
    url.setPath(path + QStringLiteral("/api"));
    return url.toString();
}

std::optional<qint64> AISettingsModel::parseCustomLimit(const QString &text)
{
    // \z accepts only the very end, where $ would also allow a trailing newline. Spaces and
    // decimals fail, while "+12" and "-5" pass, so the caller has to check the range.
    static const QRegularExpression whole(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!whole.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    // Digits alone are not enough: a number too large for 64 bits fails here.
    if (!ok)
        return std::nullopt;
    return value;
}

QString AISettingsModel::modelCountText(int count)
{
    // Only 1 takes the singular, so zero reads "0 models".
    return count == 1 ? tr("%1 model").arg(count) : tr("%1 models").arg(count);
}
