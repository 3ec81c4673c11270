/*
 * Checks what the chat panel offers before a conversation has begun. The first test runs the
 * embeddings card's rules as a plain function, from vault, files, indexing status and on-device
 * availability to a CardState. The second builds the real guide over a chat, an embeddings service
 * and a vault manager, then clicks its example prompts. A click may only fill the input and
 * announce the choice; sending is left to the user.
 */
#include "ai/panel/ChatEmptyStateGuide.h"
#include "ai/panel/VaultEmbeddingsCardRules.h"
#include "ai/panel/VaultEmbeddingsEmptyCard.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/HashedNgramEmbedder.h"

#include "ChatFixture.h"
#include "QStringPrinter.h"

#include <QPushButton>

#include <gtest/gtest.h>

using Status = VaultEmbeddingsService::Status;
using Kind = Status::Kind;
using VaultEmbeddingsCardRules::Action;
using VaultEmbeddingsCardRules::CardState;

TEST(VaultEmbeddingsCardRulesTest, WhatTheCardShowsByStatus)
{
    // Builds a visible card. The defaults stand for "nothing shown", so each row below spells out
    // only what its status adds.
    const auto shows = [](Action action, QString label = {}, double value = 0, bool build = false,
                          QString error = {}) { return CardState{true, action, label, value, build, error}; };
    const CardState hidden;
    // Used in the rows where on-device availability is not the point. It decides the action only
    // when assets are missing.
    const auto any = AppleIntelligenceStatus::unavailable;
    // A closed vault hides the card even during indexing, and a ready index hides it too. Progress
    // is the done share, 3 of 10 giving 0.3, while 0 of 0 gives 0 and no division by zero. Idle
    // and NoVault both offer Build, enabled only if there are files. Error text comes through
    // unchanged, markup included.
    const struct
    {
        bool vaultOpen;
        bool hasFiles;
        Status status;
        AppleIntelligenceStatus onDevice;
        CardState expected;
    } cases[] = {
        {false, true, Status::of(Kind::Idle), any, hidden},
        {false, true, Status::indexing(1, 2), any, hidden},
        {true, false, Status::ready(4, 2, {}), any, hidden},
        {true, true, Status::indexing(0, 0), any, shows(Action::Progress, QStringLiteral("Indexing 0 of 0 files\u2026"))},
        {true, true, Status::indexing(3, 10), any,
         shows(Action::Progress, QStringLiteral("Indexing 3 of 10 files\u2026"), 0.3)},
        {true, true, Status::error(QStringLiteral("<b>Disk full</b>")), any,
         shows(Action::Error, {}, 0, false, QStringLiteral("<b>Disk full</b>"))},
        {true, true, Status::of(Kind::Idle), any, shows(Action::Build, {}, 0, true)},
        {true, false, Status::of(Kind::Idle), any, shows(Action::Build, {}, 0, false)},
        {true, true, Status::of(Kind::NoVault), any, shows(Action::Build, {}, 0, true)},
        {true, false, Status::of(Kind::NoVault), any, shows(Action::Build, {}, 0, false)},
        {true, true, Status::of(Kind::DownloadingAssets), any,
         shows(Action::DownloadProgress, QStringLiteral("Downloading model\u2026"))},
        {true, true, Status::of(Kind::AssetsMissing), AppleIntelligenceStatus::notEnabled, shows(Action::Enable)},
        {true, true, Status::of(Kind::AssetsMissing), AppleIntelligenceStatus::unsupportedOS, shows(Action::Download)},
    };
    // Rows count from zero, so a failure message can be matched to its line in the table.
    int row = 0;
    for (const auto &c : cases) {
        const CardState state = VaultEmbeddingsCardRules::cardState(c.vaultOpen, c.hasFiles, c.status, c.onDevice);
        EXPECT_EQ(state.visible, c.expected.visible) << "row " << row;
        // For a hidden card only the flag matters; its other fields are not compared.
        if (c.expected.visible) {
            EXPECT_EQ(state.action, c.expected.action) << "row " << row;
            EXPECT_EQ(state.progressLabel, c.expected.progressLabel) << "row " << row;
            EXPECT_DOUBLE_EQ(state.progressValue, c.expected.progressValue) << "row " << row;
            EXPECT_EQ(state.buildEnabled, c.expected.buildEnabled) << "row " << row;
            EXPECT_EQ(state.errorText, c.expected.errorText) << "row " << row;
        }
        ++row;
    }
}

TEST(ChatEmptyStateGuideTest, AChipReplacesThePromptAndSendsNothing)
{
    ChatFixture f;
    auto model = f.chat();
    VaultEmbeddingsService embeddings(std::make_shared<HashedNgramEmbedder>());
    VaultManager vault(&f.store);
    // Takes the chat, the service and the vault by name from above, so it is declared after them
    // and destroyed before them.
    ChatEmptyStateGuide guide(*model, embeddings, vault);
    int chosen = 0;
    QObject::connect(&guide, &ChatEmptyStateGuide::examplePromptChosen, [&] { ++chosen; });

    EXPECT_FALSE(guide.embeddingsCard()->state().visible); // no vault open
    ASSERT_EQ(guide.promptChips().size(), 3);
    // Text already in the prompt shows that a chip replaces it instead of adding to it.
    model->setInputText(QStringLiteral("something else"));
    guide.promptChips()[2]->click();
    EXPECT_EQ(model->inputText(), QStringLiteral("Improve this paragraph"));
    guide.promptChips()[0]->click();
    EXPECT_EQ(model->inputText(), QStringLiteral("Generate a markdown table"));
    EXPECT_EQ(chosen, 2);
    // Neither a request nor a message may exist after two clicks.
    EXPECT_TRUE(f.requests.isEmpty());
    EXPECT_TRUE(model->visibleMessages().isEmpty());
}
