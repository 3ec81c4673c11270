#pragma once

#include <QObject>
#include <QTimer>

// When the focus-mode controls show: from the pointer entering them until 2 s
// after the last entry. Leaving does nothing by itself, so the controls stay
// for the full delay even while the pointer rests on them.
class FocusControlsReveal : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showControls READ showControls NOTIFY showControlsChanged)

public:
    static constexpr int hideDelayMs = 2000;

    explicit FocusControlsReveal(QObject *parent = nullptr);

    bool showControls() const { return m_showControls; }

    // Shows the controls and restarts the hide delay.
    void pointerEntered();
    // Hides them at once and forgets the delay (focus mode ended).
    void reset();

    // The one-shot hide timer; tests fire it through hideTimerFired().
    const QTimer &hideTimer() const { return m_hideTimer; }
    void hideTimerFired();

Q_SIGNALS:
    void showControlsChanged(bool showControls);

private:
    void setShowControls(bool show);

    QTimer m_hideTimer;
    bool m_showControls = false;
};
