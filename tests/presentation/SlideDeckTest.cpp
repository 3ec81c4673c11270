// Cutting documents into slides and cards, the pages they become, and the
// review store beside the document.
#include "presentation/SlideDeck.h"
#include "presentation/SlidePage.h"
#include "presentation/SpacedRepetitionManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Opens with WriteOnly, which truncates, so a second call on the same path replaces the whole
// content; the review store tests use that to plant a file of their own. The QFile closes and
// flushes when it goes out of scope, so the bytes are on disk before the caller gets the path
// back.
QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Parses with an empty file path, so no file name or file date can reach the title slide. In
// slides mode the list starts with that title slide; in flash card mode it holds the questions and
// no title.
QStringList deckOf(const char *markdown, PlayMode mode = PlayMode::slides)
{
    return SlideDeck::parseDocument(QString::fromUtf8(markdown), QString(), mode).cards;
}

} // namespace

// Each row is a document and the slides it must give. A cut by dividers drops the divider line,
// while a cut by headings leaves dividers in the text, as the "---" that ends the "## One" slide
// shows.
TEST(SlideDeckTest, SectionsAndTheirCut)
{
    const struct
    {
        // In the fifth row "- - -" and "--" stay in the text of the first slide, while "***",
        // "___" and "-----" cut. In the sixth, "---" right under "Para" would be a heading
        // underline in Markdown, yet here it divides.
        const char *markdown;
        QStringList slides; // after the title slide
    } rows[] = {
        {"One\n---\nTwo\n---\nSix", {"One", "Two", "Six"}},
        {"Intro\n---\nA\n---\nB", {"Intro", "A", "B"}},
        // One divider: the heading cut is asked, and a tie keeps the dividers.
        {"A\n---\nB", {"A", "B"}},
        // Two divider sections, three heading sections: the headings win.
        {"# T\n## One\ntext\n---\n## Two\nmore", {"# T", "## One\ntext\n---", "## Two\nmore"}},
        // Divider lines: blanks inside, two dashes, asterisks, underscores, setext.
        {"a\n- - -\nb\n--\nc\n***\nd\n___\ne\n-----\nf", {"a\n- - -\nb\n--\nc", "d", "e", "f"}},
        {"Para\n---\nx\n---\ny", {"Para", "x", "y"}},
        // Fences: dashes inside never cut; three opened, four closes; four not closed by three.
        {"a\n```\n---\n````\n---\nb\n---\nc", {"a\n```\n---\n````", "b", "c"}},
        {"a\n````md\n---\n```\n---\n````\n---\nb\n---\nc", {"a\n````md\n---\n```\n---\n````", "b", "c"}},
        // Front matter swallows everything to the next line starting with "---".
        {"---\nfirst\n---\nsecond\n---\nthird\n---\nfourth", {"second", "third", "fourth"}},
        // CR LF: the divider keeps its CR and does not cut.
        {"a\r\n---\r\nb", {"a\r\n---\r\nb"}},
    };
    for (const auto &row : rows) {
        const QStringList slides = deckOf(row.markdown);
        // Without this stop an empty deck would pass for a row without slides, because mid(1) of
        // an empty list is simply an empty list.
        ASSERT_FALSE(slides.isEmpty());
        // The title slide depends on headings and front matter and has its own test, so mid(1)
        // drops it and compares just the sections.
        EXPECT_EQ(slides.mid(1), row.slides) << row.markdown;
    }
    // 70 % in one of three sections: headings are used only when they give more.
    const QString big = QStringLiteral("x").repeated(70);
    // The first section holds 70 of the 72 characters outside the dividers, a very uneven cut.
    // There is no heading to cut at instead, so the three divider sections stay.
    const QString text = big + QStringLiteral("\n---\nB\n---\nC");
    EXPECT_EQ(SlideDeck::chooseSections(text).size(), 3);
    // The same uneven text, now with four "## " headings before the first divider. Four heading
    // sections beat three divider sections, and both dividers end up as text inside section "d".
    const QString withHeadings = QStringLiteral("## a\n") + big + QStringLiteral("\n## b\n1\n## c\n2\n## d\n3\n---\nB\n---\nC");
    EXPECT_EQ(SlideDeck::chooseSections(withHeadings).size(), 4);
}

// Shows where the title slide takes its parts from: front matter first, then a heading in the
// text, then the file name, and "Untitled" when there is none of them. The line below it comes
// from front matter or, failing that, from the file's date.
TEST(SlideDeckTest, TitleSlides)
{
    QTemporaryDir dir;
    const QString file = writeFile(dir.filePath(QStringLiteral("notes.md")), "x");
    // The expected date is read back from the file just written and formatted with the default
    // locale, so the test holds on any day and under any language setting.
    const QString date = QLocale().toString(QFileInfo(file).lastModified().date(), QLocale::LongFormat);
    const struct
    {
        // In the front matter row the ".md" goes from the title but its quotes stay, and the tag
        // list loses its brackets. An empty "title:" counts as no title, so "# H" is used. The
        // heading search takes the first "# " line even when it stands in a fence.
        const char *markdown;
        // When false, the slide is asked for with an empty path, as for a document that was never
        // saved.
        bool withFile;
        QString expected;
    } rows[] = {
        {"", false, "# Untitled"},
        {"", true, "# notes\n\n" + date},
        {"Text", true, "# notes\n\n" + date},
        {"---\nTitle: \"Deck.md\"\nAuthor: Ann\ntags: [a, b]\n---\nbody", false, "# \"Deck\"\n\nAnn  \u00b7  a, b"},
        {"---\ndate: 2024\n---\n# Real", true, "# Real\n\n2024"},
        {"```\n# Fenced\n```\n# Real", false, "# Fenced"},
        {"---\ntitle:\n:weird: yes\n---\n# H", false, "# H"},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SlideDeck::titleSlide(QString::fromUtf8(row.markdown), row.withFile ? file : QString()), row.expected)
            << row.markdown;
    // An empty document still has its title slide, so a slide show has something to display. A
    // flash card deck gets no title, so the same document gives an empty list, which code that
    // indexes into the cards must expect.
    EXPECT_EQ(deckOf(""), QStringList{"# Untitled"});
    EXPECT_TRUE(deckOf("", PlayMode::flashCards).isEmpty());
}

TEST(SlideDeckTest, QuestionsAndAnswers)
{
    const struct
    {
        const char *section;
        FlashCard card;
    } rows[] = {
        {"Q?\n???\nA.", {"Q?", "A."}},
        {"Q?\n??? \nA.", {"Q?", "A."}},
        {"Q?\n???", {"Q?\n???", ""}},
        {"Q?\n???\n  ", {"Q?\n???\n  ", ""}},
        {"Only a question", {"Only a question", ""}},
        {"Q\r\n???\r\nA", {"Q\r\n???\r\nA", ""}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(SlideDeck::splitQuestionAnswer(QString::fromUtf8(row.section)), row.card) << row.section;

    const SlideDeckContent deck = SlideDeck::parseDocument(QStringLiteral("Q1\n???\nA1\n---\nQ2\n---\nQ3\n???\nA3"),
                                                           QString(), PlayMode::flashCards);
    // In flash card mode the cards list holds the question sides, index for index with flashCards,
    // so one position serves both lists.
    EXPECT_EQ(deck.cards, (QStringList{"Q1", "Q2", "Q3"}));
    EXPECT_EQ(deck.flashCards.at(2), (FlashCard{"Q3", "A3"}));
}

TEST(SlideDeckTest, ShuffleIsAPermutation)
{
    // A fixed seed gives the same orders on each run, so a failure can be repeated.
    QRandomGenerator random(7);
    // 0 and 1 are the edges where a shuffle has nothing to swap; 0 must give an empty list.
    for (int count : {0, 1, 2, 10}) {
        const QList<int> order = SlideDeck::shuffledOrder(count, random);
        ASSERT_EQ(order.size(), count);
        // Sorting a copy must give 0, 1, 2 and so on up to count - 1. A lost or doubled index
        // would leave a gap, so no card is skipped or shown twice. That the order differs from the
        // original is not asked, since a shuffle may return it unchanged.
        QList<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(sorted.at(i), i);
    }
}

TEST(SlidePageTest, PagesFollowLayoutZoomAndContent)
{
    // This text has no formula and no diagram, so the page made from it must carry neither the
    // KaTeX nor the Mermaid parts, as the checks for absent strings below ask.
    const QString plain = SlidePage::markdownToHTML(QStringLiteral("# Hi\n\ntext"), std::nullopt);
    const QString card = SlidePage::slidePageHTML(plain, PresentationLayout::card, 1.0);
    EXPECT_TRUE(card.contains(QLatin1String("max-width: 700px !important")));
    // The font size is 1.3 em times the zoom, written with two decimals: zoom 1.0 gives 1.30em
    // here and zoom 2.0 gives 2.60em further down.
    EXPECT_TRUE(card.contains(QLatin1String("font-size: 1.30em")));
    EXPECT_TRUE(card.contains(QLatin1String("fromDocument('getElementById')('scrollHint')")));
    EXPECT_FALSE(card.contains(QLatin1String("mermaid.initialize")));
    EXPECT_FALSE(card.contains(QLatin1String("katex.render")));
    EXPECT_FALSE(card.contains(QLatin1String(".katex")));
    EXPECT_TRUE(SlidePage::slidePageHTML(plain, PresentationLayout::wide, 0.5).contains(QLatin1String("100% !important")));

    // CSS wants a full stop whatever the user's locale says.
    const QLocale before;
    // German writes a decimal comma, so a number formatted with the default locale would come out
    // as "2,60em", which is not a valid CSS length and would be ignored.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_TRUE(SlidePage::slidePageHTML(plain, PresentationLayout::standard, 2.0).contains(QLatin1String("2.60em")));
    // The default locale belongs to the whole process, so it is put back before other tests format
    // dates or numbers with it.
    QLocale::setDefault(before);

    const QString math = SlidePage::markdownToHTML(QStringLiteral("$$x^2$$ and $y$"), std::nullopt);
    // The last argument is a nonce for the page's scripts. Under a content policy that asks for
    // one, a browser refuses inline scripts without it, so the page must not contain a bare script
    // tag either.
    const QString mathPage = SlidePage::slidePageHTML(math, PresentationLayout::standard, 1.0, QStringLiteral("n0nce"));
    EXPECT_TRUE(mathPage.contains(QLatin1String("katex.render")));
    EXPECT_TRUE(mathPage.contains(QLatin1String("<script nonce=\"n0nce\">")));
    EXPECT_FALSE(mathPage.contains(QLatin1String("<script>")));
    const QString diagram = SlidePage::markdownToHTML(QStringLiteral("```mermaid\ngraph TD; A-->B\n```"), std::nullopt);
    EXPECT_TRUE(SlidePage::slidePageHTML(diagram, PresentationLayout::standard, 1.0).contains(QLatin1String("mermaid.initialize")));
    // An embedded PDF's pages come near the view only, as in the preview.
    const QString pdfEmbed = QStringLiteral("<div class=\"embed-pdf\"><img data-page-src=\"tallowpress://preview/a.pdf\"></div>");
    EXPECT_TRUE(SlidePage::slidePageHTML(pdfEmbed, PresentationLayout::standard, 1.0).contains(QLatin1String("'data-page-src'")));
    // The plain card page from the top is used again as the counterpart: without an embedded PDF
    // the page loading script is left out.
    EXPECT_FALSE(card.contains(QLatin1String("'data-page-src'")));

    // Raw HTML is sanitized as in the preview.
    const QString hostile = SlidePage::markdownToHTML(QStringLiteral("<img src=x onerror=alert(1)><script>x()</script>"),
                                                      std::nullopt);
    EXPECT_FALSE(hostile.contains(QLatin1String("onerror")));
    EXPECT_FALSE(hostile.contains(QLatin1String("<script")));
}

// Covers the markup of a single item by index and answer state, then the folder against which a
// slide's relative links and images are resolved.
TEST(SlidePageTest, CardBlocks)
{
    SlideDeckContent deck;
    deck.flashCards = {{"Q", "A"}, {"Q2", ""}};
    // The deck is built by hand, so both lists must be filled alike: cards repeats the question
    // sides in the order of flashCards.
    deck.cards = {"Q", "Q2"};
    // Before the reveal the answer is not in the markup at all, rather than being present and
    // hidden by a style.
    EXPECT_FALSE(SlidePage::itemFragment(deck, 0, false, std::nullopt).contains(QLatin1String("flashcard-answer")));
    const QString revealed = SlidePage::itemFragment(deck, 0, true, std::nullopt);
    EXPECT_TRUE(revealed.contains(QLatin1String("flashcard-question")));
    EXPECT_TRUE(revealed.contains(QLatin1String("flashcard-divider")));
    EXPECT_TRUE(revealed.contains(QLatin1String("flashcard-answer")));
    // The second card has no answer. Revealing it must not draw a divider with nothing below it.
    EXPECT_FALSE(SlidePage::itemFragment(deck, 1, true, std::nullopt).contains(QLatin1String("flashcard-divider")));
    // Index 0 is already past the end of an empty deck; the result is an empty fragment, not a
    // read out of range.
    EXPECT_TRUE(SlidePage::itemFragment(SlideDeckContent{}, 0, false, std::nullopt).isEmpty());

    QTemporaryDir dir;
    // Neither the "sub" folder nor the note exists on disk: the base folder is worked out from the
    // path alone.
    const QString note = dir.filePath(QStringLiteral("sub/n.md"));
    EXPECT_EQ(SlidePage::baseFolder(note, QUrl::fromLocalFile(dir.path())), QUrl::fromLocalFile(dir.filePath("sub")));
    // The second argument is a fallback. It counts when there is no file path, and without either
    // of them there is no base folder at all.
    EXPECT_EQ(SlidePage::baseFolder(QString(), QUrl::fromLocalFile(dir.path())), QUrl::fromLocalFile(dir.path()));
    EXPECT_FALSE(SlidePage::baseFolder(QString(), std::nullopt));
}

// A card shows what its text says: a sheet or script written in it goes
// with its body, a wikilink's name is the text typed.
TEST(SlidePageTest, ACardsMarkupShowsNoBodyOfWhatWentAndNamesLinksAsTyped)
{
    SlideDeckContent deck;
    // Three traps in one card: a style sheet with a body, a script with a body, and a wikilink
    // whose name looks like an image tag.
    deck.flashCards = {{"Q <style>p { color: red }</style> [[<img src=x onerror=a>]]",
                        "A <script>alert(1)</script> end"}};
    deck.cards = {deck.flashCards.constFirst().question};
    // The result must be the same on both paths, with and without the styles, so neither may leave
    // the text of a removed element behind.
    for (const bool withoutStyles : {false, true}) {
        const QString card = SlidePage::itemFragment(deck, 0, true, std::nullopt, withoutStyles);
        EXPECT_FALSE(card.contains(QLatin1String("color: red"))) << card.toStdString();
        EXPECT_FALSE(card.contains(QLatin1String("alert(1)"))) << card.toStdString();
        EXPECT_FALSE(card.contains(QLatin1String("<img"))) << card.toStdString();
        // The link's name appears escaped right before the closing tag, so the reader sees the
        // characters that were typed and the browser makes no image of them.
        EXPECT_TRUE(card.contains(QLatin1String("&lt;img src=x onerror=a&gt;</a>"))) << card.toStdString();
        // The text after the script must survive: removing the element must not swallow the rest
        // of the answer.
        EXPECT_TRUE(card.contains(QLatin1String(" end"))) << card.toStdString();
    }
}

// Ids are the keys of the review file. If the way they are computed changed, saved progress would
// no longer match its cards.
TEST(SpacedRepetitionTest, CardIds)
{
    const struct
    {
        QString question;
        const char *id;
    } rows[] = {
        {"", "0"}, {"a", "61"}, {"What is 2+2?", "1fe5b6154dc98640"}, {QStringLiteral("caf\u00e9"), "5a0c60e"},
    };
    // Each card gets the answer "x", yet the empty question still has id 0: the answer is no part
    // of the id, so correcting an answer keeps the card's progress.
    for (const auto &row : rows)
        EXPECT_EQ(SpacedRepetitionManager::cardId({row.question, "x"}), QString::fromUtf8(row.id));
    // The limit counts characters, not bytes: 200 of these letters take 400 bytes in UTF-8. A
    // letter at place 201 no longer changes the id, while one at place 200 does. Two cards that
    // share their first 200 characters therefore share one review record.
    const QString long200 = QStringLiteral("\u00e9").repeated(200);
    EXPECT_EQ(SpacedRepetitionManager::cardId({long200 + "A", ""}), SpacedRepetitionManager::cardId({long200 + "B", ""}));
    EXPECT_NE(SpacedRepetitionManager::cardId({long200.left(199) + "A", ""}),
              SpacedRepetitionManager::cardId({long200.left(199) + "B", ""}));
}

TEST(SpacedRepetitionTest, SchedulingExamples)
{
    QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    // An empty document path gives a store without a file. The clock is a function that reads the
    // local variable, so a test moves time by assigning to it.
    SpacedRepetitionManager store(QString(), [&now] { return now; });
    const auto rate = [&](const char *id, ReviewRating rating) { return store.review(QString::fromUtf8(id), rating); };
    EXPECT_EQ(rate("g", ReviewRating::good).interval, 1);
    EXPECT_EQ(rate("g", ReviewRating::good).interval, 6);
    // The first two good ratings have the fixed intervals 1 and 6. From the third on the last
    // interval is multiplied by the ease factor: 6 * 2.5 = 15 days.
    const CardReviewState third = rate("g", ReviewRating::good);
    EXPECT_EQ(third.interval, 15);
    // A good rating leaves the ease at its starting value, 2.5; easy adds 0.15 and hard takes 0.15
    // away, as the next cards show.
    EXPECT_DOUBLE_EQ(third.easeFactor, 2.5);
    EXPECT_EQ(third.nextReviewDate, now.addDays(15));

    // A first easy rating jumps straight to 4 days instead of 1.
    const CardReviewState easy = rate("e", ReviewRating::easy);
    EXPECT_EQ(easy.interval, 4);
    EXPECT_DOUBLE_EQ(easy.easeFactor, 2.65);
    const CardReviewState hard = rate("h", ReviewRating::hard);
    EXPECT_EQ(hard.interval, 1);
    EXPECT_DOUBLE_EQ(hard.easeFactor, 2.35);
    for (int i = 0; i < 10; ++i)
        rate("a", ReviewRating::again);
    // Repeated failures lower the ease down to a floor of 1.3, so a card that is learned again
    // later still gets growing intervals. The count of repetitions goes back to 0.
    EXPECT_DOUBLE_EQ(store.cardStates().value("a").easeFactor, 1.3);
    EXPECT_EQ(store.cardStates().value("a").repetitions, 0);

    // Long runs stop at the cap instead of overflowing.
    for (int i = 0; i < 60; ++i)
        rate("long", ReviewRating::easy);
    // Even an interval that merely doubled from 4 would leave the range of a 32-bit integer in 29
    // steps, so sixty ratings are more than enough to reach the cap.
    EXPECT_EQ(store.cardStates().value("long").interval, SpacedRepetitionManager::longestInterval);
}

TEST(SpacedRepetitionTest, ACalendarDayAcrossADaylightSavingChange)
{
    // The time zone belongs to the process, so the old value is kept and put back at the end.
    const QByteArray oldZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    // The C library may keep the zone it has already read; tzset makes it look at the changed
    // variable.
    tzset();
    // 30 March 2024 at 12:00 in Berlin; the clocks go forward that night.
    QDateTime now(QDate(2024, 3, 30), QTime(12, 0));
    SpacedRepetitionManager store(QString(), [&now] { return now; });
    const CardReviewState state = store.review(QStringLiteral("x"), ReviewRating::good);
    // The checks use EXPECT and not ASSERT, so the test runs on to the lines that restore the time
    // zone even when one of them fails.
    EXPECT_EQ(state.nextReviewDate.toLocalTime().time(), QTime(12, 0));
    EXPECT_EQ(state.nextReviewDate.toLocalTime().date(), QDate(2024, 3, 31));
    // An interval counts calendar days, not blocks of 24 hours. This night is one hour short, so
    // noon to noon is 23 hours; adding 86400 seconds would land on 13:00.
    EXPECT_EQ(now.secsTo(state.nextReviewDate), 23 * 3600);
    // qgetenv gives an empty array for a variable that is not set. Writing that back would set TZ
    // to an empty string, which is not the same as leaving it out.
    if (oldZone.isEmpty())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldZone);
    tzset();
}

TEST(SpacedRepetitionTest, StudyOrderAndDueCount)
{
    QDateTime now(QDate(2026, 3, 1), QTime(10, 0));
    SpacedRepetitionManager store(QString(), [&now] { return now; });
    const QList<FlashCard> cards = {{"new1", ""}, {"rated", ""}, {"new2", ""}, {"old", ""}};
    // A card without a record counts as due, so a fresh deck is due as a whole.
    EXPECT_EQ(store.dueCount(cards), 4);
    store.review(SpacedRepetitionManager::cardId(cards.at(1)), ReviewRating::good); // due tomorrow
    // The clock is set back to backdate the next rating: "again" makes the card due one day later,
    // three days ago plus one, which is two days ago once the clock returns.
    now = now.addDays(-3);
    store.review(SpacedRepetitionManager::cardId(cards.at(3)), ReviewRating::again); // due two days ago
    now = now.addDays(3);
    // The two new cards and the overdue one are due; the card rated good waits until tomorrow.
    EXPECT_EQ(store.dueCount(cards), 3);
    QList<int> order = {0, 1, 2, 3};
    // New cards compare as equal, so the sort has to be stable to keep them in document order, 0
    // before 2.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return store.isOrderedBefore(cards.at(a), cards.at(b), now); });
    // New cards come first, then the overdue one, then the one that is not due yet.
    EXPECT_EQ(order, (QList<int>{0, 2, 3, 1}));
}

TEST(SpacedRepetitionTest, TheFileBesideTheDocument)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("notes.final.md"));
    // The file name is hidden by a leading dot and loses just the last suffix: "notes.final.md"
    // keeps its "final".
    const QString reviews = dir.filePath(QStringLiteral(".notes.final.flashcards.json"));
    EXPECT_EQ(SpacedRepetitionManager::reviewFilePath(document), reviews);
    {
        // This store is gone before the next one is made, so the record found there can have come
        // only from the file.
        SpacedRepetitionManager store(document);
        store.review(QStringLiteral("61"), ReviewRating::good);
    }
    SpacedRepetitionManager reread(document);
    ASSERT_TRUE(reread.cardStates().contains(QStringLiteral("61")));
    EXPECT_EQ(reread.cardStates().value(QStringLiteral("61")).interval, 1);

    // One record without "interval" is kept through a save; the good one loads.
    QJsonObject records = QJsonDocument::fromJson([&] {
                              QFile f(reviews);
                              f.open(QIODevice::ReadOnly);
                              return f.readAll();
                          }()).object();
    records.insert(QStringLiteral("bad"), QJsonObject{{QStringLiteral("easeFactor"), 2.5}});
    writeFile(reviews, QJsonDocument(records).toJson(QJsonDocument::Compact));
    SpacedRepetitionManager partial(document);
    // The incomplete record is not offered as a state, but it must not be lost either: the rating
    // below forces a save, and that save has to carry it along.
    EXPECT_EQ(partial.cardStates().size(), 1);
    partial.review(QStringLiteral("62"), ReviewRating::easy);
    QFile written(reviews);
    written.open(QIODevice::ReadOnly);
    const QJsonObject after = QJsonDocument::fromJson(written.readAll()).object();
    EXPECT_TRUE(after.contains(QStringLiteral("bad")));
    EXPECT_TRUE(after.contains(QStringLiteral("61")));
    EXPECT_TRUE(after.contains(QStringLiteral("62")));
    written.close();

    // A file that is no JSON object is set aside before the first save.
    writeFile(reviews, "not json");
    SpacedRepetitionManager fresh(document);
    // Unreadable content counts as an empty store, so studying can go on.
    EXPECT_TRUE(fresh.cardStates().isEmpty());
    fresh.review(QStringLiteral("61"), ReviewRating::good);
    // The old bytes move to a second name before new ones are written, so text the store could not
    // read can still be recovered by hand.
    QFile aside(reviews + QStringLiteral(".unreadable"));
    ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
    EXPECT_EQ(aside.readAll(), QByteArray("not json"));

    fresh.resetProgress();
    // Resetting deletes the file instead of writing an empty one, and clears the states in memory
    // with it.
    EXPECT_FALSE(QFileInfo::exists(reviews));
    EXPECT_TRUE(fresh.cardStates().isEmpty());
}

// Keys and numbers the store did not write itself: a key with quotes and
// other characters JSON must escape is written back as valid JSON; a number
// out of the store's own range (an interval of 1e300, a negative count, a
// date millions of years away) sets its record aside, kept in the file as it
// was, instead of overflowing.
TEST(SpacedRepetitionTest, HostileKeysAndNumbersRoundTrip)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("deck.md"));
    const QString reviews = SpacedRepetitionManager::reviewFilePath(document);
    // A complete and valid record. The rows below change or add one member each, so a rejected
    // record can be blamed on that member alone.
    const QJsonObject good{{QStringLiteral("easeFactor"), 2.5},
                           {QStringLiteral("interval"), 6},
                           {QStringLiteral("repetitions"), 2},
                           {QStringLiteral("nextReviewDate"), 7.5e8}};
    // Works on a copy of the good record. "lastReviewDate" is not in the original, so for that row
    // insert adds a member instead of replacing one.
    const auto with = [&](const char *member, double value) {
        QJsonObject record = good;
        record.insert(QString::fromLatin1(member), value);
        return record;
    };
    // Each key breaks a writer that pastes strings into JSON without escaping: quotes, a backslash
    // with a line break, letters outside ASCII with a character outside the basic plane, and a key
    // that would close the object early.
    const QStringList hostileKeys{QStringLiteral("a\"b"), QStringLiteral("back\\slash\n"),
                                  QStringLiteral("caf\u00e9 \U0001F600"), QStringLiteral("\"}]")};
    const struct
    {
        const char *key;
        QJsonObject record;
    } outOfRange[] = {
        {"1", with("interval", 1e300)},
        {"2", with("interval", -1)},
        {"3", with("repetitions", -3)},
        {"4", with("easeFactor", 1e300)},
        {"5", with("easeFactor", 0)},
        {"6", with("nextReviewDate", 1e300)},
        {"7", with("lastReviewDate", -1e300)},
    };
    QJsonObject stored;
    for (const QString &key : hostileKeys)
        stored.insert(key, good);
    for (const auto &row : outOfRange)
        stored.insert(QString::fromLatin1(row.key), row.record);
    writeFile(reviews, QJsonDocument(stored).toJson());

    SpacedRepetitionManager store(document);
    for (const auto &row : outOfRange)
        EXPECT_FALSE(store.cardStates().contains(QString::fromLatin1(row.key))) << row.key;
    for (const QString &key : hostileKeys)
        EXPECT_TRUE(store.cardStates().contains(key)) << key.toStdString();
    // This key already has a record, while "ab" below is new. They differ by the quote alone, so a
    // writer or reader that dropped the quote would merge the two.
    store.review(QStringLiteral("a\"b"), ReviewRating::good);
    store.review(QStringLiteral("ab"), ReviewRating::easy);
    // An empty text stands for a save that went through.
    EXPECT_TRUE(store.saveFailure().isEmpty());

    QFile written(reviews);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    QJsonParseError error;
    const QJsonObject after = QJsonDocument::fromJson(written.readAll(), &error).object();
    // The parse error is asked for first, because fromJson gives an empty document on bad JSON and
    // the comparisons below would then fail without naming the cause.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    // Whole records are compared, so the rejected number and the members beside it must both come
    // back as they were.
    for (const auto &row : outOfRange)
        EXPECT_EQ(after.value(QString::fromLatin1(row.key)), row.record) << row.key;
    SpacedRepetitionManager reread(document);
    EXPECT_EQ(reread.cardStates(), store.cardStates());
    // The four odd keys and the new "ab" make five. The seven rejected records stay in the file
    // but are not counted.
    EXPECT_EQ(reread.cardStates().size(), hostileKeys.size() + 1);
}

// A save killed half-way leaves a marked temporary file beside the
// document; the next save of the store removes it, and nothing else.
TEST(SpacedRepetitionTest, TheNextSaveRemovesOnlyMarkedLeftovers)
{
    QTemporaryDir dir;
    const QString document = dir.filePath(QStringLiteral("cards.md"));
    const struct
    {
        // The marked name is a dot, the review file's own name, ".tp-save-" and six characters.
        // The rows that must survive each miss one part: no mark, a seventh character, or the name
        // of another document's review file.
        const char *name;
        bool removed;
    } files[] = {
        {"..cards.flashcards.json.tp-save-aB3dE9", true},
        {".cards.flashcards.json.aB3dE9", false},
        {".cards.flashcards.json.Backup", false},
        {"..cards.flashcards.json.tp-save-aB3dE9x", false},
        {"..other.flashcards.json.tp-save-aB3dE9", false},
    };
    for (const auto &row : files)
        writeFile(dir.filePath(QString::fromLatin1(row.name)), "half");
    SpacedRepetitionManager store(document);
    // The cleaning belongs to the save, so a rating is needed to set it off.
    store.review(QStringLiteral("61"), ReviewRating::good);
    for (const auto &row : files)
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QString::fromLatin1(row.name))), !row.removed) << row.name;
    EXPECT_TRUE(QFileInfo::exists(SpacedRepetitionManager::reviewFilePath(document)));
}
