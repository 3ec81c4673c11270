/*
 * Checks how recognised speech is joined into live text and cut into segments to hand on. Partial
 * results replace one another until a final result, a pause check or the stop turns them into a
 * segment. The number passed with a result is matched against the transcript's generation, which
 * goes up when a pause hands an utterance on but not at an ordinary final. Times are passed in, so
 * pauses are tested without waiting.
 */
#include "voice/DictationTranscript.h"

#include <gtest/gtest.h>

namespace {

const QDateTime start(QDate(2026, 3, 14), QTime(9, 0));

QDateTime at(double seconds)
{
    return start.addMSecs(qint64(seconds * 1000));
}

QString characters(int count)
{
    // Letters without blanks, so trimming cannot change the length under test.
    return QString(count, QLatin1Char('a'));
}

TEST(DictationTranscript, FinalsBecomeSegmentsThatEachBeginWithASpace)
{
    DictationTranscript dictation;
    dictation.reset(start);
    EXPECT_EQ(dictation.final(0, QStringLiteral("Hello"), at(1)), QStringLiteral(" Hello"));
    EXPECT_EQ(dictation.liveText(), QStringLiteral("Hello"));

    EXPECT_TRUE(dictation.partial(0, QStringLiteral("how are"), at(2)));
    EXPECT_EQ(dictation.liveText(), QStringLiteral("Hello how are"));
    EXPECT_EQ(dictation.finalizedText(), QStringLiteral("Hello"));

    // The final replaces the partial "how are" rather than adding to it, and still carries number
    // 0, as a final leaves the generation alone.
    EXPECT_EQ(dictation.final(0, QStringLiteral("how are you"), at(3)), QStringLiteral(" how are you"));
    EXPECT_EQ(dictation.finalizedText(), QStringLiteral("Hello how are you"));
    EXPECT_EQ(dictation.liveText(), QStringLiteral("Hello how are you"));

    // An empty final is not a segment and changes nothing handed on.
    EXPECT_EQ(dictation.final(0, QStringLiteral(" \n"), at(4)), std::nullopt);
    EXPECT_EQ(dictation.finalizedText(), QStringLiteral("Hello how are you"));

    // The stop returns what was still being heard, trimmed, and clears.
    dictation.partial(0, QStringLiteral("  fine\n"), at(5));
    EXPECT_EQ(dictation.stop(), QStringLiteral(" fine"));
    EXPECT_TRUE(dictation.liveText().isEmpty());
    EXPECT_TRUE(dictation.finalizedText().isEmpty());
    EXPECT_EQ(dictation.stop(), std::nullopt);
}

struct PauseCase
{
    int length;       // characters in the utterance being heard
    double quietFor;  // seconds since its last result
    bool handedOn;
};

// Both limits are tested on either side: more than 30 characters need at least 3 seconds of quiet,
// and more than 300 need none.
TEST(DictationTranscript, APauseHandsALongEnoughUtteranceOn)
{
    const PauseCase cases[] = {
        {31, 3.0, true},
        {31, 2.9, false},
        {30, 100, false},  // 30 characters never go on a pause
        {301, 0, true},    // 301 go at the next check, pause or not
        {300, 0, false},
        {0, 100, false},
    };
    for (const PauseCase &c : cases) {
        DictationTranscript dictation;
        dictation.reset(start);
        // Length 0 stands for nothing heard at all, so no partial is sent.
        if (c.length > 0)
            dictation.partial(0, characters(c.length), at(1));
        // The partial came at second 1, so a quiet of 3.0 means a check at second 4.
        const std::optional<QString> segment = dictation.checkPause(at(1 + c.quietFor));
        EXPECT_EQ(segment.has_value(), c.handedOn) << c.length << " after " << c.quietFor;
        EXPECT_EQ(dictation.generation(), c.handedOn ? 1 : 0);
        if (c.handedOn) {
            EXPECT_EQ(*segment, QLatin1Char(' ') + characters(c.length));
            EXPECT_EQ(dictation.finalizedText(), characters(c.length));
        }
    }
}

TEST(DictationTranscript, ResultsOfAnUtteranceAlreadyHandedOnAreDropped)
{
    DictationTranscript dictation;
    dictation.reset(start);
    const QString spoken = QStringLiteral("this sentence is long enough to go on");
    dictation.partial(0, spoken, at(0));
    ASSERT_EQ(dictation.checkPause(at(3)), QLatin1Char(' ') + spoken);

    // The recogniser's own end of that utterance, and late words of it.
    EXPECT_EQ(dictation.final(0, spoken + QStringLiteral(" now"), at(3.1)), std::nullopt);
    EXPECT_FALSE(dictation.partial(0, QStringLiteral("now"), at(3.1)));
    EXPECT_EQ(dictation.liveText(), spoken);

    EXPECT_TRUE(dictation.partial(1, QStringLiteral("next"), at(4)));
    EXPECT_EQ(dictation.liveText(), spoken + QStringLiteral(" next"));
    // Just the utterance of generation 1 is returned, since the sentence before it already went
    // out as a segment.
    EXPECT_EQ(dictation.stop(), QStringLiteral(" next"));
}

} // namespace
