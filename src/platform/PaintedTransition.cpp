/*
 * Covers part of a host widget with a child that paints an animated picture, then deletes itself.
 * The constructor shows it at progress 0 and queues begin(), which runs the optional prepare step
 * and starts the animation. Each value the animation gives goes into m_progress and is painted
 * through the frame function. The animation's end, the hiding of a followed widget and a direct
 * call all lead to finish(), which m_done lets take effect once.
 */
#include "platform/PaintedTransition.h"

#include <QEvent>
#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include <memory>

PaintedTransition::PaintedTransition(QWidget *host, const QRect &area, int durationMs, const QEasingCurve &curve,
                                     Frame frame)
    : QWidget(host)
    , m_animation(new QVariantAnimation(this))
    , m_frame(std::move(frame))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(area);
    m_animation->setDuration(durationMs);
    m_animation->setEasingCurve(curve);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
    connect(m_animation, &QAbstractAnimation::finished, this, &PaintedTransition::finish);
    show();
    raise();
    // Waiting for the event loop gives the creator time to call follow() and setBeforeFirstFrame()
    // on the new object; begin() would otherwise run before either is set.
    QTimer::singleShot(0, this, &PaintedTransition::begin);
}

PaintedTransition::~PaintedTransition() = default;

void PaintedTransition::begin()
{
    if (m_done)
        return;
    if (m_prepare)
        m_prepare();
    // The prepare step may itself call finish(), as slideIn()'s does when its source is gone, so
    // m_done is checked a second time.
    if (!m_done)
        m_animation->start();
}

void PaintedTransition::follow(QWidget *widget)
{
    if (m_followed)
        m_followed->removeEventFilter(this);
    m_followed = widget;
    if (!widget)
        return;
    widget->installEventFilter(this);
    // mapTo() needs the host to be an ancestor of the followed widget.
    setGeometry(QRect(widget->mapTo(parentWidget(), QPoint(0, 0)), widget->size()));
}

bool PaintedTransition::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_followed) {
        if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
            setGeometry(QRect(m_followed->mapTo(parentWidget(), QPoint(0, 0)), m_followed->size()));
        else if (event->type() == QEvent::Hide)
            finish(); // what it covered has gone
    }
    return QWidget::eventFilter(watched, event);
}

void PaintedTransition::finish()
{
    if (m_done)
        return;
    // Set before the signal goes out, so a slot that calls finish() again returns at once.
    m_done = true;
    m_animation->stop();
    m_progress = 1;
    hide();
    Q_EMIT finished();
    // Deletion waits for the event loop because eventFilter() and the prepare step are still
    // running on this object when they call here.
    deleteLater();
}

void PaintedTransition::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    m_frame(painter, rect(), m_progress);
}

QPixmap PaintedTransition::capture(QWidget *widget, const QRect &area)
{
    return widget->grab(area.isEmpty() ? widget->rect() : area);
}

PaintedTransition *PaintedTransition::fadeOut(QWidget *host, const QRect &area, const QPixmap &picture,
                                              int durationMs, const QEasingCurve &curve, QPoint travel)
{
    // Nothing to see on a widget that is not on screen.
    if (!host || !host->isVisible() || picture.isNull() || area.isEmpty())
        return nullptr;
    return new PaintedTransition(host, area, durationMs, curve,
                                 [picture, travel](QPainter &painter, const QRect &, qreal progress) {
                                     painter.setOpacity(1 - progress);
                                     // With a travel of (0, 20), progress 0.25 draws at opacity
                                     // 0.75, moved by (0, 5).
                                     painter.drawPixmap(QPointF(travel) * progress, picture);
                                 });
}

PaintedTransition *PaintedTransition::slideIn(QWidget *host, const QRect &area, QWidget *source, const QColor &base,
                                              int durationMs, const QEasingCurve &curve, QPoint travel)
{
    if (!host || !host->isVisible() || !source || area.isEmpty())
        return nullptr;
    // The picture is taken as the animation starts: by then the source holds
    // all of the change it shows (its tab, its layout).
    auto picture = std::make_shared<QPixmap>();
    // The frame function and the prepare step share one pixmap: frames painted before it is filled
    // show only the base colour.
    auto *transition = new PaintedTransition(
        host, area, durationMs, curve, [picture, base, travel](QPainter &painter, const QRect &rect, qreal progress) {
            painter.fillRect(rect, base);
            if (picture->isNull())
                return;
            painter.setOpacity(progress);
            // The offset shrinks to zero: a travel of (0, 20) at progress 0.25 draws at (0, 15).
            painter.drawPixmap(QPointF(travel) * (1 - progress), *picture);
        });
    QPointer<QWidget> guarded(source);
    transition->setBeforeFirstFrame([transition, picture, guarded] {
        if (guarded && guarded->isVisible())
            *picture = guarded->grab();
        else
            transition->finish();
    });
    // Only a direct child of the host is followed; for any other source the cover stays at the
    // given area.
    if (source->parentWidget() == host)
        transition->follow(source);
    return transition;
}

int PaintedTransition::durationMs() const
{
    return m_animation->duration();
}
