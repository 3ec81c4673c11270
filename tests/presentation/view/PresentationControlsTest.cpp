// The control bar and the help card over a real presentation view: which
// items exist by mode and store, what the answer, play, shuffle and layout
// items show, zoom steps, the interval while playing and paused, resetting
// progress, hover against dimming, and the help card's rows and tip.
#include "document/ThemeColor.h"
#include "presentation/PresentationState.h"
#include "presentation/view/PresentationControlBar.h"
#include "presentation/view/PresentationHelpOverlay.h"
#include "presentation/view/PresentationModeView.h"

#include "DrawnContrast.h"
#include "FullDisk.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A view with its own temporary folder. The folder is declared first and so destroyed last, after
// the view that may still use files in it.
struct ShownView
{
    QTemporaryDir dir;
    std::unique_ptr<PresentationModeView> view;
    QList<std::function<void()>> delayed;

    ShownView(const QString &markdown, PlayMode mode, bool saved, std::function<void()> onFormatWithAI = {})
    {
        PresentationInputs inputs;
        inputs.markdownContent = markdown;
        inputs.playMode = mode;
        // Only the path of the document is handed over and Deck.md itself is not created. Without
        // a path the document counts as untitled and its review store has no file.
        if (saved)
            inputs.fileURL = QUrl::fromLocalFile(dir.filePath(QStringLiteral("Deck.md")));
        inputs.onFormatWithAI = std::move(onFormatWithAI);
        view = std::make_unique<PresentationModeView>(inputs);
        // Delayed calls are collected instead of run, so no test has to wait for them or gets one
        // in the middle of its checks. The lambda refers to this object, which must therefore stay
        // where it is while the view lives.
        view->state()->setDelayedCall([this](int, std::function<void()> call) { delayed << call; });
        view->resize(1000, 700);
        view->show();
    }

    PresentationState *state() const { return view->state(); }
    PresentationControlBar *bar() const { return view->controlBar(); }
    QToolButton *button(const char *name) const { return bar()->button(QString::fromLatin1(name)); }
    // Asks whether the button would show when the view does, so hiding an item counts and the
    // state of the window around the view does not.
    bool shows(const char *name) const { return button(name)->isVisibleTo(view.get()); }
};

const QString FiveCards = QStringLiteral("Q1\n???\nA1\n---\nQ2\n???\nA2\n---\nQ3\n???\nA3\n---\nQ4\n???\nA4\n---\nQ5\n???\nA5\n");

} // namespace

// The same text is opened in both modes, so the differences come from the mode alone. Play gives
// way to answer, reset and the due line for cards, while the interval menu stays in both.
TEST(PresentationControlsTest, ItemsByModeAndStore)
{
    const struct
    {
        PlayMode mode;
        bool saved;
        bool answer, play, reset, due;
    } rows[] = {
        {PlayMode::slides, true, false, true, false, false},
        {PlayMode::flashCards, true, true, false, true, true},
        // An untitled document's cards keep their store in memory.
        {PlayMode::flashCards, false, true, false, true, true},
    };
    for (const auto &row : rows) {
        ShownView shown(FiveCards, row.mode, row.saved);
        EXPECT_EQ(shown.shows("answer"), row.answer);
        EXPECT_EQ(shown.shows("play"), row.play);
        EXPECT_EQ(shown.shows("reset"), row.reset);
        EXPECT_EQ(shown.bar()->dueLabel()->isVisibleTo(shown.view.get()), row.due);
        for (const char *always : {"previous", "next", "shuffle", "zoomOut", "zoomIn", "layout", "fullScreen", "help", "exit"})
            EXPECT_TRUE(shown.shows(always)) << always;
        EXPECT_TRUE(shown.bar()->intervalMenuButton()->isVisibleTo(shown.view.get()));
        // No control takes the keys.
        for (QToolButton *button : shown.bar()->findChildren<QToolButton *>())
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus) << button->objectName().toStdString();
    }
}

TEST(PresentationControlsTest, IconsTooltipsAndActiveStates)
{
    ShownView cards(FiveCards, PlayMode::flashCards, true);
    QToolButton *answer = cards.button("answer");
    // The drawn icon is hard to compare, so the button also states its symbol and its active state
    // as properties, and the tests read those.
    EXPECT_EQ(answer->property("symbol").toString(), QStringLiteral("eye"));
    EXPECT_FALSE(answer->property("active").toBool());
    EXPECT_EQ(answer->toolTip(), QStringLiteral("Show Answer (Space)"));
    // The click has to go all the way to the state and come back as a new symbol and tooltip, so
    // both directions of the connection are covered.
    QTest::mouseClick(answer, Qt::LeftButton);
    EXPECT_TRUE(cards.state()->isAnswerRevealed());
    EXPECT_EQ(answer->property("symbol").toString(), QStringLiteral("eye.slash"));
    EXPECT_TRUE(answer->property("active").toBool());
    EXPECT_EQ(answer->toolTip(), QStringLiteral("Hide Answer (Space)"));

    ShownView slides(QStringLiteral("## A\n---\n## B\n"), PlayMode::slides, false);
    QToolButton *play = slides.button("play");
    EXPECT_EQ(play->property("symbol").toString(), QStringLiteral("play.fill"));
    QTest::mouseClick(play, Qt::LeftButton);
    EXPECT_TRUE(slides.state()->isPlaying());
    EXPECT_EQ(play->property("symbol").toString(), QStringLiteral("pause.fill"));
    EXPECT_EQ(play->toolTip(), QStringLiteral("Play/Pause (Space)"));

    QToolButton *shuffle = slides.button("shuffle");
    EXPECT_FALSE(shuffle->property("active").toBool());
    QTest::mouseClick(shuffle, Qt::LeftButton);
    EXPECT_TRUE(shuffle->property("active").toBool());

    // Listed as seen after each click. The start is standard, so the third click must bring
    // standard back and close the circle.
    const struct
    {
        const char *symbol;
        const char *tip;
    } layouts[] = {
        {"rectangle.arrowtriangle.2.outward", "Wide layout (W)"},
        {"rectangle.portrait", "Card layout (W)"},
        {"rectangle", "Standard layout (W)"},
    };
    QToolButton *layout = slides.button("layout");
    EXPECT_EQ(layout->toolTip(), QStringLiteral("Standard layout (W)"));
    for (const auto &next : layouts) {
        QTest::mouseClick(layout, Qt::LeftButton);
        EXPECT_EQ(layout->property("symbol").toString(), QString::fromLatin1(next.symbol));
        EXPECT_EQ(layout->toolTip(), QString::fromLatin1(next.tip));
    }
    EXPECT_EQ(slides.button("previous")->toolTip(), QStringLiteral("Previous (\u2190)"));
    EXPECT_EQ(slides.button("next")->toolTip(), QStringLiteral("Next (\u2192)"));
}

TEST(PresentationControlsTest, ZoomStepsAndClamps)
{
    ShownView shown(QStringLiteral("## A\n"), PlayMode::slides, false);
    QLabel *label = shown.bar()->zoomLabel();
    EXPECT_EQ(label->text(), QStringLiteral("100%"));
    // Ten clicks go from 100 to 200 percent; the eleventh must leave the label at 200.
    const QStringList up{"110%", "120%", "130%", "140%", "150%", "160%", "170%", "180%", "190%", "200%", "200%"};
    for (const QString &expected : up) {
        QTest::mouseClick(shown.button("zoomIn"), Qt::LeftButton);
        EXPECT_EQ(label->text(), expected);
    }
    // Down from 200 % by tens: never 179 % or 99 %.
    for (int percent = 190; percent >= 50; percent -= 10) {
        // Adding or taking 0.1 over and over gathers rounding errors in binary floating point,
        // which could show up as 179 in a label that cuts off decimals. Fifteen steps lead from
        // 190 down to 50.
        shown.state()->zoomOut();
        EXPECT_EQ(label->text(), QString::number(percent) + QLatin1Char('%'));
    }
    shown.state()->zoomOut();
    // Compared exactly on purpose: the lower limit has to be 0.5 itself, not a value close to it.
    EXPECT_EQ(shown.state()->zoomLevel(), 0.5);
    for (int percent = 60; percent <= 100; percent += 10) {
        shown.state()->zoomIn();
        EXPECT_EQ(label->text(), QString::number(percent) + QLatin1Char('%'));
    }
    EXPECT_TRUE(shown.button("zoomIn")->isEnabled());
}

TEST(PresentationControlsTest, IntervalWhilePlayingAndPaused)
{
    ShownView shown(QStringLiteral("## A\n---\n## B\n"), PlayMode::slides, false);
    QMenu *menu = shown.bar()->intervalMenuButton()->menu();
    ASSERT_TRUE(menu);
    QStringList texts;
    // The entries carry no check mark, so the menu does not show which interval is in use.
    for (QAction *action : menu->actions()) {
        texts << action->text();
        EXPECT_FALSE(action->isCheckable());
    }
    EXPECT_EQ(texts, (QStringList{"3 seconds", "5 seconds", "8 seconds", "12 seconds", "20 seconds"}));
    EXPECT_EQ(shown.bar()->intervalMenuButton()->toolTip(), QStringLiteral("Auto-play speed"));

    // The fourth entry, 12 seconds. While paused, choosing it just stores the value; it must not
    // start the show.
    menu->actions().at(3)->trigger();
    EXPECT_EQ(shown.state()->playInterval(), 12.0);
    EXPECT_FALSE(shown.state()->isPlaying());
    EXPECT_FALSE(shown.state()->playTimer().isActive());

    shown.state()->togglePlayPause();
    // The state keeps seconds and the timer counts milliseconds, so 12.0 becomes 12000.
    EXPECT_EQ(shown.state()->playTimer().interval(), 12000);
    // Choosing an interval while playing must reach the running timer at once, not after the next
    // pause.
    menu->actions().at(0)->trigger();
    EXPECT_TRUE(shown.state()->isPlaying());
    EXPECT_TRUE(shown.state()->playTimer().isActive());
    EXPECT_EQ(shown.state()->playTimer().interval(), 3000);
}

TEST(PresentationControlsTest, CounterDueLineAndResetOnTheFifthCard)
{
    ShownView shown(FiveCards, PlayMode::flashCards, true);
    QLabel *counter = shown.bar()->counterLabel();
    EXPECT_EQ(counter->text(), QStringLiteral("1 / 5"));
    EXPECT_EQ(shown.bar()->dueLabel()->text(), QStringLiteral("5 due"));
    // Reveal, rate, move on. The fade between cards is ended by hand, so no time has to pass. A
    // good rating puts the card off until tomorrow, so four rounds lead to the fifth card with one
    // card due.
    for (int i = 0; i < 4; ++i) {
        shown.state()->toggleSpace();
        shown.state()->rateIfRevealed(ReviewRating::good);
        shown.state()->fadeTimerFired();
    }
    EXPECT_EQ(counter->text(), QStringLiteral("5 / 5"));
    EXPECT_EQ(shown.bar()->dueLabel()->text(), QStringLiteral("1 due"));
    const QString reviews = shown.dir.filePath(QStringLiteral(".Deck.flashcards.json"));
    ASSERT_TRUE(QFileInfo::exists(reviews));
    // Reveals the fifth answer first, so that the reset has something to hide again.
    shown.state()->toggleSpace();

    QTest::mouseClick(shown.button("reset"), Qt::LeftButton);
    EXPECT_EQ(shown.state()->actualIndex(), 0);
    EXPECT_FALSE(shown.state()->isAnswerRevealed());
    EXPECT_FALSE(QFileInfo::exists(reviews));
    EXPECT_EQ(counter->text(), QStringLiteral("1 / 5"));
    EXPECT_EQ(shown.bar()->dueLabel()->text(), QStringLiteral("5 due"));

    // An empty deck counts nothing.
    ShownView empty(QString(), PlayMode::flashCards, false);
    EXPECT_EQ(empty.bar()->counterLabel()->text(), QStringLiteral("0 / 0"));
    // Shuffling zero cards must neither fail nor move the counter off "0 / 0".
    empty.state()->toggleShuffle();
    EXPECT_EQ(empty.bar()->counterLabel()->text(), QStringLiteral("0 / 0"));
}

TEST(PresentationControlsTest, TheBarsWordsReadOverAnySlide)
{
    ShownView shown(FiveCards, PlayMode::flashCards, true);
    // The label's grandparent is the widget that draws the bar behind the words, so both are
    // measured together.
    QWidget *bar = shown.bar()->counterLabel()->parentWidget()->parentWidget();
    for (const QColor behind : {QColor(Qt::black), QColor(0x10, 0x14, 0x1a), QColor(Qt::white)}) {
        // The bar as it shows over a slide of this colour.
        QImage image(bar->size(), QImage::Format_RGB32);
        image.fill(behind);
        // DrawChildren alone leaves out the automatic window background, which would cover the
        // colour that stands for the slide.
        bar->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (QLabel *label : {shown.bar()->counterLabel(), shown.bar()->zoomLabel(), shown.bar()->dueLabel()}) {
            SCOPED_TRACE(label->text().toStdString() + " over " + behind.name().toStdString());
            // The words' strongest pixel against the bar.
            const QList<double> contrasts = drawnContrasts(image, QRect(label->mapTo(bar, QPoint(0, 0)), label->size()));
            // last() on an empty list is not allowed, so an empty result must end the test here.
            ASSERT_FALSE(contrasts.isEmpty());
            EXPECT_GE(contrasts.last(), ThemeColor::readableContrast);
        }
    }
}

TEST(PresentationControlsTest, HoverHoldsTheDimming)
{
    ShownView shown(QStringLiteral("## A\n"), PlayMode::slides, false);
    QWidget *hover = shown.bar()->hoverArea();
    // Enter and leave are sent as events, so the result does not depend on where the real mouse
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(hover, &enter);
    EXPECT_TRUE(shown.state()->isHoveringControls());
    EXPECT_FALSE(shown.state()->controlsTimer().isActive());
    // Even a direct request to hide is ignored while the pointer is over the controls.
    shown.state()->hideControlsIfIdle();
    EXPECT_TRUE(shown.state()->showControls());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(hover, &leave);
    EXPECT_FALSE(shown.state()->isHoveringControls());
    EXPECT_TRUE(shown.state()->controlsTimer().isActive());
    // Ends the waiting time by hand; with the pointer gone the controls may now hide.
    shown.state()->controlsTimerFired();
    EXPECT_FALSE(shown.state()->showControls());
    // Dimmed, not gone: the layer fades to 30 % and stays clickable.
    EXPECT_TRUE(waitUntil([&] { return qAbs(shown.view->controlsOpacity() - 0.3) < 0.01; }));
    QTest::mouseClick(shown.button("zoomIn"), Qt::LeftButton);
    EXPECT_EQ(shown.bar()->zoomLabel()->text(), QStringLiteral("110%"));
}

TEST(PresentationControlsTest, HelpRowsByModeAndTheTipWithTheCallback)
{
    const struct
    {
        PlayMode mode;
        bool withAI;
        // The guide has one row more for flash cards, while the number of shortcut rows is the
        // same in both modes.
        int guideRows;
    } rows[] = {
        {PlayMode::slides, false, 4},
        {PlayMode::flashCards, true, 5},
    };
    for (const auto &row : rows) {
        int formatted = 0;
        // The counter is declared before the view, so the callback's reference to it stays valid
        // for the view's whole life. An empty function means that the tip has nothing to offer and
        // must not appear.
        ShownView shown(FiveCards, row.mode, false, row.withAI ? std::function<void()>([&] { ++formatted; }) : nullptr);
        QTest::mouseClick(shown.button("help"), Qt::LeftButton);
        PresentationHelpOverlay *help = shown.view->helpOverlay();
        ASSERT_TRUE(help);
        EXPECT_LE(help->card()->width(), 500);
        EXPECT_EQ(help->findChildren<QWidget *>(QStringLiteral("formatGuideRow")).size(), row.guideRows);
        EXPECT_EQ(help->findChildren<QWidget *>(QStringLiteral("shortcutRow")).size(), 7);
        EXPECT_EQ(help->findChild<QWidget *>(QStringLiteral("formatWithAITip")) != nullptr, row.withAI);
        // The guide's backticks are characters.
        bool backticks = false;
        // Looks for the literal text among the labels, so a guide that turned the backticks into
        // formatting would be noticed.
        for (QLabel *label : help->findChildren<QLabel *>())
            backticks |= label->text() == QStringLiteral("Use `---` dividers to separate slides");
        EXPECT_TRUE(backticks);

        // A click in the card keeps it; one on the dimmed area closes it.
        QTest::mouseClick(help->card(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
        EXPECT_TRUE(shown.state()->showHelp());
        QTest::mouseClick(help, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_FALSE(shown.state()->showHelp());
        // The state changes at once but the overlay leaves later, so its removal is waited for.
        EXPECT_TRUE(waitUntil([&] { return shown.view->helpOverlay() == nullptr; }));
    }
}

// A rating on a full disk keeps the old review file whole and says so over
// the card, with the cause; the next rating that is written takes it away.
TEST(PresentationControlsTest, ARatingThatIsNotWrittenKeepsTheFileAndSaysWhy)
{
    ShownView shown(FiveCards, PlayMode::flashCards, true);
    const QString reviews = shown.dir.filePath(QStringLiteral(".Deck.flashcards.json"));
    QWidget *good = shown.view->findChild<QWidget *>(QStringLiteral("rating-3"));
    ASSERT_TRUE(good);
    // Reveals the answer first, because the rating buttons show just then, and finishes the fade
    // so that the next call meets the next card.
    const auto rateGood = [&] {
        QTest::mouseClick(shown.button("answer"), Qt::LeftButton);
        ASSERT_TRUE(good->isVisible());
        QTest::mouseClick(good, Qt::LeftButton);
        shown.state()->fadeTimerFired();
    };
    rateGood();
    QFile file(reviews);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes after the first good save, as the measure for the file after the failed one.
    const QByteArray before = file.readAll();
    file.close();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(shown.view->saveNotice()->isVisible());

    {
        // The disk counts as full while this object lives; the block ends it before the file is
        // read again.
        const FullDisk full;
        rateGood();
    }
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    file.close();
    // The rating is kept in memory although the file does not have it: two states here against one
    // on disk.
    EXPECT_EQ(shown.state()->srsManager()->cardStates().size(), 2);
    QLabel *notice = shown.view->saveNotice();
    EXPECT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->text(), QStringLiteral("This rating was not saved. Insufficient disk space: "
                                             "“.Deck.flashcards.json” could not be written."));
    EXPECT_TRUE(notice->geometry().intersects(shown.view->rect()));

    // A save writes the whole store, so this rating also brings the failed one to disk.
    rateGood();
    EXPECT_FALSE(notice->isVisible());
    // A new store reads the file afresh and finds all three ratings, the one that could not be
    // written among them.
    EXPECT_EQ(SpacedRepetitionManager(shown.dir.filePath(QStringLiteral("Deck.md"))).cardStates().size(), 3);
}
