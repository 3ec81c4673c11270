/*
 * Moves a presentation through its deck and turns each move into a new page fragment.
 * onAppearSetup() has to run first, since until then the deck is empty. next(), previous() and
 * shuffling change one of two positions, actualIndex() resolves the one in force, and the fade
 * timer renders that item once the old page has faded. Flipping a card, zooming and changing the
 * layout render at once instead. Auto-play and ratings both advance through next(), so they wrap
 * and fade as a key press does.
 */
#include "presentation/PresentationState.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

namespace {

// An absent or non-file URL gives an empty string, which the deck and page code take to mean a
// document without a file.
QString localPath(const std::optional<QUrl> &url)
{
    return url && url->isLocalFile() ? url->toLocalFile() : QString();
}

} // namespace

PresentationState::PresentationState(PresentationInputs inputs, QObject *parent)
    : QObject(parent)
    , m_inputs(std::move(inputs))
{
    // The play timer repeats, so one start keeps auto-play going. The other two fire once per
    // start.
    m_playTimer.setSingleShot(false);
    m_controlsTimer.setSingleShot(true);
    m_controlsTimer.setInterval(controlsHideDelayMs);
    m_fadeTimer.setSingleShot(true);
    m_fadeTimer.setInterval(fadeOutMs);
    connect(&m_playTimer, &QTimer::timeout, this, &PresentationState::playTimerFired);
    connect(&m_controlsTimer, &QTimer::timeout, this, &PresentationState::controlsTimerFired);
    connect(&m_fadeTimer, &QTimer::timeout, this, &PresentationState::fadeTimerFired);
}

PresentationState::~PresentationState() = default;

void PresentationState::onAppearSetup()
{
    const QString filePath = localPath(m_inputs.fileURL);
    // Slides leave the store null, and the study order below, rateCard() and resetProgress() use
    // that null as their test for having reviews.
    if (m_inputs.playMode == PlayMode::flashCards)
        m_srsManager = std::make_unique<SpacedRepetitionManager>(filePath);
    m_deck = SlideDeck::parseDocument(m_inputs.markdownContent, filePath, m_inputs.playMode);
    m_baseFolder = SlidePage::baseFolder(filePath, m_inputs.vaultURL);
    m_withoutStyles = SlidePage::leavesOutStyles(m_inputs.markdownContent);
    m_studyOrder.clear();
    if (m_srsManager) {
        for (int i = 0; i < m_deck.flashCards.size(); ++i)
            m_studyOrder.append(i);
        // One timestamp serves the whole sort. Reading the clock in each comparison could change
        // the answer halfway and break the consistent order std::stable_sort requires. Cards the
        // store ranks equal keep their document order.
        const QDateTime now = QDateTime::currentDateTime();
        std::stable_sort(m_studyOrder.begin(), m_studyOrder.end(), [this, &now](int a, int b) {
            return m_srsManager->isOrderedBefore(m_deck.flashCards.at(a), m_deck.flashCards.at(b), now);
        });
    }
    Q_EMIT positionChanged();
    renderCurrentItem();
    scheduleControlsHide();
}

void PresentationState::onDisappearCleanup()
{
    stopPlaying();
    m_controlsTimer.stop();
    m_fadeTimer.stop();
}

int PresentationState::actualIndex() const
{
    // Shuffling has its own position, and next() and previous() leave m_currentIndex alone
    // meanwhile, so turning shuffle off returns to the old place. With the order {2, 0, 1} and
    // shuffle position 1, item 0 is shown.
    if (!m_isShuffled)
        return m_currentIndex;
    // An empty deck has no shuffled entry to show.
    if (m_shufflePosition < 0 || m_shufflePosition >= m_shuffledOrder.size())
        return 0;
    return m_shuffledOrder.at(m_shufflePosition);
}

double PresentationState::progress() const
{
    const int count = itemCount();
    // Guards the division below, which one item would turn into a division by zero. With 5 items,
    // index 2 gives 2 / 4 = 0.5.
    if (count < 2)
        return 1.0;
    return double(actualIndex()) / double(count - 1);
}

bool PresentationState::shownCardHasAnswer() const
{
    // Slides have no flash cards, so the size check also answers false for them.
    const int index = actualIndex();
    if (index < 0 || index >= m_deck.flashCards.size())
        return false;
    return !m_deck.flashCards.at(index).answer.isEmpty();
}

void PresentationState::next()
{
    const int count = itemCount();
    // With fewer than two items nothing moves: no signal, no fade, and a revealed answer stays
    // revealed.
    if (count < 2)
        return;
    if (m_isShuffled)
        m_shufflePosition = (m_shufflePosition + 1) % count;
    else
        m_currentIndex = (m_currentIndex + 1) % count;
    Q_EMIT positionChanged();
    transitionToCurrent();
}

void PresentationState::previous()
{
    const int count = itemCount();
    if (count < 2)
        return;
    // The count is added before the remainder because -1 % 5 is -1 in C++. From position 0 of 5
    // items, (0 - 1 + 5) % 5 gives 4, the last item.
    if (m_isShuffled)
        m_shufflePosition = (m_shufflePosition - 1 + count) % count;
    else
        m_currentIndex = (m_currentIndex - 1 + count) % count;
    Q_EMIT positionChanged();
    transitionToCurrent();
}

void PresentationState::transitionToCurrent()
{
    // Changes the flag without rendering, so the old page fades out as it stands and the next item
    // is drawn with its question alone.
    setAnswerRevealed(false);
    Q_EMIT transitionStarted();
    // A render already waiting shows whatever is current when it runs, so a
    // burst of presses costs one page.
    if (!m_fadeTimer.isActive())
        m_fadeTimer.start();
}

void PresentationState::fadeTimerFired()
{
    // A real timeout has already ended this single-shot timer. On a direct call, stopping it keeps
    // the pending timeout from rendering the item a second time.
    m_fadeTimer.stop();
    renderCurrentItem();
}

void PresentationState::renderCurrentItem()
{
    m_renderedFragment = itemCount() == 0
        ? QString()
        : SlidePage::itemFragment(m_deck, actualIndex(), m_isAnswerRevealed, m_baseFolder, m_withoutStyles);
    Q_EMIT itemRendered();
}

void PresentationState::toggleSpace()
{
    if (m_inputs.playMode == PlayMode::slides) {
        if (m_isPlaying)
            stopPlaying();
        else
            startPlaying();
        return;
    }
    setAnswerRevealed(!m_isAnswerRevealed);
    renderCurrentItem();
}

void PresentationState::startPlaying()
{
    // Rounding keeps a product just below a whole millisecond from losing one; 6.0 seconds gives
    // 6000. Starting a running timer begins the interval anew, while playingChanged is emitted
    // only when playing really begins.
    m_playTimer.start(int(std::lround(m_playInterval * 1000.0)));
    if (!m_isPlaying) {
        m_isPlaying = true;
        Q_EMIT playingChanged(true);
    }
}

void PresentationState::stopPlaying()
{
    m_playTimer.stop();
    if (m_isPlaying) {
        m_isPlaying = false;
        Q_EMIT playingChanged(false);
    }
}

void PresentationState::playTimerFired()
{
    // Auto-play wraps at the end and runs until stopPlaying(). A manual next() does not restart
    // this timer, so the following tick may come sooner than a full interval after it.
    next();
}

void PresentationState::toggleShuffle()
{
    m_isShuffled = !m_isShuffled;
    if (m_isShuffled) {
        // Each switch to shuffle draws a fresh order over the current item count and starts at its
        // first entry.
        m_shuffledOrder =
            SlideDeck::shuffledOrder(itemCount(), m_random ? *m_random : *QRandomGenerator::system());
        m_shufflePosition = 0;
    }
    Q_EMIT shuffledChanged(m_isShuffled);
    Q_EMIT positionChanged();
    // Turning shuffle off shows the document position's item at once too:
    // left on the shuffled item, the page (and its rating buttons) would
    // name another card than the one a rating lands on.
    transitionToCurrent();
}

void PresentationState::rateCard(ReviewRating rating)
{
    if (!m_srsManager || m_deck.flashCards.isEmpty())
        return;
    // Resolved before next() moves on, so the rating lands on the card that was on show.
    const int index = actualIndex();
    if (index < 0 || index >= m_deck.flashCards.size())
        return;
    m_srsManager->review(SpacedRepetitionManager::cardId(m_deck.flashCards.at(index)), rating);
    const QString failure = m_srsManager->saveFailure();
    const QString notice = failure.isEmpty() ? QString() : tr("This rating was not saved. %1").arg(failure);
    // A repeated identical failure stays silent, and a successful save changes the notice back to
    // empty, which clears it for listeners.
    if (notice != m_saveNotice) {
        m_saveNotice = notice;
        Q_EMIT saveNoticeChanged(m_saveNotice);
    }
    Q_EMIT reviewsChanged();
    next();
}

void PresentationState::rateIfRevealed(ReviewRating rating)
{
    if (m_isAnswerRevealed)
        rateCard(rating);
}

void PresentationState::pageTapped()
{
    if (m_inputs.playMode == PlayMode::slides) {
        revealControls();
        return;
    }
    setAnswerRevealed(!m_isAnswerRevealed);
    renderCurrentItem();
}

void PresentationState::revealControls()
{
    setShowControls(true);
    scheduleControlsHide();
}

void PresentationState::scheduleControlsHide()
{
    // Starting a running timer restarts its full delay, so each reveal keeps the controls up for
    // another 3000 ms.
    m_controlsTimer.start();
}

void PresentationState::controlsTimerFired()
{
    m_controlsTimer.stop();
    hideControlsIfIdle();
}

void PresentationState::hideControlsIfIdle()
{
    // The pointer may be over the controls even when this is called without the timer, so hovering
    // is checked here as well as in controlsHoverChanged().
    if (!m_isHoveringControls)
        setShowControls(false);
}

void PresentationState::toggleHelp()
{
    setShowHelp(!m_showHelp);
}

void PresentationState::closeHelp()
{
    setShowHelp(false);
}

void PresentationState::setShowHelp(bool show)
{
    if (m_showHelp == show)
        return;
    m_showHelp = show;
    Q_EMIT showHelpChanged(show);
}

void PresentationState::formatWithAI()
{
    closeHelp();
    // Copied now: the presentation (and this state) is gone when it runs.
    const std::function<void()> format = m_inputs.onFormatWithAI;
    const DelayedCall delayed = m_delayedCall;
    // Closing may destroy this object, so the code after this call uses only the local copies and
    // no members.
    exit();
    if (!format)
        return;
    if (delayed)
        delayed(formatWithAIDelayMs, format);
    else
        QTimer::singleShot(formatWithAIDelayMs, qApp, format);
}

void PresentationState::toggleAnswer()
{
    if (m_inputs.playMode != PlayMode::flashCards)
        return;
    setAnswerRevealed(!m_isAnswerRevealed);
    renderCurrentItem();
}

void PresentationState::togglePlayPause()
{
    if (m_isPlaying)
        stopPlaying();
    else
        startPlaying();
}

void PresentationState::setPlayInterval(double seconds)
{
    m_playInterval = seconds;
    // Playing: the next advance comes a whole new interval from now.
    if (m_isPlaying) {
        // Listeners see playingChanged(false) and then playingChanged(true) for one interval
        // change.
        stopPlaying();
        startPlaying();
    }
}

void PresentationState::resetProgress()
{
    if (m_srsManager) {
        m_srsManager->resetProgress();
        Q_EMIT reviewsChanged();
    }
    m_currentIndex = 0;
    Q_EMIT positionChanged();
    setAnswerRevealed(false);
    renderCurrentItem();
}

void PresentationState::controlsHoverChanged(bool hovering)
{
    m_isHoveringControls = hovering;
    if (hovering)
        m_controlsTimer.stop();
    else
        scheduleControlsHide();
}

void PresentationState::setZoomLevel(double zoom)
{
    // Steps of a tenth held as a double drift (1.9 − 0.1 × 9 is 0.99…9):
    // rounded to hundredths, the truncated percentage reads what was meant.
    zoom = std::clamp(std::round(zoom * 100.0) / 100.0, minimumZoom, maximumZoom);
    // The stored zoom was rounded and clamped the same way, so exact comparison works. At the
    // upper limit, 2.0 + 0.1 clamps back to 2.0 and nothing is signalled or rendered.
    if (zoom == m_zoomLevel)
        return;
    m_zoomLevel = zoom;
    Q_EMIT zoomLevelChanged(zoom);
    renderCurrentItem();
}

void PresentationState::zoomIn()
{
    setZoomLevel(m_zoomLevel + 0.1);
}

void PresentationState::zoomOut()
{
    setZoomLevel(m_zoomLevel - 0.1);
}

void PresentationState::cycleLayout()
{
    switch (m_layoutMode) {
    case PresentationLayout::standard:
        m_layoutMode = PresentationLayout::wide;
        break;
    case PresentationLayout::wide:
        m_layoutMode = PresentationLayout::card;
        break;
    case PresentationLayout::card:
        m_layoutMode = PresentationLayout::standard;
        break;
    }
    Q_EMIT layoutModeChanged(m_layoutMode);
    // The fragment does not depend on the layout; what matters here is itemRendered, emitted after
    // the new layout is already in place.
    renderCurrentItem();
}

void PresentationState::toggleFullScreen()
{
    if (m_toggleFullScreen)
        m_toggleFullScreen();
}

void PresentationState::exit()
{
    if (m_inputs.onExit)
        m_inputs.onExit();
}

void PresentationState::setAnswerRevealed(bool revealed)
{
    if (m_isAnswerRevealed == revealed)
        return;
    m_isAnswerRevealed = revealed;
    Q_EMIT answerRevealedChanged(revealed);
}

void PresentationState::setShowControls(bool show)
{
    if (m_showControls == show)
        return;
    m_showControls = show;
    Q_EMIT showControlsChanged(show);
}
