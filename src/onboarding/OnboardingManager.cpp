/*
 * Walks a list of tour steps and asks the windows to open or close things around each one. start()
 * takes the list and records the panels' state, next() and previous() shift one index, and
 * finish() settles the panels and ends the tour. Requests to the windows leave as notifications,
 * while changes of progress are told through signals. Anchor frames sit in a separate table per
 * window that is filled whether or not a tour runs; currentTargetFrame() joins that table with the
 * current step.
 */
#include "onboarding/OnboardingManager.h"

#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/UserDefaults.h"

#include <QTimer>

namespace {

// A query that is not set counts as false, so a panel of unknown state is taken as closed.
bool ask(const std::function<bool()> &query)
{
    return query ? query() : false;
}

} // namespace

OnboardingManager &OnboardingManager::shared()
{
    static OnboardingManager manager(UserDefaults::standard());
    return manager;
}

OnboardingManager::OnboardingManager(UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
{
}

std::optional<OnboardingStep> OnboardingManager::currentStep() const
{
    // The index alone does not prove there is a step: a tour started with an empty list is active
    // at index 0 of 0 and has none.
    if (!m_isActive || m_currentStepIndex < 0 || m_currentStepIndex >= m_steps.size())
        return std::nullopt;
    return m_steps.at(m_currentStepIndex);
}

QString OnboardingManager::progressText() const
{
    return tr("%1 of %2").arg(m_currentStepIndex + 1).arg(m_steps.size());
}

bool OnboardingManager::isLastStep() const
{
    return m_currentStepIndex == m_steps.size() - 1;
}

void OnboardingManager::post(OnboardingAction action)
{
    NotificationCenter::defaultCenter().post(Notifications::onboardingAction, QVariant::fromValue(action));
}

void OnboardingManager::reregisterAnchors()
{
    NotificationCenter::defaultCenter().post(Notifications::onboardingReregister);
    // Once more after a panel that just opened or closed has moved the controls.
    QTimer::singleShot(reregisterDelayMs, this,
                       [] { NotificationCenter::defaultCenter().post(Notifications::onboardingReregister); });
}

void OnboardingManager::setActive(bool active)
{
    // Starting again while a tour runs therefore emits only currentStepChanged, not activeChanged.
    if (m_isActive == active)
        return;
    m_isActive = active;
    Q_EMIT activeChanged(active);
}

void OnboardingManager::start(const QList<OnboardingStep> &steps, bool firstLaunch)
{
    m_steps = steps;
    m_currentStepIndex = 0;
    m_firstLaunchTour = firstLaunch;
    // Must come before the first step's setup is posted, or a panel the tour opened would be
    // recorded as the user's own state.
    m_snapshot = UISnapshot{ask(getVaultOpen), ask(getAIPanelOpen)};
    setActive(true);
    Q_EMIT currentStepChanged();
    if (!m_steps.isEmpty() && m_steps.first().setup)
        post(*m_steps.first().setup);
    reregisterAnchors();
}

void OnboardingManager::next()
{
    if (!m_isActive)
        return;
    if (isLastStep()) {
        finish(true);
        return;
    }
    // Copied before the index moves, because its teardown is posted afterwards. Teardown goes out
    // before the next setup, so when both concern the same panel the entering step has the last
    // word.
    const std::optional<OnboardingStep> leaving = currentStep();
    ++m_currentStepIndex;
    Q_EMIT currentStepChanged();
    if (leaving && leaving->teardown)
        post(*leaving->teardown);
    if (const auto entering = currentStep(); entering && entering->setup)
        post(*entering->setup);
    reregisterAnchors();
}

void OnboardingManager::previous()
{
    if (!m_isActive || m_currentStepIndex < 1)
        return;
    const std::optional<OnboardingStep> leaving = currentStep();
    --m_currentStepIndex;
    Q_EMIT currentStepChanged();
    if (leaving && leaving->teardown)
        post(*leaving->teardown);
    if (const auto entering = currentStep(); entering && entering->setup)
        post(*entering->setup);
    reregisterAnchors();
}

void OnboardingManager::restoreSnapshot()
{
    if (!m_snapshot)
        return;
    // Taken out before anything is posted, so a second call finds nothing to restore.
    const UISnapshot snapshot = *m_snapshot;
    m_snapshot.reset();
    post(OnboardingAction::closeSlashMenu);
    post(OnboardingAction::closeQuickActions);
    // Posts only on a difference: closed at the start and open now gives closeAIPanel, while equal
    // states send nothing.
    if (ask(getAIPanelOpen) != snapshot.aiPanelOpen)
        post(snapshot.aiPanelOpen ? OnboardingAction::openAIPanel : OnboardingAction::closeAIPanel);
    if (ask(getVaultOpen) != snapshot.vaultOpen)
        post(snapshot.vaultOpen ? OnboardingAction::openVault : OnboardingAction::closeVault);
}

void OnboardingManager::finish(bool completed)
{
    // Has to precede setActive(false), after which currentStep() is none and the teardown would be
    // lost.
    if (const auto step = currentStep(); step && step->teardown)
        post(*step->teardown);
    // A first-launch tour ends with both panels open, whatever the snapshot says. An unset query
    // is skipped here, where ask() would read it as closed.
    if (m_firstLaunchTour) {
        post(OnboardingAction::closeSlashMenu);
        post(OnboardingAction::closeQuickActions);
        if (getVaultOpen && !getVaultOpen())
            post(OnboardingAction::openVault);
        if (getAIPanelOpen && !getAIPanelOpen())
            post(OnboardingAction::openAIPanel);
        m_snapshot.reset();
    } else {
        restoreSnapshot();
    }
    m_firstLaunchTour = false;
    setActive(false);
    Q_EMIT currentStepChanged();
    // Leaving early passes false and keeps the stored value as it was.
    if (completed)
        m_defaults.setValue(completionKey, true);
}

void OnboardingManager::registerTargetFrame(const QString &targetID, WindowID window, const QRect &frame)
{
    if (frame.isEmpty())
        return;
    QHash<QString, QRect> &frames = m_frames[window];
    const auto found = frames.constFind(targetID);
    // Anchors are asked to report twice per step, so an unchanged frame must not signal again.
    if (found != frames.constEnd() && *found == frame)
        return;
    frames.insert(targetID, frame);
    Q_EMIT framesChanged(window);
}

void OnboardingManager::unregisterTarget(const QString &targetID, WindowID window)
{
    auto frames = m_frames.find(window);
    if (frames == m_frames.end())
        return;
    frames->remove(targetID);
    // An empty table is dropped so that hasWindow() stays true only while the window has a frame.
    if (frames->isEmpty())
        m_frames.erase(frames);
    Q_EMIT framesChanged(window);
}

void OnboardingManager::removeWindow(WindowID window)
{
    if (m_frames.remove(window))
        Q_EMIT framesChanged(window);
}

std::optional<QRect> OnboardingManager::targetFrame(const QString &targetID, WindowID window) const
{
    const auto frames = m_frames.constFind(window);
    if (frames == m_frames.constEnd())
        return std::nullopt;
    const auto frame = frames->constFind(targetID);
    if (frame == frames->constEnd() || frame->isEmpty())
        return std::nullopt;
    return *frame;
}

std::optional<QRect> OnboardingManager::currentTargetFrame(WindowID window) const
{
    const auto step = currentStep();
    if (!step || step->isTip())
        return std::nullopt;
    return targetFrame(step->targetID, window);
}
