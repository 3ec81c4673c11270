#include "preview/PreviewInputGate.h"

#include "platform/Log.h"
#include "platform/WidgetTreeFilter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Asks that wait for a click's target: a page asks for one address per click,
// anything beyond that is a page asking on its own.
constexpr qsizetype MaxWaiting = 8;
// The latest clicks kept with their targets.
constexpr qsizetype MaxClicks = 16;

} // namespace

PreviewInputGate::PreviewInputGate(QWidget *view, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_doubleClickMs(QGuiApplication::styleHints()->mouseDoubleClickInterval())
{
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    m_clock = [timer] { return timer->elapsed(); };
    m_steady.start();
    if (view)
        filterWidgetTree(view, this);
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

PreviewInputGate::Click *PreviewInputGate::clickOf(quint64 serial)
{
    for (Click &click : m_clicks) {
        if (click.serial == serial)
            return &click;
    }
    return nullptr;
}

void PreviewInputGate::pageAnswered(quint64 serial)
{
    Click *click = clickOf(serial);
    if (click && click->targetAsked >= 0 && click->pageAnswered < 0)
        click->pageAnswered = m_clock();
}

void PreviewInputGate::requestOpen(const QUrl &url, std::function<void()> open)
{
    if (m_clicks.isEmpty()) {
        qCWarning(lcDocument) << "Preview: dropped an open that followed no click on its link";
        Q_EMIT openDropped(url);
        return;
    }
    if (m_waiting.size() >= MaxWaiting) {
        Q_EMIT openDropped(url);
        return;
    }
    // An ask is the page answering too, for every click it has had.
    const qint64 now = m_clock();
    for (Click &click : m_clicks) {
        if (click.pageAnswered < 0)
            click.pageAnswered = now;
    }
    m_waiting.append({url, std::move(open), now});
    settleWaiting();
}

void PreviewInputGate::settleWaiting()
{
    // The page asks for what its clicks landed on, in the order it had
    // them: asks wait until every click's target is known.
    for (const Click &click : std::as_const(m_clicks)) {
        if (!click.targetKnown)
            return;
    }
    const QList<Waiting> waiting = std::exchange(m_waiting, {});
    for (const Waiting &ask : waiting) {
        Click *landed = nullptr;
        Click *givenUp = nullptr;
        for (Click &click : m_clicks) {
            if (click.gaveUp && !givenUp)
                givenUp = &click;
            if (!click.used && !click.gaveUp && !click.target.isEmpty() && click.target == ask.url) {
                landed = &click;
                break;
            }
        }
        if (!landed) {
            if (givenUp) {
                qCWarning(lcDocument) << "Preview: gave up an open whose click could not be judged in time";
                drop(givenUp, ask.url, true);
            } else {
                qCWarning(lcDocument) << "Preview: dropped an open of an address no click landed on";
                drop(nullptr, ask.url, false);
            }
            continue;
        }
        const qint64 since = ask.asked - landed->pageAnswered;
        if (since < 0 || since > GestureWindowMs) {
            qCWarning(lcDocument) << "Preview: gave up an open that came too long after the page could answer its click";
            drop(landed, ask.url, true);
            continue;
        }
        landed->used = true;
        openFor(*landed, ask.open);
    }
}

void PreviewInputGate::drop(Click *click, const QUrl &url, bool givenUp)
{
    Q_EMIT openDropped(url);
    if (givenUp && click && !std::exchange(click->toldGivenUp, true))
        Q_EMIT openGivenUp(url);
}

void PreviewInputGate::openForTarget(quint64 serial, std::function<void()> open)
{
    Click *click = clickOf(serial);
    if (!click || click->used || !open)
        return;
    click->used = true;
    openFor(*click, std::move(open));
}

bool PreviewInputGate::mayBecomeDoubleClick(quint64 press) const
{
    for (const auto &[open, deadline] : m_openPresses) {
        if (open == press)
            return deadline > m_steady.elapsed();
    }
    return false;
}

void PreviewInputGate::openFor(Click &click, std::function<void()> open)
{
    if (!open)
        return;
    if (!click.focused && click.press && m_doubled.contains(click.press)) {
        qCInfo(lcDocument) << "Preview: a double click opens no link";
        return;
    }
    if (click.focused || !mayBecomeDoubleClick(click.press)) {
        open();
        return;
    }
    // A second press now makes it a double click, which selects a word.
    const quint64 id = ++m_deferredCount;
    m_deferred.append({click.press, id, std::move(open)});
    qint64 left = 0;
    for (const auto &[press, deadline] : std::as_const(m_openPresses)) {
        if (press == click.press)
            left = deadline - m_steady.elapsed();
    }
    QTimer::singleShot(std::max<qint64>(left, 0) + 1, this, [this, id] {
        for (qsizetype i = 0; i < m_deferred.size(); ++i) {
            if (m_deferred.at(i).id == id) {
                const std::function<void()> open = m_deferred.takeAt(i).open;
                open();
                return;
            }
        }
    });
}

void PreviewInputGate::setTarget(quint64 serial, const QUrl &target)
{
    Click *click = clickOf(serial);
    if (!click || click->targetKnown)
        return;
    pageAnswered(serial);
    click->targetKnown = true;
    click->target = target;
    if (m_judgedAsCome.removeOne(serial))
        --m_judging;
    // The release that ended the click reaches the page now.
    if (m_releaseWaits == serial)
        m_releaseWaits = 0;
    settleWaiting();
    handOn();
}

void PreviewInputGate::giveUp(quint64 serial)
{
    Click *click = clickOf(serial);
    if (!click || click->targetKnown)
        return;
    click->gaveUp = true;
    setTarget(serial, QUrl());
}

qint64 PreviewInputGate::inputTime(const QInputEvent *input)
{
    const qint64 now = m_clock();
    if (input->timestamp() == 0)
        return now;
    const qint64 offset = now - qint64(input->timestamp());
    // An input that seems to have waited for seconds is one of a clock that
    // started again (the stamps wrap round): the stamps count from it.
    constexpr qint64 StampsRestartAfterMs = 10000;
    if (!m_stampOffset || offset < *m_stampOffset || offset - *m_stampOffset > StampsRestartAfterMs)
        m_stampOffset = offset;
    return std::min(now, qint64(input->timestamp()) + *m_stampOffset);
}

quint64 PreviewInputGate::wantTarget(QPointF point, bool focused, quint64 press, qint64 at)
{
    Click click;
    click.serial = ++m_serial;
    click.focused = focused;
    click.press = press;
    click.targetAsked = m_clock();
    m_clicks.append(click);
    while (m_clicks.size() > MaxClicks) {
        const Click oldest = m_clicks.takeFirst();
        if (m_judgedAsCome.removeOne(oldest.serial))
            --m_judging;
        if (m_releaseWaits == oldest.serial)
            m_releaseWaits = 0;
    }
    Q_EMIT targetWanted(click.serial, point, focused, press, at);
    return click.serial;
}

QPointF PreviewInputGate::inView(QObject *watched, QPointF point) const
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (widget && m_view && widget != m_view && m_view->isAncestorOf(widget))
        return widget->mapTo(m_view.data(), point);
    return point;
}

bool PreviewInputGate::arrive(QObject *receiver, QEvent *event, Held &held)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::TouchBegin:
        break;
    default:
        return false;
    }
    if (m_pageOutOfSight)
        return false;
    const auto *input = static_cast<QInputEvent *>(event);
    // Presses of a burst may share a millisecond: the same input is also
    // in the same place on the screen.
    const QPointF place = input->isPointerEvent() ? static_cast<const QSinglePointEvent *>(input)->globalPosition()
                                                  : QPointF();
    if (input->timestamp() != 0 && input->timestamp() == m_lastTimestamp && event->type() == m_lastType
        && place == m_lastPlace)
        return false;
    m_lastTimestamp = input->timestamp();
    m_lastType = event->type();
    m_lastPlace = place;
    m_lastInput = m_clock();
    const qint64 at = inputTime(input);
    m_requestTaken = false;

    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Presses make runs of clicks as the engine counts them: a press of
        // the same button soon after the last, near it, continues its run,
        // up to a triple click.
        const bool continues = m_run.valid && mouse->button() == m_run.button
            && mouse->timestamp() - m_run.timestamp <= ulong(m_doubleClickMs)
            && (mouse->position() - m_run.point).manhattanLength()
                <= QGuiApplication::styleHints()->startDragDistance()
            && m_run.count < 3;
        // The double-click event that comes with the second press is that press.
        if (event->type() == QEvent::MouseButtonDblClick && m_run.valid && mouse->timestamp() == m_run.timestamp
            && mouse->button() == m_run.button)
            return false;
        if (continues) {
            m_run.timestamp = mouse->timestamp();
            m_run.point = mouse->position();
            ++m_run.count;
            // The click that began the run opens nothing now, nor once its
            // target is known.
            const quint64 first = m_run.press;
            if (first && !m_doubled.contains(first)) {
                m_doubled.append(first);
                if (m_doubled.size() > MaxClicks)
                    m_doubled.removeFirst();
            }
            for (qsizetype i = m_deferred.size() - 1; i >= 0; --i) {
                if (m_deferred.at(i).press == first) {
                    qCInfo(lcDocument) << "Preview: a double click opens no link";
                    m_deferred.removeAt(i);
                }
            }
            return false;
        }
        m_run = {mouse->timestamp(), mouse->position(), mouse->button(), 1, 0, true};
        const bool judged = mouse->button() == Qt::LeftButton || mouse->button() == Qt::RightButton;
        if (!m_pressJudge || !judged)
            return false;
        // A press that begins a click is judged as the page shows it now.
        const quint64 press = ++m_press;
        m_run.press = press;
        if (mouse->button() == Qt::LeftButton) {
            const qint64 now = m_steady.elapsed();
            m_openPresses.erase(std::remove_if(m_openPresses.begin(), m_openPresses.end(),
                                               [now](const auto &open) { return open.second <= now; }),
                                m_openPresses.end());
            m_openPresses.append({press, now + m_doubleClickMs});
        }
        held.press = press;
        ++m_judging;
        QPointer<PreviewInputGate> self(this);
        auto done = std::make_shared<bool>(false);
        m_pressJudge(inView(receiver, mouse->position()), press, at, [self, done] {
            if (!self || std::exchange(*done, true))
                return;
            --self->m_judging;
            self->handOn();
        });
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // Only the release of a click's first press asks for a link: a
        // double or triple click selects words.
        if (mouse->button() != Qt::LeftButton || !m_run.valid || m_run.button != Qt::LeftButton)
            return false;
        const QPointF point = inView(receiver, mouse->position());
        if (m_run.count == 2) {
            held.endsDoubleClick = true;
            held.point = point;
        }
        if (m_run.count != 1)
            return false;
        if (!m_pressJudge) {
            wantTarget(point, false, 0, at);
            return false;
        }
        // Asked once its press has reached the page, and held until named.
        held.wantsTarget = true;
        held.press = m_run.press;
        held.point = point;
        held.at = at;
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        // The focused link is found as the page has it now, before it hears
        // of anything held: what a press held meanwhile focuses is not it.
        const quint64 serial = wantTarget({}, true, 0, at);
        const Click *click = clickOf(serial);
        if (click && !click->targetKnown) {
            m_judgedAsCome.append(serial);
            ++m_judging;
        }
    }
    return false;
}

void PreviewInputGate::handOn()
{
    // Called again from within (a wait that ends at once): the loop running
    // goes on by itself.
    if (m_inHandOn)
        return;
    m_inHandOn = true;
    while (!m_held.empty() && m_judging == 0 && m_releaseWaits == 0) {
        Held &first = m_held.front();
        if (first.wantsTarget) {
            first.wantsTarget = false;
            const quint64 serial = wantTarget(first.point, false, first.press, first.at);
            const Click *click = clickOf(serial);
            if (click && !click->targetKnown) {
                m_releaseWaits = serial;
                break;
            }
        }
        const Held next = std::move(m_held.front());
        m_held.pop_front();
        if (!next.receiver)
            continue;
        m_handingOn = true;
        QCoreApplication::sendEvent(next.receiver, next.event.get());
        m_handingOn = false;
        if (next.endsDoubleClick)
            Q_EMIT wordWanted(next.point);
    }
    m_inHandOn = false;
}

bool PreviewInputGate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->isInputEvent() && event->type() != QEvent::ShortcutOverride) {
        // An input the gate hands on, or one the view's widgets pass up.
        if (m_handingOn)
            return false;
        // Every input is looked at as it comes; behind one held it waits its
        // turn: the page hears of them in the order the user gave them.
        Held held;
        held.receiver = watched;
        const bool waits = arrive(watched, event, held);
        if (m_held.empty() && !waits) {
            // Once the page has had it.
            if (held.endsDoubleClick)
                QMetaObject::invokeMethod(this, [this, point = held.point] { Q_EMIT wordWanted(point); },
                                          Qt::QueuedConnection);
            return QObject::eventFilter(watched, event);
        }
        held.event.reset(event->clone());
        m_held.push_back(std::move(held));
        handOn();
        return true;
    }
    followChildWidgets(event, this);
    return QObject::eventFilter(watched, event);
}
