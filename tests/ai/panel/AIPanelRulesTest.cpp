/*
 * Checks the panel's display rules as plain functions: values go in, and a status, text, colour or
 * optional comes out, with no widget built and no state kept between calls. Tables of cases walk
 * both sides of each token threshold and the combinations of optional inputs. An empty optional
 * stands for "show nothing", which is kept apart from a shown value of zero. The expected strings
 * are the exact user-visible texts, so rewording one in the rules means changing it here too.
 */
#include "ai/panel/AIPanelRules.h"

#include "style/StyleKit.h"

#include <gtest/gtest.h>

using namespace AIPanelRules;

TEST(AIPanelRulesTest, StatusRowAndPlaceholderFollowTheModelName)
{
    // A model name wins over on-device availability: with "llama3" set, both values of onDevice
    // give the same row and placeholder. The flag decides the outcome only when the name is empty.
    struct Case { QString model; bool onDevice; StatusRow row; QString placeholder; };
    const Case cases[] = {
        {{}, false, StatusRow::NotConfigured, QStringLiteral("Connect a model in AI Settings")},
        {{}, true, StatusRow::OnDevice, QStringLiteral("Ask Apple Intelligence...")},
        {QStringLiteral("llama3"), false, StatusRow::None, QStringLiteral("Ask llama3...")},
        {QStringLiteral("llama3"), true, StatusRow::None, QStringLiteral("Ask llama3...")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(statusRow(c.model, c.onDevice), c.row) << c.model.toStdString() << c.onDevice;
        EXPECT_EQ(placeholderText(c.model, c.onDevice), c.placeholder);
    }
}

TEST(AIPanelRulesTest, ContextSizeBannerByTokensAndHover)
{
    // Up to 500 tokens even hovering shows nothing, and from 501 to 7999 the banner needs the
    // hover. From 8000 it shows without one and offers a new chat. Levels change at exactly 4000,
    // 8000 and 16000.
    struct Case { int tokens; bool hovered; bool shown; int level; const char *count; const char *label; bool newChat; };
    const Case cases[] = {
        {500, true, false, 0, "", "", false},
        {501, false, false, 0, "", "", false},
        {501, true, true, 0, "501", "Context OK", false},
        {4000, false, false, 0, "", "", false},
        {4000, true, true, 1, "4.0k", "Context growing", false},
        {7999, false, false, 0, "", "", false},
        {7999, true, true, 1, "8.0k", "Context growing", false},
        {8000, false, true, 2, "8.0k", "Context heavy", true},
        {15999, false, true, 2, "16.0k", "Context heavy", true},
        {16000, false, true, 3, "16.0k", "Context very large", true},
    };
    // Indexed by the banner's level, so the order matters: level 2, as at 8000 tokens, must find
    // orange in the third place.
    const QColor colours[] = {StyleKit::systemGreen(), StyleKit::systemYellow(), StyleKit::systemOrange(),
                              StyleKit::systemRed()};
    for (const Case &c : cases) {
        const auto banner = contextSizeBanner(c.tokens, c.hovered);
        // The optional itself is the decision to show. Rows with shown false stop here, so their
        // level, count and label are just fillers and are not compared.
        ASSERT_EQ(banner.has_value(), c.shown) << c.tokens << " hovered " << c.hovered;
        if (!banner)
            continue;
        EXPECT_EQ(banner->level, c.level) << c.tokens;
        EXPECT_EQ(banner->countText, QString::fromLatin1(c.count)) << c.tokens;
        EXPECT_EQ(banner->label, QString::fromLatin1(c.label)) << c.tokens;
        EXPECT_EQ(banner->color, colours[c.level]) << c.tokens;
        EXPECT_EQ(banner->offersNewChat, c.newChat) << c.tokens;
    }
}

TEST(AIPanelRulesTest, CompactCountsAndChipTexts)
{
    // Below 1000 the number is printed as it is; from 1000 it becomes thousands with one decimal,
    // so 12345 gives 12.345 and then "12.3k". Rounding can run ahead of the banner's level: 7999
    // already reads "8.0k" while still at level 1.
    EXPECT_EQ(compactCount(0), QStringLiteral("0"));
    EXPECT_EQ(compactCount(999), QStringLiteral("999"));
    EXPECT_EQ(compactCount(1000), QStringLiteral("1.0k"));
    EXPECT_EQ(compactCount(12345), QStringLiteral("12.3k"));

    // Notes made of whitespace count as none, both alone and beside a context. A captured context
    // gives a chip even when its text is empty, hence "+Context 0" rather than nullopt. The emoji
    // row has four UTF-16 units in its QString, so a count taken from size() would read 4 instead
    // of 1.
    struct Case { bool hasContext; QString text; QString notes; std::optional<QString> chip; };
    const Case cases[] = {
        {false, {}, {}, std::nullopt},
        {false, {}, QStringLiteral(" \n\t"), std::nullopt},
        {false, {}, QStringLiteral("blue"), QStringLiteral("+Notes")},
        {true, QString(999, QLatin1Char('a')), {}, QStringLiteral("+Context 999")},
        {true, QString(1000, QLatin1Char('a')), QStringLiteral("  "), QStringLiteral("+Context 1.0k")},
        {true, QString(12345, QLatin1Char('a')), QStringLiteral("blue"), QStringLiteral("+Context 12.3k +notes")},
        // An emoji with a skin tone is one character to the reader.
        {true, QStringLiteral("\U0001F44D\U0001F3FD"), {}, QStringLiteral("+Context 1")},
        {true, {}, {}, QStringLiteral("+Context 0")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(contextChipText(c.hasContext, c.text, c.notes), c.chip) << c.text.size() << c.notes.toStdString();
}

TEST(AIPanelRulesTest, EmptyStateOnlyForAnIdleConversationWithoutMessages)
{
    // Loading alone is enough to leave the empty state, so a conversation with no messages yet but
    // an answer under way shows the message page.
    struct Case { qsizetype messages; bool loading; MessageAreaPage page; };
    const Case cases[] = {
        {0, false, MessageAreaPage::EmptyState},
        {0, true, MessageAreaPage::Messages},
        {1, false, MessageAreaPage::Messages},
        {3, true, MessageAreaPage::Messages},
    };
    for (const Case &c : cases)
        EXPECT_EQ(messageAreaPage(c.messages, c.loading), c.page) << c.messages << " loading " << c.loading;
}

TEST(AIPanelRulesTest, NewConversationButtonWarnsFrom8000Tokens)
{
    // The button switches at the same 8000 tokens from which the banner shows unhovered, so the
    // two warnings appear together.
    EXPECT_EQ(newConversationLook(7999).icon, QStringLiteral("plus.message"));
    EXPECT_EQ(newConversationLook(7999).tooltip, QStringLiteral("New conversation"));
    EXPECT_EQ(newConversationLook(8000).icon, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(newConversationLook(8000).tooltip, QStringLiteral("Context large — new conversation"));
}

TEST(AIPanelRulesTest, VaultPillStatesAndClicks)
{
    const QString none = QStringLiteral("Build vault embeddings in AI Settings to enable");
    const QString off = QStringLiteral("Click to send vault context with each message in this chat");
    const QString on = QStringLiteral("Vault context will be sent with each message (click to disable for this chat)");
    // No chunk count means no index, and then neither the override nor the setting can enable the
    // pill. With an index, a present override beats the setting, as in the row with 1234 chunks,
    // override false and setting true. Zero chunks is still an index: the pill is enabled and its
    // caption shows 0.
    struct Case { std::optional<qsizetype> chunks; std::optional<bool> override; bool setting; VaultPillState state; };
    const Case cases[] = {
        {std::nullopt, std::nullopt, true, {false, false, QStringLiteral("Vault"), none}},
        {std::nullopt, true, false, {false, false, QStringLiteral("Vault"), none}},
        {12, std::nullopt, false, {true, false, QStringLiteral("Vault"), off}},
        {1234, std::nullopt, true, {true, true, QStringLiteral("Vault \u00b7 1234"), on}},
        {1234, false, true, {true, false, QStringLiteral("Vault"), off}},
        {12, true, false, {true, true, QStringLiteral("Vault \u00b7 12"), on}},
        {0, std::nullopt, true, {true, true, QStringLiteral("Vault \u00b7 0"), on}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(vaultPillState(c.chunks, c.override, c.setting), c.state) << c.state.caption.toStdString();

    // A click negates the effective choice; it never returns to "follow the setting".
    EXPECT_TRUE(vaultPillClick(std::nullopt, false));
    // The effective choice is the override if there is one, else the setting. Here none is set and
    // the setting is true, so the click yields false; below, an override of true yields false
    // although the setting is already false.
    EXPECT_FALSE(vaultPillClick(std::nullopt, true));
    EXPECT_FALSE(vaultPillClick(true, false));
    EXPECT_TRUE(vaultPillClick(false, true));
}
