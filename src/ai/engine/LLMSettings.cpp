/*
 * Keeps the connection settings of the active model endpoint and of the saved ones: plain values
 * go to the UserDefaults store, keys to APIKeyStore. Two entries in the store record which keys
 * the keyring holds, one flag for the active key and one list of configuration ids, and they are
 * consulted before the keyring is asked. Key operations return futures, and after a write the
 * matching entry is updated from the keyring's answer. Applying a saved configuration joins both
 * halves: its key is read from its own entry and then saved as the active one.
 */
#include "ai/engine/LLMSettings.h"

#include "ai/engine/ChatRecordsJson.h"
#include "ai/engine/ConversationManager.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"


namespace {

// A key made up of white space counts as no key; a key with any other character is passed on
// untrimmed.
bool isBlank(const QString &text)
{
    return text.trimmed().isEmpty();
}

} // namespace

const QString &LLMSettings::defaultSystemPrompt()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. systemPrompt() passes this text as the fallback on each read and nothing here stores
    // it, so a changed wording reaches everyone who has no stored prompt. Backslashes are doubled
    // for C++: the four before "matrices" reach the model as two.
    static const QString prompt = QStringLiteral(
        "You are an AI writing assistant embedded in tallowPress, a Markdown editor with live preview.\n"
        "\n"
        "WHEN THE USER ASKS YOU TO GENERATE OR EDIT CONTENT:\n"
        "- Reply ONLY with the requested content. No commentary, explanations, or meta-text.\n"
        "- Output the raw content directly \u2014 it is inserted into the document exactly as you write it.\n"
        "- Match the style and tone of the existing document when context is provided.\n"
        "\n"
        "WHEN THE USER ASKS A QUESTION, REQUESTS FEEDBACK, OR WANTS A CONVERSATION:\n"
        "- Respond naturally and helpfully with explanations, critiques, suggestions, or analysis as requested.\n"
        "- You may reference the document context provided to give specific, actionable feedback.\n"
        "\n"
        "Use your judgment to distinguish between these modes based on the user's intent.\n"
        "\n"
        "CONTENT OUTPUT RULES:\n"
        "- Output raw content (no code fences) for: Markdown, HTML, inline CSS, inline math ($...$, $$...$$)\n"
        "- EXCEPTIONS that REQUIRE code fences:\n"
        "  * Mermaid diagrams: MUST use ```mermaid ... ``` blocks\n"
        "  * Multi-line math: MUST use ```math ... ``` blocks (for \\\\, matrices, aligned equations)\n"
        "- NEVER wrap plain Markdown, HTML, or text in ```markdown``` or any other fence.\n"
        "\n"
        "SUPPORTED FORMATS:\n"
        "- Standard Markdown: headings (#-######), **bold**, *italic*, ~~strikethrough~~, `inline code`, "
        "blockquotes, ordered, unordered and task lists (- [ ] / - [x]), tables, horizontal rules, links, "
        "images, footnotes ([^1])\n"
        "- Inline HTML: <span>, <div>, <img> with width and height, <sup>, <sub>, <br>, <details> with <summary>\n"
        "- Inline CSS via style attribute: color, background-color, font-size, text-align, text-decoration, "
        "border, padding \u2014 e.g. <span style=\"color: red\">red text</span>\n"
        "- LaTeX math (KaTeX): inline $E = mc^2$, display $$\\int_0^1 x^2 \\, dx$$\n"
        "- Inline math caution: do not put underscores inside $...$ when text comes before them, because "
        "Markdown reads _ as emphasis; wrap words inside math in \\text{}, e.g. $\\text{H}_2\\text{O}$\n"
        "- Page breaks: [pagebreak]\n"
        "\n"
        "MERMAID DIAGRAMS:\n"
        "Always use ```mermaid code blocks. The app handles theming automatically \u2014 do NOT add ---config: "
        "or %%{init}%% theme blocks unless the user specifically asks for custom colors.\n"
        "\n"
        "Syntax rules to avoid errors:\n"
        "- Multi-line text in nodes: use quoted text with <br/> between lines, e.g. A[\"Line 1<br/>Line 2\"]\n"
        "- Special characters in node text: avoid | (use /), avoid & (use \"and\"), avoid < and > (use words)\n"
        "- Complex node text: always quote text that has spaces, line breaks or special characters\n"
        "- Lists inside nodes: write each item as <br/>\u2022 item, never as plain dashes\n"
        "- Subgraph labels: quote labels that have spaces, e.g. subgraph one[\"First group\"]\n"
        "- Arrow labels: use the |label| syntax in flowcharts, e.g. A -->|yes| B\n"
        "- Gantt date format: YYYY-MM-DD\n"
        "- Pie chart values: numbers only, no % sign\n"
        "- Sequence diagram: ->> for solid arrows, -->> for dashed arrows (Alice \u2192 Bob: Alice->>Bob: Hi)\n"
        "\n"
        "Supported types: flowchart, sequence, class, state, gantt, pie, ER, mindmap, timeline, git graph, "
        "XY chart, C4, sankey, quadrant, kanban\n"
        "\n"
        "Per-node styling (optional): style NodeName fill:#hex,stroke:#hex,color:#hex\n"
        "\n"
        "PRESENTATION & FLASH CARDS:\n"
        "When asked to format a document for slides, use --- dividers between sections with a heading per slide.\n"
        "When asked to create flash cards, use --- between cards and ??? between question and answer:\n"
        "Question text\n"
        "???\n"
        "Answer text\n"
        "---\n"
        "Next question\n"
        "???\n"
        "Next answer");
    return prompt;
}

// The store is not owned and has to be alive for every direct call, which uses it unchecked. The
// continuations of key operations test the pointer instead, since they may run after the store is
// gone.
LLMSettings::LLMSettings(UserDefaults &store, APIKeyStore keys)
    : m_store(&store)
    , m_keys(std::move(keys))
{
}

QString LLMSettings::baseURL() const
{
    return m_store->stringValue(baseURLKey, defaultBaseURL);
}

QString LLMSettings::modelName() const
{
    return m_store->stringValue(modelNameKey);
}

QString LLMSettings::systemPrompt() const
{
    return m_store->stringValue(systemPromptKey, defaultSystemPrompt());
}

void LLMSettings::setBaseURL(const QString &url)
{
    m_store->setValue(baseURLKey, url);
}

void LLMSettings::setModelName(const QString &name)
{
    m_store->setValue(modelNameKey, name);
}

void LLMSettings::setSystemPrompt(const QString &prompt)
{
    m_store->setValue(systemPromptKey, prompt);
}

bool LLMSettings::hasAPIKey() const
{
    // The flag stands for a key that survives a restart. The second test finds one held in memory,
    // for which saveAPIKey() clears the flag.
    return m_store->boolValue(apiKeyInKeyringKey, false) || apiKeyKeptUntilQuit();
}

bool LLMSettings::apiKeyKeptUntilQuit() const
{
    return m_keys.keepsUntilQuit(APIKeyStore::activeEntry);
}

QFuture<KeyringResult> LLMSettings::loadAPIKey() const
{
    if (!hasAPIKey())
        return APIKeyStore::resolved();
    return m_keys.read(APIKeyStore::activeEntry);
}

QFuture<KeyringResult> LLMSettings::saveAPIKey(const QString &key)
{
    // The continuations capture this guarded pointer and not `this`, because the settings object
    // may be destroyed before the keyring answers.
    QPointer<UserDefaults> store = m_store;
    if (isBlank(key)) {
        if (!m_store->boolValue(apiKeyInKeyringKey, false)) {
            // Nothing in the keyring: at most a key kept in memory goes.
            m_keys.forgetKept(APIKeyStore::activeEntry);
            return APIKeyStore::resolved();
        }
        // The marker goes even when the keyring cannot be reached: the key is
        // then no longer used, and the error tells the user it may remain there.
        return m_keys.remove(APIKeyStore::activeEntry).then([store](KeyringResult result) {
            if (store)
                store->remove(apiKeyInKeyringKey);
            return result;
        });
    }
    return m_keys.write(APIKeyStore::activeEntry, key).then([store](KeyringResult result) {
        // A key kept only in memory replaces what the keyring may hold from
        // an earlier run: that one must not come back after quitting.
        if (result.ok() && store) {
            // There are three outcomes: a key in the keyring sets the flag, a key kept in memory
            // clears it, and a failed write skips this block, so the flag still describes the
            // previous key.
            if (result.keptUntilQuit)
                store->remove(apiKeyInKeyringKey);
            else
                store->setValue(apiKeyInKeyringKey, true);
        }
        return result;
    });
}

std::optional<QString> LLMSettings::environmentAPIKey()
{
    const QString key = qEnvironmentVariable("LLM_API_KEY");
    if (isBlank(key))
        return std::nullopt;
    // Returned with any surrounding white space, since the blank test trims only a copy.
    return key;
}

std::optional<QUuid> LLMSettings::loadSelectedConfigID() const
{
    return uuidFromText(m_store->stringValue(selectedConfigIDKey));
}

void LLMSettings::saveSelectedConfigID(const std::optional<QUuid> &id)
{
    if (id)
        m_store->setValue(selectedConfigIDKey, uuidText(*id));
    else
        m_store->remove(selectedConfigIDKey);
}

QList<SavedLLMConfig> LLMSettings::loadSavedConfigs() const
{
    if (!m_store->contains(savedConfigsKey))
        return {};
    const QVariant stored = m_store->value(savedConfigsKey);
    // saveSavedConfigs() writes text, but a value stored as a byte array is accepted as well and
    // decoded without a detour through QString.
    const QByteArray bytes = stored.typeId() == QMetaType::QByteArray ? stored.toByteArray()
                                                                       : stored.toString().toUtf8();
    ChatJson::Fault fault;
    if (std::optional<QList<SavedLLMConfig>> configs = ChatJson::decodeSavedConfigs(bytes, fault))
        return *configs;
    // Reached only when data is present but cannot be decoded. The copy is written only if it
    // differs from the one already kept, so loading the same bad data again causes no further
    // write, while different unreadable data takes the earlier copy's place.
    printLine(QStringLiteral("Failed to load LLM configs: ") + fault.describe());
    // The next add or delete writes a list built from nothing; keep what was
    // there so the user's endpoints can still be recovered by hand.
    if (m_store->value(unreadableSavedConfigsKey) != stored)
        m_store->setValue(unreadableSavedConfigsKey, stored);
    return {};
}

void LLMSettings::saveSavedConfigs(const QList<SavedLLMConfig> &configs)
{
    m_store->setValue(savedConfigsKey, QString::fromUtf8(ChatJson::encodeSavedConfigs(configs)));
}

bool LLMSettings::savedConfigKeyMayBeInKeyring(const QUuid &id) const
{
    // Written before this list existed, a configuration may have its key there.
    if (!m_store->contains(savedConfigKeysInKeyringKey))
        return true;
    // Empty parts are skipped because splitting an empty text would otherwise yield one empty id.
    return m_store->stringValue(savedConfigKeysInKeyringKey).split(u' ', Qt::SkipEmptyParts).contains(uuidText(id));
}

// The first call turns "any configuration may have a key" into an explicit list. With A, B and C
// saved and no list yet, marking B as false stores "A C": the other two may still have keys from
// earlier, B is known to have none. From then on an id missing from the list means that the
// keyring is not asked for it.
void LLMSettings::markSavedConfigKeyInKeyring(const QUuid &id, bool inKeyring)
{
    QStringList ids;
    if (m_store->contains(savedConfigKeysInKeyringKey)) {
        ids = m_store->stringValue(savedConfigKeysInKeyringKey).split(u' ', Qt::SkipEmptyParts);
    } else {
        // The list starts with every configuration that may have a key there.
        for (const SavedLLMConfig &config : loadSavedConfigs()) {
            if (config.id != id)
                ids.append(uuidText(config.id));
        }
    }
    // Removing the id before it may be appended keeps it in the list at most once, however often
    // it is marked.
    ids.removeAll(uuidText(id));
    if (inKeyring)
        ids.append(uuidText(id));
    // Written even when no id is left, because it is the presence of this entry that ends the
    // assumption that any configuration may have a key.
    m_store->setValue(savedConfigKeysInKeyringKey, ids.join(u' '));
}

QFuture<KeyringResult> LLMSettings::addSavedConfig(const SavedLLMConfig &config)
{
    QList<SavedLLMConfig> configs = loadSavedConfigs();
    configs.append(config);
    // The configuration is saved before its key, so it stays listed when the keyring refuses the
    // key; the caller learns of that from the result.
    saveSavedConfigs(configs);
    if (isBlank(config.apiKey)) {
        markSavedConfigKeyInKeyring(config.id, false);
        return APIKeyStore::resolved();
    }
    QPointer<UserDefaults> store = m_store;
    // The continuation works on a copy, as this object may be gone by then. The lambda is mutable
    // because marking is not a const operation.
    LLMSettings self = *this;
    return m_keys.write(APIKeyStore::savedConfigEntry(config.id), config.apiKey)
        .then([self, store, id = config.id](KeyringResult result) mutable {
            // A key that could not be stored, or that is held only in memory, is marked as not in
            // the keyring. loadSavedConfigKey() still finds the one in memory, since it asks
            // keepsUntilQuit() first.
            if (store)
                self.markSavedConfigKeyInKeyring(id, result.ok() && !result.keptUntilQuit);
            return result;
        });
}

QFuture<KeyringResult> LLMSettings::loadSavedConfigKey(const QUuid &id) const
{
    const QString entry = APIKeyStore::savedConfigEntry(id);
    if (!m_keys.keepsUntilQuit(entry) && !savedConfigKeyMayBeInKeyring(id))
        return APIKeyStore::resolved();
    return m_keys.read(entry);
}

QFuture<KeyringResult> LLMSettings::deleteSavedConfig(const QUuid &id)
{
    QList<SavedLLMConfig> configs = loadSavedConfigs();
    configs.removeIf([&](const SavedLLMConfig &config) { return config.id == id; });
    saveSavedConfigs(configs);
    // With no selection the optional is empty and compares unequal to every id, so nothing is
    // removed.
    if (loadSelectedConfigID() == id)
        m_store->remove(selectedConfigIDKey);
    const QString entry = APIKeyStore::savedConfigEntry(id);
    // This has to be asked before the id is unmarked below; afterwards the answer would be no and
    // the key would stay in the keyring.
    if (!savedConfigKeyMayBeInKeyring(id)) {
        m_keys.forgetKept(entry);
        return APIKeyStore::resolved();
    }
    // Unmarked without waiting for the keyring, so a failed removal shows only in the returned
    // result.
    markSavedConfigKeyInKeyring(id, false);
    return m_keys.remove(entry);
}

QFuture<KeyringResult> LLMSettings::applySavedConfig(const SavedLLMConfig &config,
                                                     ConversationManager &conversations)
{
    m_store->setValue(baseURLKey, config.baseURL);
    m_store->setValue(modelNameKey, config.modelName);
    LLMSettings self = *this;
    // Reading and saving are two asynchronous steps, and unwrap() flattens the nested future so
    // that the caller waits for both through one result. For a configuration without a key the
    // value read is empty, and saveAPIKey() then drops the key of the previous endpoint.
    QFuture<KeyringResult> keyCopied =
        loadSavedConfigKey(config.id)
            .then([self](KeyringResult stored) mutable {
                // A key that cannot be read is not replaced by nothing: the
                // active key stays as it was and the error is reported.
                if (!stored.ok() || !self.m_store)
                    return APIKeyStore::resolved(stored);
                // Needs a live store, which is why the test above also covers the pointer.
                return self.saveAPIKey(stored.value);
            })
            .unwrap();
    m_store->setValue(systemPromptKey, config.systemPrompt);
    saveSelectedConfigID(config.id);
    // Called once the address, model, prompt and selection are written. The key may still be on
    // its way at this point, so a caller that depends on it has to wait for the returned future.
    conversations.applyConnectionSettings();
    return keyCopied;
}

ContextLimitPreset LLMSettings::loadContextLimitPreset() const
{
    // A stored text that matches no preset is treated as Large, which means 20000 characters.
    return fromRaw<ContextLimitPreset>(m_store->stringValue(contextLimitPresetKey))
        .value_or(ContextLimitPreset::Large);
}

void LLMSettings::saveContextLimitPreset(ContextLimitPreset preset)
{
    m_store->setValue(contextLimitPresetKey, toRaw(preset));
}

int LLMSettings::customContextLimit() const
{
    const int stored = m_store->intValue(customContextLimitKey, 0);
    // A stored 0 or -5 gives 10000, while 1 is kept as it is; there is no upper bound.
    return stored < 1 ? 10000 : stored;
}

std::optional<int> LLMSettings::contextLimitCharacters() const
{
    // There is no default label, so a compiler can warn when a new preset lacks a case. The return
    // after the switch serves a value outside the enumeration and has to agree with Large.
    switch (loadContextLimitPreset()) {
    case ContextLimitPreset::Small: return 3000;
    case ContextLimitPreset::Medium: return 10000;
    case ContextLimitPreset::Large: return 20000;
    case ContextLimitPreset::ExtraLarge: return 50000;
    case ContextLimitPreset::Unlimited: return std::nullopt;
    case ContextLimitPreset::Custom: return customContextLimit();
    }
    return 20000;
}

int LLMSettings::contextMessageLimit() const
{
    const int stored = m_store->intValue(contextMessageLimitKey, 0);
    return stored < 1 ? 50 : stored;
}
