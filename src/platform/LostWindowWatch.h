#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

class QWindow;

// Tells when a shown top-level window of the program's is destroyed by
// another program instead of closed (`xdotool windowclose`, a session tool
// or window manager destroying it): the window vanishes from the screen and
// no close event of Qt's ever comes. On X11 only; elsewhere it tells nothing.
class LostWindowWatch : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit LostWindowWatch(QObject *parent = nullptr);
    ~LostWindowWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    // In the event loop, after the event that told it.
    void windowLost(QWindow *window);
};
