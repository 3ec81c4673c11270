/*
 * Checks that slides come before flash cards, and that a mode can be found by its raw text and
 * survives a QVariant.
 */
#include "presentation/PlayMode.h"

#include <QVariant>

#include <gtest/gtest.h>

TEST(PlayMode, CasesInOrderAndThroughQVariant)
{
    constexpr auto cases = allCases<PlayMode>();
    ASSERT_EQ(cases.size(), 2u);
    EXPECT_EQ(cases[0], PlayMode::slides);
    EXPECT_EQ(cases[1], PlayMode::flashCards);
    EXPECT_EQ(fromRaw<PlayMode>(u"flashCards"), PlayMode::flashCards);
    EXPECT_EQ(QVariant::fromValue(PlayMode::flashCards).value<PlayMode>(), PlayMode::flashCards);
}
