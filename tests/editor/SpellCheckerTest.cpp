#include "editor/SpellChecker.h"

#include <gtest/gtest.h>

TEST(SpellCheckerTest, WordsSkipCodeLikeTokens)
{
    struct Case
    {
        const char *line;
        QStringList words;
    };
    const Case cases[] = {
        {"Hello, world", {"Hello", "world"}},
        {"don't stop", {"don't", "stop"}},
        {"see https://example.com/page now", {"see", "now"}},
        {"var_name x2 #tag @user plain", {"plain"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const QString line = QString::fromUtf8(c.line);
        QStringList found;
        for (const auto &word : SpellChecker::words(line))
            found << line.mid(word.start, word.length);
        EXPECT_EQ(found, c.words);
    }
}

TEST(SpellCheckerTest, MisspeltWordsAndSuggestions)
{
    SpellChecker checker;
    ASSERT_TRUE(checker.isAvailable());
    const QString line = QStringLiteral("This sentance has a mispelled word");
    const auto misspelt = checker.misspellings(line);
    ASSERT_EQ(misspelt.size(), 2);
    EXPECT_EQ(line.mid(misspelt[0].start, misspelt[0].length), QStringLiteral("sentance"));
    EXPECT_EQ(line.mid(misspelt[1].start, misspelt[1].length), QStringLiteral("mispelled"));
    EXPECT_TRUE(checker.suggestions(QStringLiteral("sentance")).contains(QStringLiteral("sentence")));
}

TEST(SpellCheckerTest, MissingDictionaryChecksNothing)
{
    SpellChecker checker(QStringLiteral("/nonexistent.aff"), QStringLiteral("/nonexistent.dic"));
    EXPECT_FALSE(checker.isAvailable());
    EXPECT_TRUE(checker.isCorrect(QStringLiteral("qwzx")));
    EXPECT_TRUE(checker.misspellings(QStringLiteral("qwzx")).isEmpty());
}
