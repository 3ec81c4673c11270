#include "preview/PageCurtain.h"

#include <QChildEvent>
#include <QEvent>
#include <QPainter>

PageCurtain::PageCurtain(QWidget *view)
    : QWidget(nullptr)
    , m_view(view)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    hide();
    // Made whole before it joins the view: whoever watches the view's
    // children sees a curtain, not a bare widget.
    setParent(view);
    if (view)
        watch(view);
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
        Q_EMIT heldChanged(true);
    }
    return true;
}

void PageCurtain::lift()
{
    if (!m_held)
        return;
    m_held = false;
    hide();
    m_frame = QPixmap();
    Q_EMIT heldChanged(false);
}

bool PageCurtain::event(QEvent *event)
{
    switch (event->type()) {
    // What the user aims at is the old page's picture: nothing beneath
    // takes it.
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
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
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        // The page beneath is not the one the user sees.
        if (m_held)
            return true;
        break;
    case QEvent::Resize:
        if (watched == m_view && m_held)
            setGeometry(m_view->rect());
        break;
    case QEvent::Hide:
        if (watched == m_view)
            lift();
        break;
    case QEvent::ChildAdded: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child != this && child->isWidgetType())
            watch(child);
        break;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void PageCurtain::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child != this && child->isWidgetType())
            watch(child);
    }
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
