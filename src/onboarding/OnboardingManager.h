#pragma once

#include "onboarding/OnboardingStep.h"

#include <QHash>
#include <QObject>
#include <QRect>

#include <functional>
#include <optional>

class UserDefaults;

// Runs the onboarding tour: whether one runs and which step is current, the
// frames the toolbar's anchors report per window, moving between steps, and
// the open/close requests to the windows around each step (posted as
// "tallowPress.onboardingAction"). It draws nothing and reads no keys.
class OnboardingManager : public QObject
{
    Q_OBJECT

public:
    // A window by its identity; compared only, never dereferenced.
    using WindowID = quintptr;
    struct UISnapshot
    {
        bool vaultOpen = false;
        bool aiPanelOpen = false;
    };

    inline static const QString completionKey = QStringLiteral("tallowPress.hasCompletedTour");
    static constexpr int reregisterDelayMs = 150;

    static OnboardingManager &shared();
    explicit OnboardingManager(UserDefaults &defaults, QObject *parent = nullptr);

    bool isActive() const { return m_isActive; }
    int currentStepIndex() const { return m_currentStepIndex; }
    const QList<OnboardingStep> &steps() const { return m_steps; }
    bool isFirstLaunchTour() const { return m_firstLaunchTour; }
    const std::optional<UISnapshot> &snapshot() const { return m_snapshot; }

    std::optional<OnboardingStep> currentStep() const;
    // "3 of 17"
    QString progressText() const;
    bool isLastStep() const;

    void start(const QList<OnboardingStep> &steps, bool firstLaunch);
    void next();
    void previous();
    void finish(bool completed);

    // Anchor frames, in the coordinates of the window that shows them.
    void registerTargetFrame(const QString &targetID, WindowID window, const QRect &frame);
    void unregisterTarget(const QString &targetID, WindowID window);
    void removeWindow(WindowID window);
    std::optional<QRect> targetFrame(const QString &targetID, WindowID window) const;
    // The current spotlight step's frame in `window`; none for a tip or an
    // anchor that window has not reported.
    std::optional<QRect> currentTargetFrame(WindowID window) const;
    bool hasWindow(WindowID window) const { return m_frames.contains(window); }

    // The window asked for the panels' state: set by each window as it shows.
    std::function<bool()> getVaultOpen;
    std::function<bool()> getAIPanelOpen;

Q_SIGNALS:
    void activeChanged(bool active);
    void currentStepChanged();
    void framesChanged(OnboardingManager::WindowID window);

private:
    void post(OnboardingAction action);
    void reregisterAnchors();
    void restoreSnapshot();
    void setActive(bool active);

    UserDefaults &m_defaults;
    bool m_isActive = false;
    int m_currentStepIndex = 0;
    QList<OnboardingStep> m_steps;
    bool m_firstLaunchTour = false;
    std::optional<UISnapshot> m_snapshot;
    QHash<WindowID, QHash<QString, QRect>> m_frames;
};
