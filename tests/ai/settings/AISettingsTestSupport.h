#pragma once

#include "ai/engine/AIProviderDiscovery.h"
#include "ai/engine/ConversationManager.h"
#include "ai/settings/AISettingsModel.h"
#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

// The keyring mode of the private bus the binary runs in ("keyring" or "none").
inline bool inPrivateBus(const char *mode)
{
    return qgetenv("TP_KEYRING_TEST_MODE") == mode;
}

// A settings store, a conversation store and a scanner of their own per test.
class AISettingsFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (qgetenv("TP_KEYRING_TEST_MODE").isEmpty())
            GTEST_SKIP() << "runs only in the private bus of its test entries";
    }

    // Keys kept in memory go as they would when the program quits.
    void TearDown() override { APIKeyStore::forgetAllKept(); }

    std::unique_ptr<AISettingsModel> makeModel()
    {
        auto model = std::make_unique<AISettingsModel>(store, conversations, discovery);
        model->setClipboardWriter([this](const QString &text) { clipboard = text; });
        EXPECT_TRUE(waitUntil([&] { return !model->isReadingKey(); }, 30000));
        return model;
    }

    // Waits for Save's keyring work to end in a status line.
    static bool saved(AISettingsModel &model)
    {
        return waitUntil([&] { return model.testResultMessage().has_value(); }, 30000);
    }

    QString settingsFileText() const
    {
        store.sync();
        QFile file(settingsPath);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    QString settingsPath = folder.filePath(QStringLiteral("settings.ini"));
    mutable UserDefaults store{settingsPath};
    ConversationManager conversations{store, folder.filePath(QStringLiteral("data"))};
    AIProviderDiscovery discovery;
    QString clipboard;
};
