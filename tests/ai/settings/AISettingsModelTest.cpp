/*
 * Tests the model behind the AI settings page against a settings store, a keyring and a local HTTP
 * server. A page reads its fields from the store when it is built; some setters write back at
 * once, while the connection is stored only on Save, with the key kept out of the settings file.
 * Saving and reading keys finish later, so the tests wait for them before looking. Keyring tests
 * run only on a private bus of the right kind and are skipped elsewhere. Rules that need no page
 * are called as static functions.
 */
#include "AISettingsTestSupport.h"

#include "ai/engine/APIKeyStore.h"
#include "ai/engine/LLMSettings.h"
#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"

namespace {

using Model = AISettingsModel;

TEST_F(AISettingsFixture, PageStateFromAnEmptyStore)
{
    const auto model = makeModel();
    EXPECT_EQ(model->baseURL(), QStringLiteral("http://127.0.0.1:1234/v1"));
    EXPECT_EQ(model->modelName(), QString());
    EXPECT_EQ(model->apiKey(), QString());
    // With nothing stored the page shows the built-in prompt; the next test shows that a stored
    // empty prompt is respected.
    EXPECT_EQ(model->systemPrompt(), LLMSettings::defaultSystemPrompt());
    EXPECT_EQ(model->contextLimitPreset(), ContextLimitPreset::Large);
    EXPECT_EQ(model->customContextLimit(), QStringLiteral("10000"));
    EXPECT_EQ(model->contextMessageLimit(), 50);
    EXPECT_TRUE(model->aiPanelOnLeft());
    EXPECT_TRUE(model->savedConfigs().isEmpty());
    // These two are optionals, so the checks mean "not set", not "empty".
    EXPECT_FALSE(model->selectedConfigID());
    EXPECT_FALSE(model->testResultMessage());
    EXPECT_FALSE(model->isReadingKey());
}

TEST_F(AISettingsFixture, PageStateFromAFullStoreAndStoredZeros)
{
    store.setValue(LLMSettings::baseURLKey, QStringLiteral("http://127.0.0.1:11434/v1"));
    store.setValue(LLMSettings::modelNameKey, QStringLiteral("llama3"));
    // Stored but empty: the user wants no prompt, and the default must not come back.
    store.setValue(LLMSettings::systemPromptKey, QString());
    store.setValue(LLMSettings::contextLimitPresetKey, QStringLiteral("custom"));
    // Stored as a number, shown as text, because the page edits it in a text field.
    store.setValue(LLMSettings::customContextLimitKey, 1234);
    store.setValue(LLMSettings::contextMessageLimitKey, 120);
    store.setValue(Model::aiPanelSideKey, false);
    {
        const auto model = makeModel();
        EXPECT_EQ(model->baseURL(), QStringLiteral("http://127.0.0.1:11434/v1"));
        EXPECT_EQ(model->modelName(), QStringLiteral("llama3"));
        EXPECT_EQ(model->systemPrompt(), QString());
        EXPECT_EQ(model->contextLimitPreset(), ContextLimitPreset::Custom);
        EXPECT_EQ(model->customContextLimit(), QStringLiteral("1234"));
        EXPECT_EQ(model->contextMessageLimit(), 120);
        EXPECT_FALSE(model->aiPanelOnLeft());
    }
    // Zero counts as not set for both limits, so the page falls back to 10000 and 50. The block
    // above ends the first page, and a new one then reads the changed store.
    store.setValue(LLMSettings::customContextLimitKey, 0);
    store.setValue(LLMSettings::contextMessageLimitKey, 0);
    const auto model = makeModel();
    EXPECT_EQ(model->customContextLimit(), QStringLiteral("10000"));
    EXPECT_EQ(model->contextMessageLimit(), 50);
}

TEST_F(AISettingsFixture, UseFillsTheFieldsByProvider)
{
    struct Case
    {
        LocalAIProvider provider;
        QStringList models;
        QString expectedModel;
        QString expectedKey;
    };
    // A local provider clears the typed key, and a hosted one keeps it. The model name comes from
    // the first listed model, or from the provider's own default; with neither, as for ollama
    // here, the typed name stays.
    const Case cases[] = {
        {LocalAIProvider::ollama, {}, QStringLiteral("typed-model"), QString()},
        {LocalAIProvider::lmStudio, {QStringLiteral("a-model"), QStringLiteral("b-model")}, QStringLiteral("a-model"),
         QString()},
        {LocalAIProvider::openRouter, {}, QStringLiteral("openrouter/free"), QStringLiteral("sk-typed")},
        {LocalAIProvider::anthropic, {}, QStringLiteral("claude-sonnet-4-20250514"), QStringLiteral("sk-typed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(toRaw(c.provider).toStdString());
        const auto model = makeModel();
        model->setModelName(QStringLiteral("typed-model"));
        model->setApiKey(QStringLiteral("sk-typed"));
        // Leaves a result message behind, so the check further down proves that choosing a
        // provider clears it.
        model->copyCurlCommand();
        model->selectProvider(c.provider, c.models);
        EXPECT_EQ(model->baseURL(), LocalAIProviders::baseURL(c.provider));
        EXPECT_EQ(model->modelName(), c.expectedModel);
        EXPECT_EQ(model->apiKey(), c.expectedKey);
        EXPECT_EQ(model->availableModels(), c.models);
        EXPECT_FALSE(model->testResultMessage());
        // Nothing is stored until Save.
        EXPECT_FALSE(store.contains(LLMSettings::baseURLKey));
    }
}

TEST_F(AISettingsFixture, SaveAddsAConfigurationOnlyForNewTexts)
{
    if (!inPrivateBus("keyring"))
        GTEST_SKIP();
    auto model = makeModel();
    model->setModelName(QStringLiteral("m1"));
    model->setApiKey(QStringLiteral("sk-one"));
    model->saveSettings();
    ASSERT_TRUE(saved(*model));
    EXPECT_EQ(model->testResultMessage(), QStringLiteral("Settings saved"));
    ASSERT_EQ(model->savedConfigs().size(), 1);
    // Remembered so that later steps can tell whether this same entry is selected again.
    const QUuid first = model->savedConfigs().constFirst().id;
    EXPECT_EQ(model->selectedConfigID(), first);
    // The settings file must not contain the key. It holds only the flag checked next, which says
    // that the key is in the keyring.
    EXPECT_FALSE(settingsFileText().contains(QStringLiteral("sk-one")));
    EXPECT_TRUE(store.boolValue(LLMSettings::apiKeyInKeyringKey, false));

    // The same four texts, on a page built afresh: nothing is added, and
    // "Settings saved" stays shown.
    model = makeModel();
    // The new page has no memory of the old one, so the key must have come from the keyring.
    EXPECT_EQ(model->apiKey(), QStringLiteral("sk-one"));
    model->saveSettings();
    ASSERT_TRUE(saved(*model));
    EXPECT_EQ(model->testResultMessage(), QStringLiteral("Settings saved"));
    EXPECT_EQ(model->savedConfigs().size(), 1);
    EXPECT_EQ(model->selectedConfigID(), first);

    // A changed model (or key) adds one at the end and selects it.
    model->setModelName(QStringLiteral("m2"));
    model->saveSettings();
    // The new entry appears some time after saveSettings returns, so the list is awaited before
    // its last element is read.
    ASSERT_TRUE(waitUntil([&] { return model->savedConfigs().size() == 2; }, 30000));
    EXPECT_EQ(model->savedConfigs().constLast().modelName, QStringLiteral("m2"));
    EXPECT_EQ(model->selectedConfigID(), model->savedConfigs().constLast().id);
    ASSERT_TRUE(saved(*model));
    EXPECT_TRUE(model->testResultSuccess());

    // Choosing the first brings its key back from its own keyring entry.
    model->setApiKey(QStringLiteral("sk-other"));
    // The field holds a different key at this point, so finding "sk-one" afterwards can't be a
    // leftover.
    model->chooseSavedConfig(first);
    // The key is read in the background; until that is done the field can't be relied on.
    ASSERT_TRUE(waitUntil([&] { return !model->isReadingKey(); }, 30000));
    EXPECT_EQ(model->modelName(), QStringLiteral("m1"));
    EXPECT_EQ(model->apiKey(), QStringLiteral("sk-one"));
    // Read through a separate LLMSettings on the same store, which shows that the choice was
    // stored and not just held by the page.
    EXPECT_EQ(LLMSettings(store).loadSelectedConfigID(), first);
}

TEST_F(AISettingsFixture, SaveKeepsAnUnreadableListAside)
{
    store.setValue(LLMSettings::savedConfigsKey, QStringLiteral("[{broken"));
    const auto model = makeModel();
    // Text that can't be parsed loads as an empty list, and the page still works.
    EXPECT_TRUE(model->savedConfigs().isEmpty());
    model->saveSettings();
    ASSERT_TRUE(saved(*model));
    EXPECT_EQ(model->savedConfigs().size(), 1);
    // Save writes a new list with one entry, so the old text has to be moved to its own key or it
    // would be lost.
    EXPECT_EQ(store.stringValue(LLMSettings::unreadableSavedConfigsKey), QStringLiteral("[{broken"));
}

TEST_F(AISettingsFixture, DeletingConfigurations)
{
    if (!inPrivateBus("keyring"))
        GTEST_SKIP();
    LLMSettings settings(store);
    SavedLLMConfig a;
    a.baseURL = QStringLiteral("http://127.0.0.1:1/v1");
    a.modelName = QStringLiteral("a");
    // The copy takes over a's id as well, so b needs a new one; otherwise deleting by id could not
    // tell the two apart.
    SavedLLMConfig b = a;
    b.id = QUuid::createUuid();
    b.modelName = QStringLiteral("b");
    settings.saveSavedConfigs({a, b});
    settings.saveSelectedConfigID(a.id);
    settings.setModelName(QStringLiteral("a"));

    const auto model = makeModel();
    model->deleteSavedConfig(a.id);
    ASSERT_EQ(model->savedConfigs().size(), 1);
    // Deleting the selected entry clears the selection both on the page and in the store.
    EXPECT_FALSE(model->selectedConfigID());
    EXPECT_FALSE(settings.loadSelectedConfigID());
    // The fields and the stored connection keep the deleted one's values.
    EXPECT_EQ(model->modelName(), QStringLiteral("a"));
    EXPECT_EQ(settings.modelName(), QStringLiteral("a"));

    // A selected id that names none: deleting it keeps the list and clears the selection.
    const QUuid stray = QUuid::createUuid();
    settings.saveSelectedConfigID(stray);
    const auto second = makeModel();
    EXPECT_EQ(second->selectedConfigID(), stray);
    second->deleteSavedConfig(stray);
    EXPECT_EQ(second->savedConfigs().size(), 1);
    EXPECT_FALSE(second->selectedConfigID());
    EXPECT_FALSE(settings.loadSelectedConfigID());
}

TEST_F(AISettingsFixture, CustomLimitIsStoredOnlyAsAWholeNumberAboveZero)
{
    struct Case
    {
        QString text;
        int stored; // 0: nothing stored
    };
    // A leading plus sign is accepted, "+20" giving 20, but a trailing space is not. The
    // twenty-digit number is too large for an integer and is refused, not cut down.
    const Case cases[] = {{QStringLiteral("abc"), 0}, {QStringLiteral("0"), 0},  {QStringLiteral("-5"), 0},
                          {QString(), 0},             {QStringLiteral("+20"), 20}, {QStringLiteral("7 "), 0},
                          {QStringLiteral("99999999999999999999"), 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Without this the 20 stored for "+20" would still be there in the next round, where "7 "
        // must store nothing.
        store.remove(LLMSettings::customContextLimitKey);
        const auto model = makeModel();
        model->setContextLimitPreset(ContextLimitPreset::Custom);
        model->setCustomContextLimit(c.text);
        model->saveSettings();
        ASSERT_TRUE(saved(*model));
        // The fallback of 0 makes a missing entry and the table's 0 compare equal.
        EXPECT_EQ(store.intValue(LLMSettings::customContextLimitKey, 0), c.stored);
    }
    // Not stored unless the preset is custom.
    store.remove(LLMSettings::customContextLimitKey);
    const auto model = makeModel();
    model->setContextLimitPreset(ContextLimitPreset::Small);
    model->setCustomContextLimit(QStringLiteral("500"));
    model->saveSettings();
    ASSERT_TRUE(saved(*model));
    EXPECT_FALSE(store.contains(LLMSettings::customContextLimitKey));
}

TEST_F(AISettingsFixture, PromptPresetAndHistoryAreStoredAtOnce)
{
    const auto model = makeModel();
    model->setSystemPrompt(QStringLiteral("Be brief."));
    // Presets are stored as text: this one as "0", the custom one as "custom".
    model->setContextLimitPreset(ContextLimitPreset::Unlimited);
    model->setContextMessageLimit(120);
    model->setAIPanelOnLeft(false);
    model->setBaseURL(QStringLiteral("http://127.0.0.1:9/v1"));
    EXPECT_EQ(store.stringValue(LLMSettings::systemPromptKey), QStringLiteral("Be brief."));
    EXPECT_EQ(store.stringValue(LLMSettings::contextLimitPresetKey), QStringLiteral("0"));
    EXPECT_EQ(store.intValue(LLMSettings::contextMessageLimitKey, 0), 120);
    // The fallback is the opposite of the expected value, so the check passes only if false was
    // really written.
    EXPECT_FALSE(store.boolValue(Model::aiPanelSideKey, true));
    // The address is the exception among these fields: it waits for Save.
    EXPECT_FALSE(store.contains(LLMSettings::baseURLKey));
    model->resetSystemPrompt();
    // Resetting writes the default prompt into the store; it doesn't remove the entry.
    EXPECT_EQ(store.stringValue(LLMSettings::systemPromptKey), LLMSettings::defaultSystemPrompt());
}

TEST_F(AISettingsFixture, CurlNamesTheKeyVariableNeverTheKey)
{
    const auto model = makeModel();
    model->copyCurlCommand();
    // Without a key the message has no remark about a variable.
    EXPECT_EQ(model->testResultMessage(), QStringLiteral("cURL copied to clipboard"));
    model->setApiKey(QStringLiteral("sk-secret"));
    model->copyCurlCommand();
    EXPECT_EQ(model->testResultMessage(),
              QStringLiteral("cURL copied to clipboard (the key is read from $LLM_API_KEY)"));
    EXPECT_TRUE(model->testResultSuccess());
    // The command is meant to be pasted elsewhere, so it carries the variable's name and the shell
    // fills in the key.
    EXPECT_FALSE(clipboard.contains(QStringLiteral("sk-secret")));
    EXPECT_TRUE(clipboard.contains(QStringLiteral("$LLM_API_KEY")));
}

TEST_F(AISettingsFixture, AnswersAfterThePageHasGoneTouchNothing)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Script slow = LoopbackHttpServer::json(200, R"({"model":"m1"})");
    // Slows the replies down so that the page is gone before they are complete.
    slow.paceMs = 200;
    server.route("/v1/chat/completions", slow);
    server.route("/v1/models", slow);
    const QString url = server.origin() + QStringLiteral("/v1");
    {
        // The page lives only in this block, and it is destroyed while its test and its model
        // request are still under way.
        auto model = makeModel();
        model->setBaseURL(url);
        model->testConnection();
        model->fetchModels();
        ASSERT_TRUE(model->isTestingConnection());
    }
    // Later requests to the same server finish after the abandoned ones.
    QFuture<ConnectionTestResult> after = discovery.testConnection(url, QStringLiteral("m1"), std::nullopt);
    // Waiting runs the event loop, so late answers to the abandoned requests get their chance to
    // be handled. A handler still tied to the destroyed page would show up here.
    ASSERT_TRUE(waitUntil([&] { return after.isFinished(); }, 30000));
    EXPECT_TRUE(after.result().success);
    QFuture<QStringList> models = discovery.fetchModels(url, std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return models.isFinished(); }, 30000));
}

TEST(AISettingsModelRules, FallbackModelsURLChangesOnlyThePath)
{
    struct Case
    {
        QString base;
        std::optional<QString> expected;
    };
    // A final "/v1" segment is replaced by "/api", with or without a slash after it; any other
    // path just gets "/api" added. Text that isn't a URL, and empty text, give no fallback.
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:11434/v1"), QStringLiteral("http://127.0.0.1:11434/api")},
        {QStringLiteral("http://127.0.0.1:11434/v1/"), QStringLiteral("http://127.0.0.1:11434/api")},
        {QStringLiteral("http://127.0.0.1:8080"), QStringLiteral("http://127.0.0.1:8080/api")},
        {QStringLiteral("http://host/proxy"), QStringLiteral("http://host/proxy/api")},
        // A "/v1" that is only part of a segment or of the host stays.
        {QStringLiteral("https://example.com/v1beta/openai"), QStringLiteral("https://example.com/v1beta/openai/api")},
        {QStringLiteral("http://api.v1.example.com/v1"), QStringLiteral("http://api.v1.example.com/api")},
        {QStringLiteral("http://user@h.example/v1@evil.example/v1"), QStringLiteral("http://user@h.example/v1@evil.example/api")},
        {QStringLiteral("not a url"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.base.toStdString());
        const std::optional<QString> fallback = Model::fallbackModelsURL(c.base);
        EXPECT_EQ(fallback, c.expected);
        if (fallback) {
            // The host must be the same before and after. In the address with two "@" signs the
            // second belongs to the path, so the host stays h.example.
            EXPECT_EQ(QUrl(*fallback).host(), QUrl(c.base).host());
        }
    }
}

TEST(AISettingsModelRules, ModelCountText)
{
    EXPECT_EQ(Model::modelCountText(0), QStringLiteral("0 models"));
    EXPECT_EQ(Model::modelCountText(1), QStringLiteral("1 model"));
    EXPECT_EQ(Model::modelCountText(2), QStringLiteral("2 models"));
}

// Without a keyring: a stored key that cannot be read is never erased, and a
// key that cannot be stored is kept until quitting, which the page says.
class NoKeyringTest : public AISettingsFixture
{
protected:
    // GoogleTest leaves out the body when SetUp skips, so the tests below need no check of their
    // own.
    void SetUp() override
    {
        if (!inPrivateBus("none"))
            GTEST_SKIP() << "runs only in the keyring-less private bus";
    }
};

TEST_F(NoKeyringTest, AKeyThatWasNeverReadIsKept)
{
    // The flag claims a key in the keyring, but no keyring can be reached, so the page can't read
    // it and reports that.
    store.setValue(LLMSettings::apiKeyInKeyringKey, true);
    const auto model = makeModel();
    EXPECT_EQ(model->apiKey(), QString());
    ASSERT_TRUE(model->testResultMessage());
    EXPECT_FALSE(model->testResultSuccess());
    model->setModelName(QStringLiteral("m"));
    model->saveSettings();
    // The page already shows a message about the unread key, so the test waits for this exact text
    // and not just for any message.
    ASSERT_TRUE(waitUntil([&] { return model->testResultMessage() == QStringLiteral("Settings saved"); }, 30000));
    // The key field was empty because reading failed, not because the user cleared it, so Save
    // must leave the flag alone.
    EXPECT_TRUE(store.boolValue(LLMSettings::apiKeyInKeyringKey, false));
    EXPECT_EQ(store.stringValue(LLMSettings::modelNameKey), QStringLiteral("m"));
}

TEST_F(NoKeyringTest, AKeyThatCannotBeStoredIsKeptUntilQuittingAndSaidSo)
{
    const QString kept = QStringLiteral("No keyring is available: the key is kept until tallowPress quits.");
    const auto model = makeModel();
    model->setBaseURL(QStringLiteral("http://127.0.0.1:9/v1"));
    model->setApiKey(QStringLiteral("sk-nowhere"));
    model->saveSettings();
    ASSERT_TRUE(saved(*model));
    EXPECT_EQ(model->testResultMessage(), kept);
    // Marked as a notice: the save itself went through, as the stored address shows, and only the
    // key is short-lived.
    EXPECT_TRUE(model->testResultIsNotice());
    EXPECT_EQ(store.stringValue(LLMSettings::baseURLKey), QStringLiteral("http://127.0.0.1:9/v1"));
    // The flag stays off, since it would send the next start looking for a key that isn't in any
    // keyring.
    EXPECT_FALSE(store.boolValue(LLMSettings::apiKeyInKeyringKey, false));
    EXPECT_FALSE(settingsFileText().contains(QStringLiteral("sk-nowhere")));

    // The page opened again in this run shows the key and says where it is.
    const auto again = makeModel();
    // The key is held in memory for the whole run and not by one page, so a second page finds it.
    EXPECT_EQ(again->apiKey(), QStringLiteral("sk-nowhere"));
    EXPECT_EQ(again->testResultMessage(), kept);
    EXPECT_EQ(again->savedConfigs().size(), 1);
}

} // namespace
