#pragma once

#include "presentation/PresentationInputs.h"
#include "presentation/SlideDeck.h"
#include "presentation/SlidePage.h"
#include "presentation/SpacedRepetitionManager.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QRandomGenerator;

// What a presentation shows and how it moves: the deck, the shown item (in
// document or shuffled order), auto-play, the flash-card answer and its
// ratings, the controls' dimming, help, zoom and layout. The overlay widget
// only draws this state and calls its operations; keys and buttons reach the
// same operations. Main thread only.
//
// The timers are plain members that tests fire through their *Fired()
// functions: the auto-play tick, the controls' dim delay and the fade's
// delayed re-render.
class PresentationState : public QObject
{
    Q_OBJECT

public:
    static constexpr int controlsHideDelayMs = 3000;
    static constexpr int fadeOutMs = 150;
    static constexpr int fadeInMs = 200;
    static constexpr double defaultPlayInterval = 6.0;
    static constexpr double minimumZoom = 0.5;
    static constexpr double maximumZoom = 2.0;

    explicit PresentationState(PresentationInputs inputs, QObject *parent = nullptr);
    ~PresentationState() override;

    const PresentationInputs &inputs() const { return m_inputs; }
    PlayMode playMode() const { return m_inputs.playMode; }

    // Runs `call` `ms` later; "Format with AI" asks through it once the
    // presentation has gone. QTimer::singleShot on the application unless set
    // (the overlay gives its window, so the call never outlives the window).
    using DelayedCall = std::function<void(int ms, std::function<void()> call)>;
    void setDelayedCall(DelayedCall delayed) { m_delayedCall = std::move(delayed); }
    static constexpr int formatWithAIDelayMs = 300;

    // Shuffles draw from `random` (the system's source unless set).
    void setRandomGenerator(QRandomGenerator *random) { m_random = random; }
    // How full screen is switched; the overlay gives its window's.
    void setFullScreenToggle(std::function<void()> toggle) { m_toggleFullScreen = std::move(toggle); }

    // Appearing: the review store (flash cards), the deck, the first item,
    // the controls' dim delay. Disappearing: every timer stops.
    void onAppearSetup();
    void onDisappearCleanup();

    const QStringList &cards() const { return m_deck.cards; }
    const QList<FlashCard> &flashCards() const { return m_deck.flashCards; }
    int itemCount() const { return m_deck.itemCount(); }
    // The review store of flash-card mode; none for slides.
    SpacedRepetitionManager *srsManager() const { return m_srsManager.get(); }
    // Why the last rating could not be stored on disk, in the user's words;
    // empty once a rating was.
    const QString &saveNotice() const { return m_saveNotice; }
    // The card indices in the store's study order, taken when the deck was
    // cut (cards are shown in document or shuffled order).
    const QList<int> &studyOrder() const { return m_studyOrder; }
    // Where the slides' relative paths resolve; none for an untitled
    // document outside a vault.
    const std::optional<QUrl> &baseFolder() const { return m_baseFolder; }

    int currentIndex() const { return m_currentIndex; }
    bool isShuffled() const { return m_isShuffled; }
    const QList<int> &shuffledOrder() const { return m_shuffledOrder; }
    int shufflePosition() const { return m_shufflePosition; }
    // The shown item: the shuffled order's entry while shuffled, else the
    // document position; 0 for an empty shuffled deck.
    int actualIndex() const;
    // How far through the deck the shown item lies, 0 to 1; full with fewer
    // than two items.
    double progress() const;

    bool isAnswerRevealed() const { return m_isAnswerRevealed; }
    // The shown card's answer is not empty (the reveal hint's condition).
    bool shownCardHasAnswer() const;
    bool isPlaying() const { return m_isPlaying; }
    double playInterval() const { return m_playInterval; }
    bool showControls() const { return m_showControls; }
    bool isHoveringControls() const { return m_isHoveringControls; }
    bool showHelp() const { return m_showHelp; }
    PresentationLayout layoutMode() const { return m_layoutMode; }
    double zoomLevel() const { return m_zoomLevel; }

    // The body of the shown item's page as last rendered; empty for an empty
    // deck. The page around it is made where it is loaded.
    const QString &renderedFragment() const { return m_renderedFragment; }

    void next();
    void previous();
    // Hides the answer and fades the page out; the shown item is rendered
    // once the fade-out is over. A transition asked meanwhile is served by
    // the same render, which shows the newest item.
    void transitionToCurrent();
    void renderCurrentItem();
    void toggleSpace();
    void startPlaying();
    void toggleShuffle();
    void rateCard(ReviewRating rating);
    void rateIfRevealed(ReviewRating rating);
    void pageTapped();
    void revealControls();
    void scheduleControlsHide();
    void hideControlsIfIdle();
    void toggleHelp();
    void zoomIn();
    void zoomOut();
    void cycleLayout();
    void toggleFullScreen();
    // Closes the presentation through the window's exit action.
    void exit();

    // The control bar's own operations.
    void toggleAnswer();
    void togglePlayPause();
    void setPlayInterval(double seconds);
    // Forgets the review progress (the file goes, without asking) and
    // returns to the first card, answer hidden.
    void resetProgress();
    void controlsHoverChanged(bool hovering);
    // The help card's: closing it, and leaving to have the AI restructure
    // the document (help closes, the presentation ends, and the window's
    // action runs a moment later).
    void closeHelp();
    void formatWithAI();

    const QTimer &playTimer() const { return m_playTimer; }
    const QTimer &controlsTimer() const { return m_controlsTimer; }
    const QTimer &fadeTimer() const { return m_fadeTimer; }
    void playTimerFired();
    void controlsTimerFired();
    void fadeTimerFired();

Q_SIGNALS:
    void positionChanged();
    void answerRevealedChanged(bool revealed);
    void playingChanged(bool playing);
    void shuffledChanged(bool shuffled);
    void showControlsChanged(bool show);
    void showHelpChanged(bool show);
    void layoutModeChanged(PresentationLayout layout);
    void zoomLevelChanged(double zoom);
    // A rating was stored: the due count may differ.
    void reviewsChanged();
    void saveNoticeChanged(const QString &notice);
    // The page starts fading out before another item shows.
    void transitionStarted();
    // renderedFragment() holds the shown item's page anew.
    void itemRendered();

private:
    void setAnswerRevealed(bool revealed);
    void setShowControls(bool show);
    void stopPlaying();
    void setZoomLevel(double zoom);
    void setShowHelp(bool show);

    PresentationInputs m_inputs;
    SlideDeckContent m_deck;
    std::unique_ptr<SpacedRepetitionManager> m_srsManager;
    QList<int> m_studyOrder;
    std::optional<QUrl> m_baseFolder;
    // Every item leaves out the document's own style rules (it embeds).
    bool m_withoutStyles = false;
    QRandomGenerator *m_random = nullptr;
    std::function<void()> m_toggleFullScreen;
    DelayedCall m_delayedCall;

    bool m_isAnswerRevealed = false;
    int m_currentIndex = 0;
    bool m_isPlaying = false;
    bool m_isShuffled = false;
    QList<int> m_shuffledOrder;
    int m_shufflePosition = 0;
    double m_playInterval = defaultPlayInterval;
    bool m_showControls = true;
    bool m_showHelp = false;
    bool m_isHoveringControls = false;
    QString m_renderedFragment;
    QString m_saveNotice;
    PresentationLayout m_layoutMode = PresentationLayout::standard;
    double m_zoomLevel = 1.0;

    QTimer m_playTimer;
    QTimer m_controlsTimer;
    QTimer m_fadeTimer;
};
