#include "preview/PageCurtain.h"

#include <QEvent>
#include <QPainter>

PageCurtain::PageCurtain(QWidget *view)
    : QWidget(nullptr)
    , m_view(view)
    , m_giveUp(new QTimer(this))
{
    m_giveUp->setSingleShot(true);
    m_giveUp->setInterval(MostHeldMs);
    connect(m_giveUp, &QTimer::timeout, this, &PageCurtain::lift);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Made whole before it joins the view: whoever watches the view's
    // children sees a curtain, not a bare widget.
    setParent(view);
    if (view)
        view->installEventFilter(this);
}

bool PageCurtain::hold()
{
    if (!m_view || !m_view->isVisible() || m_view->size().isEmpty())
        return false;
    if (!m_held) {
        m_frame = m_view->grab();
        if (m_frame.isNull())
            return false;
        setGeometry(m_view->rect());
        raise();
        show();
        m_held = true;
        m_giveUp->start();
        Q_EMIT heldChanged(true);
    }
    return true;
}

void PageCurtain::lift()
{
    if (!m_held)
        return;
    m_held = false;
    m_giveUp->stop();
    hide();
    m_frame = QPixmap();
    Q_EMIT heldChanged(false);
}

bool PageCurtain::event(QEvent *event)
{
    switch (event->type()) {
    // What the user aims at is the old page's picture: nothing beneath
    // takes it. The click was in the preview all the same: the keys go to
    // the page, as with any click on it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        if (m_view)
            m_view->setFocus(Qt::MouseFocusReason);
        event->accept();
        return true;
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        event->accept();
        return true;
    default:
        break;
    }
    return QWidget::event(event);
}

bool PageCurtain::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Resize && m_held)
            setGeometry(m_view->rect());
        else if (event->type() == QEvent::Hide)
            lift();
    }
    return QWidget::eventFilter(watched, event);
}

void PageCurtain::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The view grew while held: the rest is the page's background.
    const QSizeF drawn = m_frame.deviceIndependentSize();
    if (drawn.width() < width() || drawn.height() < height())
        painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.drawPixmap(0, 0, m_frame);
}
