#include "chrome/AIStreamingBar.h"

#include "chrome/ChromeStyle.h"
#include "style/StyleKit.h"

#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

AIStreamingBar::AIStreamingBar(QWidget *parent)
    : QWidget(parent)
    , m_sweep(new QSequentialAnimationGroup(this))
{
    setFixedHeight(2);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // There and back again, 1.5 s each way with ease-in-out, without end.
    for (const auto &[from, to] : {std::pair{-1.0, 1.0}, std::pair{1.0, -1.0}}) {
        auto *leg = new QPropertyAnimation(this, "shimmerOffset", m_sweep);
        leg->setStartValue(from);
        leg->setEndValue(to);
        leg->setDuration(1500);
        leg->setEasingCurve(QEasingCurve::InOutQuad);
        m_sweep->addAnimation(leg);
    }
    m_sweep->setLoopCount(-1);
}

void AIStreamingBar::setShimmerOffset(qreal offset)
{
    m_shimmerOffset = offset;
    // Each paint of the bar composes the whole window again, which costs far
    // more than the strip: on its own the shimmer moves in steps, and while
    // the answer flows it moves with the frames the editor's text paints.
    if (!m_sincePaint.isValid() || m_sincePaint.elapsed() >= repaintIntervalMs)
        update();
}

bool AIStreamingBar::isAnimating() const
{
    return m_sweep->state() == QAbstractAnimation::Running;
}

QRectF AIStreamingBar::shimmerRect() const
{
    const qreal w = width();
    return QRectF(m_shimmerOffset * w, 0, 0.4 * w, 2);
}

void AIStreamingBar::paintEvent(QPaintEvent *)
{
    m_sincePaint.start();
    QPainter painter(this);
    painter.fillRect(rect(), ChromeStyle::withOpacity(StyleKit::styleAccentSecondary(), 0.10));
    const QRectF shimmer = shimmerRect();
    QLinearGradient gradient(shimmer.topLeft(), shimmer.topRight());
    gradient.setColorAt(0, ChromeStyle::withOpacity(StyleKit::styleAccent(), 0));
    gradient.setColorAt(0.5, ChromeStyle::withOpacity(StyleKit::styleAccentSecondary(), 0.6));
    gradient.setColorAt(1, ChromeStyle::withOpacity(StyleKit::styleAccent(), 0));
    painter.fillRect(shimmer, gradient);
}

void AIStreamingBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!isAnimating())
        m_sweep->start();
}

void AIStreamingBar::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_sweep->stop();
    m_shimmerOffset = -1.0;
}
