// The presentation's state driven directly: moving through the deck (wrap,
// one and two items, shuffle), Space by mode, auto-play, ratings, the card
// layers' conditions, the controls' dimming and the fade's coalescing.
#include "presentation/PresentationState.h"

#include "QStringPrinter.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds a state and runs the setup that normally comes with appearing, so tests start from a
// shown deck. Without a file, fileURL stays unset; the ratings test passes one so that reviews
// have a place on disk.
std::unique_ptr<PresentationState> shownState(const QString &markdown, PlayMode mode, const QString &file = {})
{
    PresentationInputs inputs;
    inputs.markdownContent = markdown;
    inputs.playMode = mode;
    if (!file.isEmpty())
        inputs.fileURL = QUrl::fromLocalFile(file);
    auto state = std::make_unique<PresentationState>(inputs);
    state->onAppearSetup();
    return state;
}

// Slides: the title slide and two more.
const QString ThreeSlides = QStringLiteral("## One\n\ntext\n\n---\n\n## Two\n\nmore\n");
const QString TwoCards = QStringLiteral("Q1\n???\nA1\n---\nQ2\n???\nA2\n");

} // namespace

TEST(PresentationStateTest, MovingWrapsAndNeedsTwoItems)
{
    auto state = shownState(ThreeSlides, PlayMode::slides);
    ASSERT_EQ(state->itemCount(), 3);
    // Progress is the index over the last index: 0 of 2 gives 0.0, 1 of 2 gives 0.5 and 2 of 2
    // gives 1.0.
    EXPECT_EQ(state->progress(), 0.0);
    // Going back from the first item wraps to the last, and the next step forward wraps to the
    // first again.
    state->previous();
    EXPECT_EQ(state->actualIndex(), 2);
    EXPECT_EQ(state->progress(), 1.0);
    state->next();
    EXPECT_EQ(state->actualIndex(), 0);
    state->next();
    EXPECT_EQ(state->actualIndex(), 1);
    EXPECT_EQ(state->progress(), 0.5);

    // One card: nothing moves, nothing fades, the bar is full.
    auto one = shownState(QStringLiteral("Only\n???\nAnswer"), PlayMode::flashCards);
    ASSERT_EQ(one->itemCount(), 1);
    QSignalSpy fades(one.get(), &PresentationState::transitionStarted);
    one->next();
    one->previous();
    // Auto-play's tick has to respect the two-item minimum just as the manual moves do.
    one->playTimerFired();
    EXPECT_EQ(fades.count(), 0);
    EXPECT_EQ(one->actualIndex(), 0);
    EXPECT_EQ(one->progress(), 1.0);

    // An empty deck (cards only) shuffled has no entry: index 0, full bar.
    auto empty = shownState(QString(), PlayMode::flashCards);
    ASSERT_EQ(empty->itemCount(), 0);
    empty->toggleShuffle();
    EXPECT_EQ(empty->actualIndex(), 0);
    EXPECT_EQ(empty->progress(), 1.0);
    // There is no card to move to or rate, so both calls must return without reading one.
    empty->next();
    empty->rateCard(ReviewRating::good);
    EXPECT_TRUE(empty->renderedFragment().isEmpty());
}

TEST(PresentationStateTest, ShuffleOnAndOffShowsTheItemItNames)
{
    auto state = shownState(ThreeSlides, PlayMode::slides);
    // A fixed seed makes the shuffle repeatable. The checks still compare with shuffledOrder()
    // instead of a written-out order, so they hold for any permutation.
    QRandomGenerator random(7);
    state->setRandomGenerator(&random);
    state->next(); // document position 1
    // Tests call the timers' handlers directly, which ends the fade at once without waiting or an
    // event loop.
    state->fadeTimerFired();
    state->toggleShuffle();
    ASSERT_TRUE(state->isShuffled());
    ASSERT_EQ(state->shuffledOrder().size(), 3);
    // Shuffling starts at the front of the new order, whatever item was shown before.
    EXPECT_EQ(state->shufflePosition(), 0);
    EXPECT_EQ(state->actualIndex(), state->shuffledOrder().at(0));
    state->next();
    EXPECT_EQ(state->actualIndex(), state->shuffledOrder().at(1));
    // Moving while shuffled leaves the document position at 1, which is where turning shuffle off
    // returns to.
    EXPECT_EQ(state->currentIndex(), 1);

    // Off again: the document position is shown, through a fade, so the
    // page never names another item than the counter.
    QSignalSpy fades(state.get(), &PresentationState::transitionStarted);
    state->toggleShuffle();
    EXPECT_FALSE(state->isShuffled());
    EXPECT_EQ(state->actualIndex(), 1);
    EXPECT_EQ(fades.count(), 1);
    state->fadeTimerFired();
    // The title slide takes position 0, so position 1 is the slide headed One.
    EXPECT_TRUE(state->renderedFragment().contains(QLatin1String("One")));
}

TEST(PresentationStateTest, SpaceAndAutoPlayByMode)
{
    auto slides = shownState(ThreeSlides, PlayMode::slides);
    // On slides Space starts and stops auto-play; on cards it turns the card and leaves auto-play
    // off.
    slides->toggleSpace();
    EXPECT_TRUE(slides->isPlaying());
    EXPECT_TRUE(slides->playTimer().isActive());
    EXPECT_EQ(slides->playTimer().interval(), 6000);
    // Three ticks over three slides go 0, 1, 2 and back to 0, so the deck loops instead of
    // stopping at its end.
    slides->playTimerFired();
    slides->playTimerFired();
    slides->playTimerFired();
    EXPECT_EQ(slides->actualIndex(), 0); // wrapped, still playing
    EXPECT_TRUE(slides->isPlaying());
    slides->toggleSpace();
    EXPECT_FALSE(slides->isPlaying());
    EXPECT_FALSE(slides->playTimer().isActive());

    auto cards = shownState(TwoCards, PlayMode::flashCards);
    QSignalSpy renders(cards.get(), &PresentationState::itemRendered);
    cards->toggleSpace();
    EXPECT_TRUE(cards->isAnswerRevealed());
    EXPECT_FALSE(cards->isPlaying());
    // Turning a card renders at once: the count is already 1 although no fade timer was fired.
    EXPECT_EQ(renders.count(), 1);
    EXPECT_TRUE(cards->renderedFragment().contains(QLatin1String("A1")));
    cards->pageTapped();
    EXPECT_FALSE(cards->isAnswerRevealed());

    // Closing stops every timer.
    slides->startPlaying();
    slides->next();
    slides->onDisappearCleanup();
    EXPECT_FALSE(slides->playTimer().isActive());
    EXPECT_FALSE(slides->controlsTimer().isActive());
    EXPECT_FALSE(slides->fadeTimer().isActive());
    EXPECT_FALSE(slides->isPlaying());
}

TEST(PresentationStateTest, RatingsStoreAndMoveOn)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("Cards.md"));
    // Reviews are stored beside the deck in a hidden file that carries the deck's base name.
    const QString reviews = dir.filePath(QStringLiteral(".Cards.flashcards.json"));

    auto two = shownState(TwoCards, PlayMode::flashCards, file);
    ASSERT_NE(two->srsManager(), nullptr);
    EXPECT_EQ(two->studyOrder().size(), 2);
    // A rating needs the answer in view; before that nothing is stored and the card stays.
    two->rateIfRevealed(ReviewRating::good); // hidden: nothing
    EXPECT_FALSE(QFileInfo::exists(reviews));
    EXPECT_EQ(two->actualIndex(), 0);
    two->toggleSpace();
    two->rateIfRevealed(ReviewRating::good);
    EXPECT_TRUE(QFileInfo::exists(reviews));
    EXPECT_EQ(two->actualIndex(), 1);
    // The next card must open with its answer hidden, or it could be rated unseen.
    EXPECT_FALSE(two->isAnswerRevealed());
    // Of the two cards, the one just rated good is no longer due, which leaves one.
    EXPECT_EQ(two->srsManager()->dueCount(two->flashCards()), 1);

    // One card: stored, and the card stays with its answer shown.
    QFile::remove(reviews);
    auto one = shownState(QStringLiteral("Only\n???\nAnswer"), PlayMode::flashCards, file);
    one->toggleSpace();
    one->rateCard(ReviewRating::easy);
    EXPECT_TRUE(QFileInfo::exists(reviews));
    EXPECT_TRUE(one->isAnswerRevealed());
    EXPECT_EQ(one->actualIndex(), 0);

    // Slides have no store: ratings do nothing.
    auto slides = shownState(ThreeSlides, PlayMode::slides);
    EXPECT_EQ(slides->srsManager(), nullptr);
    slides->rateCard(ReviewRating::good);
    // Without a store a rating must not even move on to the next slide.
    EXPECT_EQ(slides->actualIndex(), 0);
}

TEST(PresentationStateTest, HintAndButtonsFollowTheAnswer)
{
    // Having an answer depends on the card's text alone: the first two rows share one card and
    // differ only in whether it is turned.
    const struct
    {
        const char *markdown;
        bool revealed;
        bool hasAnswer;
    } rows[] = {
        {"Q\n???\nA", false, true},
        {"Q\n???\nA", true, true},
        {"Question without an answer", false, false},
    };
    for (const auto &row : rows) {
        auto state = shownState(QString::fromUtf8(row.markdown), PlayMode::flashCards);
        // Every card starts with its answer hidden, so one Space is enough to reveal it.
        if (row.revealed)
            state->toggleSpace();
        EXPECT_EQ(state->isAnswerRevealed(), row.revealed) << row.markdown;
        EXPECT_EQ(state->shownCardHasAnswer(), row.hasAnswer) << row.markdown;
    }
}

TEST(PresentationStateTest, ControlsDimWhenIdle)
{
    auto state = shownState(ThreeSlides, PlayMode::slides);
    EXPECT_TRUE(state->showControls());
    EXPECT_TRUE(state->controlsTimer().isActive());
    EXPECT_EQ(state->controlsTimer().interval(), 3000);
    // Stands for three idle seconds; revealing the controls afterwards must also restart the
    // timer, or they would never dim again.
    state->controlsTimerFired();
    EXPECT_FALSE(state->showControls());
    state->revealControls();
    EXPECT_TRUE(state->showControls());
    EXPECT_TRUE(state->controlsTimer().isActive());
    // A click on a slide reveals them; one on a card turns it instead.
    state->controlsTimerFired();
    state->pageTapped();
    EXPECT_TRUE(state->showControls());
    auto cards = shownState(TwoCards, PlayMode::flashCards);
    // Dims the controls first, so that the tap on the card can be seen to leave them dimmed while
    // it shows the answer.
    cards->controlsTimerFired();
    cards->pageTapped();
    EXPECT_FALSE(cards->showControls());
    EXPECT_TRUE(cards->isAnswerRevealed());
}

TEST(PresentationStateTest, FadesCoalesceIntoOneRenderOfTheNewestItem)
{
    auto state = shownState(ThreeSlides, PlayMode::slides);
    QSignalSpy renders(state.get(), &PresentationState::itemRendered);
    // Two moves within one fade go from 0 to 2. Nothing is rendered until the fade timer fires,
    // and then only slide Two, never the one passed over.
    state->next();
    state->next();
    EXPECT_TRUE(state->fadeTimer().isActive());
    EXPECT_EQ(renders.count(), 0);
    state->fadeTimerFired();
    EXPECT_EQ(renders.count(), 1);
    EXPECT_TRUE(state->renderedFragment().contains(QLatin1String("Two")));

    // Zoom and layout render at once, without a fade.
    state->zoomIn();
    state->cycleLayout();
    // One render from the fade plus one each for the zoom and the layout change makes three.
    EXPECT_EQ(renders.count(), 3);
    EXPECT_FALSE(state->fadeTimer().isActive());
    EXPECT_EQ(state->layoutMode(), PresentationLayout::wide);
}
