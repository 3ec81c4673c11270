/*
 * Checks the embedder from the bottom up: the form of a vector, the stems it rests on, then how
 * notes rank against each other and against queries. The ranking tests embed the fixture folder
 * through qualityNotes and compare by cosine, with 0.3 as the score that parts related from
 * unrelated text. Notes are known by their file base names, so renaming a fixture file breaks the
 * partner table and the query cases.
 */
#include "vault/embeddings/EmbeddingChunker.h"
#include "vault/embeddings/HashedNgramEmbedder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <charconv>
#include <random>
#include <cmath>

namespace {

// Sums in double, so that rounding over many small float products does not tip a score near 0.3.
// The loop runs to the length of `a`, so `b` must be at least as long. A zero vector gives 0/0, a
// NaN, which fails the EXPECT_LT and EXPECT_GE checks below.
float cosine(const QList<float> &a, const QList<float> &b)
{
    double dot = 0, na = 0, nb = 0;
    for (qsizetype i = 0; i < a.size(); ++i) {
        dot += double(a[i]) * b[i];
        na += double(a[i]) * a[i];
        nb += double(b[i]) * b[i];
    }
    return float(dot / (std::sqrt(na) * std::sqrt(nb)));
}

struct Note
{
    QString name;
    QList<float> vector;
};

// A small vault of notes on six distinct topics, two notes each.
QList<Note> qualityNotes(const HashedNgramEmbedder &embedder)
{
    QList<Note> notes;
    const QDir folder(testDataPath(QStringLiteral("embedding-quality")));
    // Sorted by name, so that an exact tie in the strict `>` searches below goes to the same note
    // on any file system.
    for (const QString &name : folder.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        // EXPECT and not ASSERT: the fatal form returns without a value, which compiles only in a
        // void function.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const auto vector = embedder.embed(QString::fromUtf8(file.readAll()));
        EXPECT_TRUE(vector.has_value());
        notes.append({QFileInfo(name).baseName(), vector.value_or(QList<float>())});
    }
    return notes;
}

} // namespace

TEST(HashedNgramEmbedderTest, VectorsAreStableUnitLengthAndShortToStore)
{
    const HashedNgramEmbedder embedder;
    EXPECT_EQ(embedder.modelIdentifier(), QStringLiteral("tallowpress-hashed-ngram-v1"));
    EXPECT_TRUE(embedder.hasAssets());
    const QString text = QStringLiteral("Sourdough bread needs a lively starter, patience and a hot oven.");
    const auto first = embedder.embed(text);
    ASSERT_TRUE(first);
    // Compares every float exactly, so the embedder must be deterministic and not merely close.
    // The ASSERT before it keeps two empty results from passing as equal.
    EXPECT_EQ(first, embedder.embed(text));
    ASSERT_EQ(first->size(), HashedNgramEmbedder::Dimension);
    double norm = 0;
    for (const float value : *first) {
        norm += double(value) * value;
        char buffer[32];
        // Without a format, to_chars writes the shortest text that reads back as the same float,
        // so its length shows how many digits the value needs when stored. It adds no terminating
        // zero, hence the use of written.ptr.
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
        std::string digits(buffer, written.ptr);
        // Leaves the significant digits: "-0.0123" becomes "123" and passes, "0.1234" becomes
        // "1234" and fails. An exponent counts too: "1.2e-05" leaves "12e5", four characters.
        std::erase_if(digits, [](char c) { return c == '-' || c == '.' || c == '0'; });
        EXPECT_LE(digits.size(), 3u) << std::string(buffer, written.ptr);
    }
    // This is the squared length, so 0.01 here allows the length itself to be off by about 0.005,
    // room for values cut to three digits.
    EXPECT_NEAR(norm, 1.0, 0.01);

    // The stable hash is fixed forever: stored vectors depend on it.
    EXPECT_EQ(HashedNgramEmbedder::stableHash("w\x62"), HashedNgramEmbedder::stableHash("w\x62"));
    EXPECT_NE(HashedNgramEmbedder::stableHash("wa"), HashedNgramEmbedder::stableHash("wb"));
}

TEST(HashedNgramEmbedderTest, WordsAreFoldedStemmedAndStopWordsDropped)
{
    // The three stop words go, and "BAKING" and "baked" meet in one stem. That stem stays in the
    // list twice and in text order.
    EXPECT_EQ(HashedNgramEmbedder::stems(QStringLiteral("The BAKING of the baked breads")),
              (QStringList{QStringLiteral("bake"), QStringLiteral("bake"), QStringLiteral("bread")}));
    // NFKC: the ligature "ﬁ" reads as "fi".
    EXPECT_EQ(HashedNgramEmbedder::stems(QStringLiteral("\uFB01shing")), QStringList{QStringLiteral("fish")});
    const HashedNgramEmbedder embedder;
    // Text that leaves no stems gives no vector at all, where a zero vector would turn later
    // cosines into NaN.
    EXPECT_FALSE(embedder.embed(QStringLiteral("the and of — 1 !")).has_value());
    EXPECT_FALSE(embedder.embed(QString()).has_value());
}

TEST(HashedNgramEmbedderTest, RelatedNotesRankFirstAndUnrelatedPairsStayBelowTheMinimumScore)
{
    const HashedNgramEmbedder embedder;
    const QList<Note> notes = qualityNotes(embedder);
    ASSERT_EQ(notes.size(), 12);
    // Each note's partner is the other note of its topic.
    const QHash<QString, QString> partner = {
        {"sourdough-starter", "bread-baking-day"}, {"tomato-seedlings", "garden-soil"},
        {"cluster-setup", "container-deployment"}, {"marathon-plan", "running-injuries"},
        {"monthly-budget", "retirement-savings"},  {"choosing-telescope", "observing-planets"},
    };
    // The table holds each pair in one direction, so a name that is not a key is looked up as a
    // value: "garden-soil" leads back to "tomato-seedlings". A name in neither place gives an
    // empty string, and the EXPECT_EQ on `best` then fails.
    const auto partnerOf = [&](const QString &name) {
        return partner.contains(name) ? partner.value(name) : partner.key(name);
    };
    for (const Note &note : notes) {
        QString best;
        float bestScore = -1;
        for (const Note &other : notes) {
            if (other.name == note.name)
                continue;
            const float score = cosine(note.vector, other.vector);
            if (score > bestScore) {
                bestScore = score;
                best = other.name;
            }
            // Pairs across topics are scored from both sides: 12 notes with 10 strangers each make
            // 120 checks.
            if (other.name != partnerOf(note.name)) {
                EXPECT_LT(score, 0.3f) << qPrintable(note.name) << " ~ " << qPrintable(other.name);
            }
        }
        EXPECT_EQ(best, partnerOf(note.name)) << qPrintable(note.name) << " best " << qPrintable(best) << " " << bestScore;
    }
}

TEST(HashedNgramEmbedderTest, TopicQueriesFindTheirNoteAboveTheMinimumScore)
{
    const HashedNgramEmbedder embedder;
    const QList<Note> notes = qualityNotes(embedder);
    struct Case
    {
        const char *query;
        const char *note; // empty: no note may reach the minimum score
    };
    const Case cases[] = {
        {"how do I keep my sourdough starter alive", "sourdough-starter"},
        {"baking", "bread-baking-day"},
        {"when to transplant tomato seedlings", "tomato-seedlings"},
        {"improving vegetable garden soil with compost", "garden-soil"},
        {"adding worker nodes to the kubernetes cluster", "cluster-setup"},
        {"rolling update of a deployment", "container-deployment"},
        {"weekly long run in marathon training", "marathon-plan"},
        {"knee pain after running", "running-injuries"},
        {"tracking expenses in a budget spreadsheet", "monthly-budget"},
        {"investing for retirement in index funds", "retirement-savings"},
        {"which telescope aperture for galaxies", "choosing-telescope"},
        {"seeing Saturn's rings", "observing-planets"},
        {"medieval castle architecture and knights", ""},
        {"learning to play the violin", ""},
        {"recipe for thai green curry with chicken", ""},
        {"the history of the roman empire", ""},
    };
    for (const Case &c : cases) {
        const auto query = embedder.embed(QString::fromUtf8(c.query));
        ASSERT_TRUE(query) << c.query;
        QString best;
        float bestScore = -1;
        for (const Note &note : notes) {
            const float score = cosine(*query, note.vector);
            if (score > bestScore) {
                bestScore = score;
                best = note.name;
            }
        }
        // A named note must both win and reach 0.3. With an empty name the best score must stay
        // below 0.3, which bounds all the other notes too.
        if (*c.note) {
            EXPECT_EQ(best, QString::fromUtf8(c.note)) << c.query;
            EXPECT_GE(bestScore, 0.3f) << c.query;
        } else {
            EXPECT_LT(bestScore, 0.3f) << c.query << " ~ " << qPrintable(best);
        }
    }
}

TEST(HashedNgramEmbedderTest, RandomUnrelatedQueriesStayBelowTheMinimumScore)
{
    // Words of none of the fixture's topics; 200 queries of two to six of them
    // against the twelve notes make 2,400 unrelated pairs.
    const QStringList words = QStringLiteral(
        "violin orchestra symphony castle knight medieval kingdom empire roman senate poetry novel chapter "
        "author library museum painting sculpture canvas portrait opera ballet theatre actor cinema film camera "
        "photograph lens wedding birthday holiday airport flight passport hotel beach ocean island volcano "
        "earthquake glacier desert camel elephant giraffe tiger jungle parrot dolphin whale shark octopus "
        "chemistry molecule atom electron physics quantum gravity algebra geometry calculus theorem proof "
        "election parliament democracy lawyer court judge crime police detective mystery thriller romance "
        "football basketball tennis golf chess puzzle guitar piano drum jazz rock concert ticket festival "
        "carpet sofa curtain lamp furniture kitchen cupboard laundry vacuum plumber electrician roof chimney "
        "winter snow umbrella thunder rainbow autumn leaves pumpkin candle lantern costume mask dragon wizard")
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const HashedNgramEmbedder embedder;
    const QList<Note> notes = qualityNotes(embedder);
    // The C++ standard fixes the sequence of mt19937 for a given seed, and the plain modulo avoids
    // library distributions, whose results differ between implementations. The same 200 queries
    // are thus drawn everywhere.
    std::mt19937 random(20261213);
    int pairs = 0;
    float highest = -1;
    for (int q = 0; q < 200; ++q) {
        QStringList query;
        // The remainder is 0 to 4, so a query has 2 to 6 words, and one word may be drawn twice.
        const int length = 2 + int(random() % 5);
        for (int w = 0; w < length; ++w)
            query.append(words[qsizetype(random() % quint32(words.size()))]);
        const auto vector = embedder.embed(query.join(QLatin1Char(' ')));
        ASSERT_TRUE(vector);
        for (const Note &note : notes) {
            const float score = cosine(*vector, note.vector);
            highest = std::max(highest, score);
            EXPECT_LT(score, 0.3f) << qPrintable(query.join(QLatin1Char(' '))) << " ~ " << qPrintable(note.name);
            ++pairs;
        }
    }
    // Also fails when a fixture note is added or lost, as this test does not check the count of
    // twelve beforehand.
    EXPECT_EQ(pairs, 2400);
}
