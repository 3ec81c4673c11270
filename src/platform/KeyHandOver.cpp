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
{
    qApp->installEventFilter(this);
    QTimer::singleShot(longestMs, this, &KeyHandOver::endSoon);
    connect(from, &QObject::destroyed, this, &KeyHandOver::endSoon);
    connect(to, &QObject::destroyed, this, &KeyHandOver::endSoon);
}

void KeyHandOver::start(QWidget *from, QWidget *to)
{
    stop();
    if (!from || !to)
        return;
    from = from->window();
    to = to->window();
    if (from == to || QApplication::activeWindow() == to)
        return;
    running = new KeyHandOver(from, to);
}

void KeyHandOver::stop()
{
    // Out of the way at once (a key typed before the event loop turns again
    // must already find its own window's widget), deleted later: it may be
    // the one delivering a key right now.
    KeyHandOver *ended = running.data();
    if (!ended)
        return;
    running = nullptr;
    qApp->removeEventFilter(ended);
    ended->deleteLater();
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
    if (running != this || !m_from || !m_to)
        return false;
    switch (event->type()) {
    case QEvent::WindowActivate:
        if (watched == m_to)
            stop();
        return false;
    case QEvent::Hide:
        if (watched == m_to)
            stop();
        return false;
    case QEvent::MouseButtonPress:
    case QEvent::NonClientAreaMouseButtonPress:
        // The user chose where to work: a click anywhere but in the new
        // window ends the hand-over.
        if (windowOf(watched) && windowOf(watched) != m_to)
            stop();
        return false;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        if (windowOf(watched) != m_from)
            return false;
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
