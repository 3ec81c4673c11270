#include "window/UnaskedQuestion.h"

#include "platform/ApplicationEventTap.h"
#include "platform/KeyHandOver.h"

#include <QAction>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace {

int &quietOfNewQuestions()
{
    static int ms = UnaskedQuestion::quietMs;
    return ms;
}

// The keys with which someone who sees the box moves in it or leaves it:
// none of them types into a text.
bool turnsToTheBox(const QKeyEvent &key)
{
    switch (key.key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

// A key that puts a character into a text: no Ctrl, Alt or Meta with it.
bool types(const QKeyEvent &key)
{
    return !key.text().isEmpty() && !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

bool isIn(const QObject *watched, const QWidget *window)
{
    const auto *widget = qobject_cast<const QWidget *>(watched);
    return widget && widget->window() == window;
}

} // namespace

void UnaskedQuestion::setQuietOfNewQuestionsForTests(int ms)
{
    quietOfNewQuestions() = ms;
}

UnaskedQuestion::UnaskedQuestion(QWidget &owner)
    : QObject(&owner)
    , m_owner(owner)
{
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(quietOfNewQuestions());
    connect(&m_quiet, &QTimer::timeout, this, &UnaskedQuestion::showNow);
    ApplicationEventTap::watch(this, {QEvent::KeyPress, QEvent::MouseButtonPress, QEvent::ShortcutOverride},
                               [this](QObject *watched, QEvent *event) { return watch(watched, event); });
}

UnaskedQuestion::~UnaskedQuestion()
{
    if (m_wait)
        m_wait->quit();
}

void UnaskedQuestion::ask(MakeBox makeBox, Answered answered)
{
    m_makeBox = std::move(makeBox);
    m_answered = std::move(answered);
    m_pending = true;
    if (!shownBox())
        m_quiet.start();
}

bool UnaskedQuestion::askNow(const MakeBox &makeBox, const Answered &answered)
{
    if (m_wait)
        return false;
    m_quiet.stop();
    closeBox();
    QMessageBox *box = makeBox ? makeBox(&m_owner) : nullptr;
    bool gotAnswer = false;
    if (box) {
        QEventLoop wait;
        m_wait = &wait;
        connect(box, &QDialog::finished, &wait, [this, box, &wait, &gotAnswer, &answered] {
            if (box != m_box)
                return;
            // Gone from the screen now, deleted later: it is read below.
            closeBox();
            gotAnswer = true;
            if (answered)
                answered(*box, box->clickedButton());
            wait.quit();
        });
        present(box);
        wait.exec();
        m_wait = nullptr;
    }
    // A question asked on its own comes at the next quiet moment still.
    if (m_pending && !shownBox())
        m_quiet.start();
    if (QAction *action = m_shortcutAfter) {
        m_shortcutAfter = nullptr;
        QTimer::singleShot(0, action, &QAction::trigger);
    }
    return gotAnswer;
}

void UnaskedQuestion::drop()
{
    m_pending = false;
    m_quiet.stop();
    m_makeBox = nullptr;
    m_answered = nullptr;
    closeBox();
    // Nothing is left to answer for whoever waits.
    if (m_wait)
        m_wait->quit();
}

QMessageBox *UnaskedQuestion::shownBox() const
{
    return m_box && m_box->isVisible() ? m_box.data() : nullptr;
}

bool UnaskedQuestion::ownersWindowIsFree() const
{
    return !m_wait && m_owner.isVisible() && m_owner.window()->isActiveWindow() && !QApplication::activeModalWidget()
           && !QApplication::activePopupWidget();
}

QAction *UnaskedQuestion::windowShortcutFor(const QKeyEvent &key) const
{
    if (key.modifiers() == Qt::NoModifier || key.modifiers() == Qt::ShiftModifier)
        return nullptr;
    const QKeySequence pressed(key.keyCombination());
    for (QAction *action : m_owner.window()->findChildren<QAction *>()) {
        if (!action->isEnabled() || action->shortcutContext() == Qt::WidgetShortcut)
            continue;
        const QList<QKeySequence> shortcuts = action->shortcuts();
        if (std::any_of(shortcuts.cbegin(), shortcuts.cend(), [&](const QKeySequence &shortcut) {
                return shortcut.matches(pressed) == QKeySequence::ExactMatch;
            }))
            return action;
    }
    return nullptr;
}

bool UnaskedQuestion::watch(QObject *watched, QEvent *event)
{
    if (!m_pending && !m_wait)
        return false;
    QWidget *window = m_owner.window();
    QMessageBox *box = shownBox();
    if (isIn(watched, window)) {
        if (m_wait)
            return watchWhileWaiting(event);
        if (event->type() == QEvent::ShortcutOverride)
            return false;
        // The user is at work in the window: the quiet moment starts again,
        // and a box that came meanwhile steps aside for what they do.
        if (box)
            stepAside(nullptr);
        else
            m_quiet.start();
        return false;
    }
    if (!box || !isIn(watched, box) || event->type() == QEvent::ShortcutOverride)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_turnedTo = true;
        return false;
    }
    const auto *key = static_cast<const QKeyEvent *>(event);
    // The window's own command (Ctrl+Q, Ctrl+S, Ctrl+W) pressed at the box
    // does what it does in the window.
    if (QAction *action = windowShortcutFor(*key)) {
        stepAside(nullptr);
        if (m_wait)
            m_shortcutAfter = action;
        else
            QTimer::singleShot(0, action, &QAction::trigger);
        return true;
    }
    if (m_turnedTo)
        return false;
    if (turnsToTheBox(*key)) {
        m_turnedTo = true;
        return false;
    }
    // A key that types (Space and Enter among them) was meant for the text.
    if (key->text().isEmpty())
        return false;
    stepAside(key);
    return true;
}

bool UnaskedQuestion::watchWhileWaiting(QEvent *event)
{
    // Whoever asked waits on the stack for the answer: what the window does
    // meanwhile must not close it, save it or ask again under it. A key that
    // types goes into the text, as ever; the rest only steps the box aside.
    const bool typing = event->type() != QEvent::MouseButtonPress && types(*static_cast<const QKeyEvent *>(event));
    if (shownBox())
        stepAside(nullptr);
    if (typing)
        return false;
    // The window's shortcut is not tried, and its key press is then not sent.
    event->accept();
    return true;
}

void UnaskedQuestion::showNow()
{
    if (!m_pending || shownBox())
        return;
    if (!ownersWindowIsFree()) {
        m_quiet.start();
        return;
    }
    closeBox();
    QMessageBox *box = m_makeBox ? m_makeBox(&m_owner) : nullptr;
    if (!box) {
        drop();
        return;
    }
    connect(box, &QDialog::finished, this, [this, box] {
        if (box != m_box)
            return;
        const Answered answered = std::move(m_answered);
        m_pending = false;
        m_makeBox = nullptr;
        m_answered = nullptr;
        // Gone from the screen now, deleted later: it is read below.
        closeBox();
        if (answered)
            answered(*box, box->clickedButton());
    });
    present(box);
}

void UnaskedQuestion::present(QMessageBox *box)
{
    m_box = box;
    m_turnedTo = false;
    // Not modal: keys typed while it comes up still reach the text, where
    // they step it aside, instead of being lost to a window it blocks.
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void UnaskedQuestion::stepAside(const QKeyEvent *key)
{
    if (m_pending)
        m_quiet.start();
    QMessageBox *box = shownBox();
    if (!box)
        return;
    QWidget *window = m_owner.window();
    // The box keeps the keyboard until the window manager gives it back:
    // what is typed there meanwhile goes to the text. The box itself stays
    // (hidden) while that lasts, as the keys are handed on from it.
    KeyHandOver::start(box, window);
    if (key) {
        QWidget *text = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent typed(key->type(), key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
                        key->nativeModifiers(), key->text(), key->isAutoRepeat(), key->count());
        QCoreApplication::sendEvent(text, &typed);
    }
    box->hide();
    window->activateWindow();
    if (m_wait)
        m_wait->quit();
}

void UnaskedQuestion::closeBox()
{
    QMessageBox *box = m_box;
    m_box = nullptr;
    if (!box)
        return;
    box->hide();
    box->deleteLater();
}
