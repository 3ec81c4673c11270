#include "preview/PreviewInputGate.h"

#include "platform/Log.h"

#include <QChildEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include <utility>

namespace {

// Asks that wait for a click's target: a page asks for one address per click,
// anything beyond that is a page asking on its own.
constexpr qsizetype MaxWaiting = 8;

} // namespace

PreviewInputGate::PreviewInputGate(QWidget *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
    if (view)
        watch(view);
}

bool PreviewInputGate::allowsRequest() const
{
    if (m_lastInput < 0)
        return false;
    const qint64 since = m_clock() - m_lastInput;
    return since >= 0 && since <= GestureWindowMs;
}

bool PreviewInputGate::takeRequest()
{
    if (m_requestTaken || !allowsRequest())
        return false;
    m_requestTaken = true;
    return true;
}

void PreviewInputGate::pageAnswered(quint64 serial)
{
    if (serial == m_serial && m_targetAsked >= 0 && m_pageAnswered < 0)
        m_pageAnswered = m_clock();
}

void PreviewInputGate::requestOpen(const QUrl &url, std::function<void()> open)
{
    if (m_targetAsked < 0 || m_targetUsed) {
        qCWarning(lcDocument) << "Preview: dropped an open that followed no click on its link";
        Q_EMIT openDropped(url);
        return;
    }
    // An ask is the page answering too.
    const qint64 now = m_clock();
    if (m_pageAnswered < 0)
        m_pageAnswered = now;
    const qint64 since = now - m_pageAnswered;
    Waiting ask{url, std::move(open), since >= 0 && since <= GestureWindowMs};
    if (m_targetKnown) {
        settle(ask);
        return;
    }
    if (m_waiting.size() < MaxWaiting)
        m_waiting.append(std::move(ask));
    else
        Q_EMIT openDropped(url);
}

void PreviewInputGate::settle(const Waiting &ask)
{
    if (m_targetUsed) {
        qCWarning(lcDocument) << "Preview: dropped an open that followed no click on its link";
        drop(ask.url, false);
        return;
    }
    if (m_gaveUp) {
        qCWarning(lcDocument) << "Preview: gave up an open whose click could not be judged in time";
        drop(ask.url, true);
        return;
    }
    if (m_target.isEmpty() || ask.url != m_target) {
        qCWarning(lcDocument) << "Preview: dropped an open of an address other than the clicked link's";
        drop(ask.url, false);
        return;
    }
    if (!ask.fresh) {
        qCWarning(lcDocument) << "Preview: gave up an open that came too long after the page could answer its click";
        drop(ask.url, true);
        return;
    }
    m_targetUsed = true;
    if (ask.open)
        ask.open();
}

void PreviewInputGate::drop(const QUrl &url, bool givenUp)
{
    Q_EMIT openDropped(url);
    if (givenUp && !std::exchange(m_toldGivenUp, true))
        Q_EMIT openGivenUp(url);
}

void PreviewInputGate::setTarget(quint64 serial, const QUrl &target)
{
    if (serial != m_serial || m_targetKnown)
        return;
    pageAnswered(serial);
    m_targetKnown = true;
    m_target = target;
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &ask : waiting)
        settle(ask);
    // The release that ended the click reaches the page now.
    stopWaiting(Wait::targetNamed);
}

void PreviewInputGate::giveUp(quint64 serial)
{
    if (serial != m_serial || m_targetKnown)
        return;
    m_gaveUp = true;
    setTarget(serial, QUrl());
}

void PreviewInputGate::wantTarget(QPointF point, bool focused)
{
    ++m_serial;
    m_targetAsked = m_clock();
    m_pageAnswered = -1;
    m_targetKnown = false;
    m_targetUsed = false;
    m_gaveUp = false;
    m_toldGivenUp = false;
    m_target.clear();
    for (const Waiting &ask : std::exchange(m_waiting, {}))
        Q_EMIT openDropped(ask.url);
    Q_EMIT targetWanted(m_serial, point, focused);
}

QPointF PreviewInputGate::inView(QObject *watched, QPointF point) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && m_view && widget != m_view && m_view->isAncestorOf(widget))
        return widget->mapTo(m_view.data(), point);
    return point;
}

void PreviewInputGate::watch(QObject *object)
{
    object->installEventFilter(this);
    for (QObject *child : object->children()) {
        if (child->isWidgetType())
            watch(child);
    }
}

void PreviewInputGate::look(QObject *receiver, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        break;
    default:
        return;
    }
    if (m_pageOutOfSight)
        return;
    const auto *input = static_cast<QInputEvent *>(event);
    if (input->timestamp() != 0 && input->timestamp() == m_lastTimestamp && event->type() == m_lastType)
        return;
    m_lastTimestamp = input->timestamp();
    m_lastType = event->type();
    m_lastInput = m_clock();
    m_requestTaken = false;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        m_endsDoubleClick = event->type() == QEvent::MouseButtonDblClick;
    if (event->type() == QEvent::MouseButtonPress) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton || !m_pressJudge)
            return;
        m_wait = Wait::pressJudged;
        const quint64 press = ++m_press;
        QPointer<PreviewInputGate> self(this);
        m_pressJudge(inView(receiver, mouse->position()), [self, press] {
            if (self && self->m_press == press)
                self->stopWaiting(Wait::pressJudged);
        });
    } else if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The second click of a double click selects a word: the first
        // one already asked for the link.
        if (mouse->button() != Qt::LeftButton || std::exchange(m_endsDoubleClick, false))
            return;
        if (m_pressJudge)
            m_wait = Wait::targetNamed;
        wantTarget(inView(receiver, mouse->position()), false);
    } else if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            wantTarget({}, true);
    }
}

void PreviewInputGate::stopWaiting(Wait wait)
{
    if (m_wait != wait)
        return;
    m_wait = Wait::nothing;
    handOn();
}

void PreviewInputGate::handOn()
{
    // Called again from within (a wait that ends at once): the loop running
    // goes on by itself.
    if (m_inHandOn)
        return;
    m_inHandOn = true;
    while (!m_held.empty() && m_wait == Wait::nothing) {
        Held &first = m_held.front();
        if (!first.looked) {
            first.looked = true;
            if (first.receiver)
                look(first.receiver, first.event.get());
            if (m_wait != Wait::nothing)
                break;
        }
        const Held next = std::move(m_held.front());
        m_held.pop_front();
        if (!next.receiver)
            continue;
        m_handingOn = true;
        QCoreApplication::sendEvent(next.receiver, next.event.get());
        m_handingOn = false;
    }
    m_inHandOn = false;
}

bool PreviewInputGate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->isInputEvent() && event->type() != QEvent::ShortcutOverride) {
        // An input the gate hands on, or one the view's widgets pass up.
        if (m_handingOn)
            return false;
        // Behind one held, an input waits its turn: the page hears of them
        // in the order the user gave them.
        if (!m_held.empty()) {
            m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone()), false});
            return true;
        }
        look(watched, event);
        if (m_wait == Wait::nothing)
            return QObject::eventFilter(watched, event);
        m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone()), true});
        return true;
    }
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildPolished: {
        QObject *child = static_cast<QChildEvent *>(event)->child();
        if (child && child->isWidgetType())
            watch(child);
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
