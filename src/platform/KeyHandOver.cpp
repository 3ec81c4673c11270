#include "platform/KeyHandOver.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

namespace {

QPointer<KeyHandOver> running;

QWidget *windowOf(QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    return widget ? widget->window() : nullptr;
}

} // namespace

KeyHandOver::KeyHandOver(QWidget *from, QWidget *to)
    : QObject(qApp)
    , m_from(from)
    , m_to(to)
    , m_holding(!to)
{
    qApp->installEventFilter(this);
    QTimer::singleShot(longestMs, this, &KeyHandOver::endSoon);
    connect(from, &QObject::destroyed, this, &KeyHandOver::endSoon);
    if (to)
        connect(to, &QObject::destroyed, this, &KeyHandOver::endSoon);
}

KeyHandOver::~KeyHandOver() = default;

std::vector<KeyHandOver::HeldKey> KeyHandOver::takeHeldFor(QWidget *window)
{
    if (!running || !running->m_holding || !window || running->m_from != window->window())
        return {};
    return std::move(running->m_held);
}

void KeyHandOver::deliver(std::vector<HeldKey> &keys, QWidget *to, QWidget *from)
{
    // Each key to the widget holding the focus then: one key may move it.
    const QPointer<QWidget> target = to;
    const QPointer<QWidget> window = from ? from->window() : nullptr;
    const auto focusOf = [](QWidget *widget) -> QWidget * {
        if (!widget)
            return nullptr;
        if (!widget->isWindow())
            return widget;
        return widget->focusWidget() ? widget->focusWidget() : widget;
    };
    for (HeldKey &key : keys) {
        QObject *receiver = focusOf(target);
        if (!to) {
            // Where it was typed, unless that went out of sight meanwhile.
            auto *typedInto = qobject_cast<QWidget *>(key.receiver.data());
            receiver = typedInto && typedInto->isVisible() ? typedInto : focusOf(window);
        }
        if (receiver)
            QCoreApplication::sendEvent(receiver, key.event.get());
    }
    keys.clear();
}

void KeyHandOver::start(QWidget *from, QWidget *to)
{
    std::vector<HeldKey> held = takeHeldFor(from);
    stop();
    if (!from || !to) {
        deliver(held, nullptr, from);
        return;
    }
    QWidget *window = to->window();
    from = from->window();
    if (from != window && QApplication::activeWindow() != window)
        running = new KeyHandOver(from, window);
    deliver(held, to, from);
}

void KeyHandOver::hold(QWidget *from)
{
    stop();
    if (from)
        running = new KeyHandOver(from->window(), nullptr);
}

void KeyHandOver::release(QWidget *to)
{
    if (running && running->m_holding)
        start(running->m_from, to);
}

void KeyHandOver::stop()
{
    // Out of the way at once (a key typed before the event loop turns again
    // must already find its own window's widget), deleted later: it may be
    // the one delivering a key right now. Keys it held go where they were
    // typed, before anything typed after them.
    KeyHandOver *ended = running.data();
    if (!ended)
        return;
    running = nullptr;
    qApp->removeEventFilter(ended);
    std::vector<HeldKey> held = std::move(ended->m_held);
    QWidget *from = ended->m_from;
    ended->deleteLater();
    deliver(held, nullptr, from);
}

void KeyHandOver::endSoon()
{
    // After the event being delivered: this hand-over only, never one
    // started since.
    QTimer::singleShot(0, this, [this] {
        if (running == this)
            stop();
        else
            deleteLater();
    });
}

bool KeyHandOver::eventFilter(QObject *watched, QEvent *event)
{
    if (running != this || !m_from || (!m_holding && !m_to))
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (!m_holding && watched == m_to)
            stop();
        return false;
    case QEvent::Hide:
        if (!m_holding && watched == m_to)
            stop();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The user chose where to work: a click anywhere but in the new
        // window ends the hand-over (and a hold, whose keys go first).
        if (windowOf(watched) && (m_holding || windowOf(watched) != m_to))
            stop();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        if (windowOf(watched) != m_from)
            return false;
        if (m_holding) {
            // Taken as the widget's own key, so no shortcut acts on the
            // document the keys are not meant for; the key itself waits.
            if (event->type() == QEvent::ShortcutOverride)
                event->accept();
            else
                m_held.push_back({watched, std::unique_ptr<QEvent>(event->clone())});
            return true;
        }
        if (QApplication::activeWindow() == m_to) {
            stop();
            return false;
        }
        return forward(event);
    default:
        return false;
    }
}

bool KeyHandOver::forward(QEvent *event)
{
    QWidget *target = m_to->focusWidget() ? m_to->focusWidget() : m_to.data();
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken as the widget's own key, so no shortcut of the window left
        // behind acts on its document; the key itself follows.
        event->accept();
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        const auto *input = static_cast<QInputMethodEvent *>(event);
        QInputMethodEvent copy(input->preeditString(), input->attributes());
        copy.setCommitString(input->commitString(), input->replacementStart(), input->replacementLength());
        QCoreApplication::sendEvent(target, &copy);
        return true;
    }
    const auto *key = static_cast<QKeyEvent *>(event);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                   key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
    QCoreApplication::sendEvent(target, &copy);
    return true;
}
