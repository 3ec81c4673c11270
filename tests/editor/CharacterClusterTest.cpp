#include "editor/CharacterCluster.h"

#include <QRandomGenerator>
#include <QTextLayout>

#include <gtest/gtest.h>

// At every position of texts of letters with accents, emoji sequences, flags,
// Hangul syllables of jamo, Indic and Thai clusters: the character read from
// around the position ends where the layout of the whole text says, or the
// text around does not tell.
TEST(CharacterClusterTest, EndsWhereTheLayoutOfTheWholeTextMovesNext)
{
    const QString pieces[] = {
        QStringLiteral("a"),
        QStringLiteral(" "),
        QStringLiteral("word "),
        QStringLiteral("e\u0301"),
        QStringLiteral("\u0301"),
        QStringLiteral("o\u0308\u0323"),
        QStringLiteral("\U0001F44D\U0001F3FD"),
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467"),
        QStringLiteral("\u200D"),
        QStringLiteral("\U0001F1EB\U0001F1F7"),
        QStringLiteral("\U0001F1E9"),
        QStringLiteral("\u1100\u1161\u11A8"),
        QStringLiteral("\u0915\u094D\u0937"),
        QStringLiteral("\u0E01\u0E33"),
        QStringLiteral("\U0001D400"),
        QStringLiteral("\u2028"),
        QStringLiteral("\uFFF0"),
    };
    QRandomGenerator random(5);
    for (int round = 0; round < 20; ++round) {
        QString text;
        while (text.size() < 400)
            text += pieces[random.bounded(int(std::size(pieces)))];
        QTextLayout layout(text);
        const auto read = [&](int start, int end) { return text.mid(start, end - start); };
        int told = 0;
        for (int position = 0; position < text.size(); ++position) {
            const auto end = CharacterCluster::endAfter(read, int(text.size()), position);
            if (!end)
                continue;
            ++told;
            ASSERT_EQ(*end, layout.nextCursorPosition(position, QTextLayout::SkipCharacters))
                << "round " << round << " at " << position << ": " << [&] {
                       QString units;
                       for (int i = std::max(0, position - 8); i < std::min(int(text.size()), position + 10); ++i)
                           units += QString::number(text.at(i).unicode(), 16) + QLatin1Char(' ');
                       return units.toStdString();
                   }();
        }
        EXPECT_GT(told, text.size() / 2) << round;
    }
    // Plain text tells everywhere, the last character included.
    const QString plain = QStringLiteral("plain words and more plain words");
    const auto read = [&](int start, int end) { return plain.mid(start, end - start); };
    for (int position = 0; position < plain.size(); ++position)
        EXPECT_EQ(CharacterCluster::endAfter(read, int(plain.size()), position), position + 1);
    EXPECT_FALSE(CharacterCluster::endAfter(read, int(plain.size()), int(plain.size())));
}
