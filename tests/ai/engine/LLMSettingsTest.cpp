/*
 * Checks how LLMSettings maps raw stored values to usable ones and back: defaults for missing
 * values, fallbacks for odd ones, and the list of saved configurations with its selection. The
 * tests write raw values under the public keys and read them through the getters, or save through
 * the settings and look at the raw store. One settings object lives through a whole test while the
 * store changes beneath it, so the getters must read the store on each call.
 */
#include "ai/engine/LLMSettings.h"

#include "QStringPrinter.h"
#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// The settings paths that never reach the keyring: no key is stored and only
// blank keys are given, so these run without any session bus.
class LLMSettingsTest : public ::testing::Test
{
protected:
    // Each member uses the one before it, so this order must stay. GoogleTest builds a new fixture
    // for every test, so each starts with an empty file.
    QTemporaryDir dir;
    UserDefaults store{dir.filePath(QStringLiteral("settings.ini"))};
    LLMSettings settings{store};
};

TEST_F(LLMSettingsTest, AnEmptyStoreReadsAsTheDefaults)
{
    EXPECT_EQ(settings.baseURL(), QStringLiteral("http://127.0.0.1:1234/v1"));
    EXPECT_EQ(settings.modelName(), QString());
    EXPECT_EQ(settings.systemPrompt(), LLMSettings::defaultSystemPrompt());
    EXPECT_FALSE(settings.hasAPIKey());
    EXPECT_TRUE(settings.loadSavedConfigs().isEmpty());
    EXPECT_FALSE(settings.loadSelectedConfigID());
    EXPECT_EQ(settings.loadContextLimitPreset(), ContextLimitPreset::Large);
    EXPECT_EQ(settings.contextLimitCharacters(), 20000);
    EXPECT_EQ(settings.contextMessageLimit(), 50);

    // No key stored: the answer comes at once, without the keyring.
    const QFuture<KeyringResult> key = settings.loadAPIKey();
    // Stops the test if the future is still open, because result() would block until it finishes
    // and no event loop runs here.
    ASSERT_TRUE(key.isFinished());
    EXPECT_TRUE(key.result().ok());
    EXPECT_EQ(key.result().value, QString());
    // A blank key means removing the stored one; with nothing stored there is nothing to wait for.
    EXPECT_TRUE(settings.saveAPIKey(QStringLiteral(" \n\t")).isFinished());
}

TEST_F(LLMSettingsTest, DefaultPromptKeepsItsFixedLines)
{
    const QStringList lines = LLMSettings::defaultSystemPrompt().split(u'\n');
    EXPECT_EQ(lines.first(),
              QStringLiteral("You are an AI writing assistant embedded in tallowPress, a Markdown editor with live preview."));
    // This also fails if the prompt ends with a line break, as split would then give an empty last
    // line.
    EXPECT_EQ(lines.last(), QStringLiteral("Next answer"));
    // Whole lines are compared, so indentation and escapes count: the four backslashes in the
    // first literal are two in the prompt.
    for (const QString &line : {
             QStringLiteral("  * Multi-line math: MUST use ```math ... ``` blocks (for \\\\, matrices, aligned equations)"),
             QStringLiteral("- Page breaks: [pagebreak]"),
             QStringLiteral("Per-node styling (optional): style NodeName fill:#hex,stroke:#hex,color:#hex"),
             QStringLiteral("When asked to create flash cards, use --- between cards and ??? between question and answer:"),
         })
        EXPECT_TRUE(lines.contains(line)) << qPrintable(line);
}

TEST_F(LLMSettingsTest, OddStoredValues)
{
    struct Case
    {
        // The custom value is an invalid QVariant where the key should be missing, and a limit of
        // nullopt means no limit at all.
        QString preset;
        QVariant custom;
        std::optional<int> limit;
    };
    // An unknown preset reads as Large, 20000. "0" lifts the limit. With "custom", a value that is
    // zero, negative or no number gives 10000, while 1234 is used as it is. The match is
    // case-sensitive: "Custom" is unknown, so its 1234 is ignored and the result is 20000.
    const Case cases[] = {
        {QStringLiteral("abc"), {}, 20000},
        {QStringLiteral("3000"), {}, 3000},
        {QStringLiteral("0"), {}, std::nullopt},
        {QStringLiteral("custom"), 0, 10000},
        {QStringLiteral("custom"), -5, 10000},
        {QStringLiteral("custom"), QStringLiteral("many"), 10000},
        {QStringLiteral("custom"), 1234, 1234},
        {QStringLiteral("Custom"), 1234, 20000},
    };
    for (const Case &c : cases) {
        store.setValue(LLMSettings::contextLimitPresetKey, c.preset);
        // The store lives on from row to row, so a row without a custom value has to remove the
        // key or it could see the value of an earlier row.
        if (c.custom.isValid())
            store.setValue(LLMSettings::customContextLimitKey, c.custom);
        else
            store.remove(LLMSettings::customContextLimitKey);
        EXPECT_EQ(settings.contextLimitCharacters(), c.limit) << qPrintable(c.preset + u' ' + c.custom.toString());
    }
    for (const QVariant &stored : {QVariant(0), QVariant(-3), QVariant(QStringLiteral("x"))}) {
        store.setValue(LLMSettings::contextMessageLimitKey, stored);
        EXPECT_EQ(settings.contextMessageLimit(), 50) << qPrintable(stored.toString());
    }
    // A stored empty prompt is a choice and stays empty; only a missing key gives the default
    // prompt.
    store.setValue(LLMSettings::systemPromptKey, QString());
    EXPECT_EQ(settings.systemPrompt(), QString());
    store.setValue(LLMSettings::selectedConfigIDKey, QStringLiteral("nope"));
    EXPECT_FALSE(settings.loadSelectedConfigID());
    const QUuid id = QUuid::createUuid();
    // An id in lower case is accepted when read, while saving writes it exactly as uuidText gives
    // it.
    store.setValue(LLMSettings::selectedConfigIDKey, uuidText(id).toLower());
    EXPECT_EQ(settings.loadSelectedConfigID(), id);
    settings.saveSelectedConfigID(id);
    EXPECT_EQ(store.stringValue(LLMSettings::selectedConfigIDKey), uuidText(id));
    // Saving no selection removes the key, so no empty id is left behind to be parsed.
    settings.saveSelectedConfigID(std::nullopt);
    EXPECT_FALSE(store.contains(LLMSettings::selectedConfigIDKey));
    settings.saveContextLimitPreset(ContextLimitPreset::ExtraLarge);
    EXPECT_EQ(store.stringValue(LLMSettings::contextLimitPresetKey), QStringLiteral("50000"));
}

TEST_F(LLMSettingsTest, SavedConfigsAddDeleteAndSelection)
{
    SavedLLMConfig config;
    config.baseURL = QStringLiteral("http://127.0.0.1:8080/v1");
    config.modelName = QStringLiteral("llama");
    config.systemPrompt = QStringLiteral("p");
    SavedLLMConfig other = config;
    // The copy took over config's id, and deletion goes by id, so it needs one of its own.
    other.id = QUuid::createUuid();
    settings.addSavedConfig(config);
    settings.addSavedConfig(config);
    settings.addSavedConfig(other);
    // Adding does not look for duplicates: the same configuration added twice is listed twice, in
    // order. The extra parentheses keep the commas in the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(settings.loadSavedConfigs(), (QList<SavedLLMConfig>{config, config, other}));

    settings.saveSelectedConfigID(other.id);
    // Both entries with this id go in one call, which leaves only the other one.
    settings.deleteSavedConfig(config.id);
    EXPECT_EQ(settings.loadSavedConfigs(), QList<SavedLLMConfig>{other});
    EXPECT_EQ(settings.loadSelectedConfigID(), other.id); // another one deleted: kept
    settings.deleteSavedConfig(other.id);
    EXPECT_TRUE(settings.loadSavedConfigs().isEmpty());
    // Deleting the selected configuration clears the selection too, so it never names an entry
    // that is gone.
    EXPECT_FALSE(settings.loadSelectedConfigID());
}

TEST_F(LLMSettingsTest, AnUnreadableListIsKeptAsideBeforeItIsReplaced)
{
    // This is valid JSON but no valid list of configurations, so decoding fails as a whole.
    const QString broken = QStringLiteral("[{\"id\":\"x\",\"baseURL\":\"SECRET-TEXT\"}]");
    store.setValue(LLMSettings::savedConfigsKey, broken);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(settings.loadSavedConfigs().isEmpty());
    // Loading again gives the same message a second time, so a failed read leaves the stored text
    // where it is. The message must not quote that text.
    EXPECT_TRUE(settings.loadSavedConfigs().isEmpty());
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(QString::fromStdString(printed).count(QStringLiteral("Failed to load LLM configs: ")), 2);
    EXPECT_EQ(printed.find("SECRET-TEXT"), std::string::npos);

    SavedLLMConfig config;
    config.modelName = QStringLiteral("m");
    // Captures the message expected from reading the broken list, to keep it out of the test
    // output.
    testing::internal::CaptureStdout();
    settings.addSavedConfig(config);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(settings.loadSavedConfigs(), QList<SavedLLMConfig>{config});
    // The old text is copied to a key of its own before the new list overwrites it, so nothing the
    // user had stored is lost.
    EXPECT_EQ(store.stringValue(LLMSettings::unreadableSavedConfigsKey), broken);
}
