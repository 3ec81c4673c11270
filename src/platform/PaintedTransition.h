#pragma once

#include <QEasingCurve>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// A short transition drawn as a picture over part of a widget. The widgets
// under it take their end state at once (shown, hidden, moved, refilled), so
// focus, keys, layout and tests never wait for an animation, and a cut-short
// or interrupted transition can leave nothing half-shown: the picture ignores
// the pointer and deletes itself when it ends.
class PaintedTransition : public QWidget
{
    Q_OBJECT

public:
    // Draws one frame into `area` (the transition's own rectangle, at 0, 0);
    // `progress` runs from 0 to 1 along the easing curve.
    using Frame = std::function<void(QPainter &painter, const QRect &area, qreal progress)>;

    // Covers `area` of `host` and draws frame 0; the animation starts on the
    // next turn of the event loop, once the change it covers has been made.
    PaintedTransition(QWidget *host, const QRect &area, int durationMs, const QEasingCurve &curve, Frame frame);
    ~PaintedTransition() override;

    // Keeps the transition over `widget` (inside the host) as that moves and
    // resizes, e.g. a sheet that shrinks while its old content fades; ends
    // it when the widget hides.
    void follow(QWidget *widget);
    // Called once with the animation about to run (a picture of the end state
    // can be taken then).
    void setBeforeFirstFrame(std::function<void()> prepare) { m_prepare = std::move(prepare); }

    // Ends at once: the picture goes.
    void finish();
    qreal progress() const { return m_progress; }
    int durationMs() const;

    // What `widget` and its children show now in `area` (all of it when
    // empty), in `widget`'s coordinates.
    static QPixmap capture(QWidget *widget, const QRect &area = QRect());

    // `picture` (what `area` showed before) fades out over the new state,
    // moving by `travel` as it goes.
    static PaintedTransition *fadeOut(QWidget *host, const QRect &area, const QPixmap &picture, int durationMs,
                                      const QEasingCurve &curve, QPoint travel = {});
    // `source` (already in its end state at `area`) moves in from `travel`
    // away while fading in over `base`, clipped to `area`.
    static PaintedTransition *slideIn(QWidget *host, const QRect &area, QWidget *source, const QColor &base,
                                      int durationMs, const QEasingCurve &curve, QPoint travel);

Q_SIGNALS:
    void finished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void begin();

    QVariantAnimation *m_animation;
    Frame m_frame;
    std::function<void()> m_prepare;
    QPointer<QWidget> m_followed;
    qreal m_progress = 0;
    bool m_done = false;
};
