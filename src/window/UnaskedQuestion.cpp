#include "window/UnaskedQuestion.h"

#include "platform/ApplicationEventTap.h"
#include "platform/KeyHandOver.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>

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
    ApplicationEventTap::watch(this, {QEvent::KeyPress, QEvent::MouseButtonPress},
                               [this](QObject *watched, QEvent *event) { return watch(watched, event); });
}

UnaskedQuestion::~UnaskedQuestion() = default;

void UnaskedQuestion::ask(MakeBox makeBox, Answered answered)
{
    m_makeBox = std::move(makeBox);
    m_answered = std::move(answered);
    m_pending = true;
    if (!shownBox())
        m_quiet.start();
}

void UnaskedQuestion::drop()
{
    m_pending = false;
    m_quiet.stop();
    m_makeBox = nullptr;
    m_answered = nullptr;
    closeBox();
}

QMessageBox *UnaskedQuestion::shownBox() const
{
    return m_box && m_box->isVisible() ? m_box.data() : nullptr;
}

bool UnaskedQuestion::ownersWindowIsFree() const
{
    return m_owner.isVisible() && m_owner.window()->isActiveWindow() && !QApplication::activeModalWidget()
           && !QApplication::activePopupWidget();
}

bool UnaskedQuestion::watch(QObject *watched, QEvent *event)
{
    if (!m_pending)
        return false;
    QWidget *window = m_owner.window();
    QMessageBox *box = shownBox();
    if (isIn(watched, window)) {
        // The user is at work in the window: the quiet moment starts again,
        // and a box that came meanwhile steps aside for what they do.
        if (box)
            stepAside(nullptr);
        else
            m_quiet.start();
        return false;
    }
    if (!box || !isIn(watched, box) || m_turnedTo)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        m_turnedTo = true;
        return false;
    }
    const auto *key = static_cast<const QKeyEvent *>(event);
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
    m_box = box;
    m_turnedTo = false;
    // Not modal: keys typed while it comes up still reach the text, where
    // they step it aside, instead of being lost to a window it blocks.
    box->setWindowModality(Qt::NonModal);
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
    box->show();
}

void UnaskedQuestion::stepAside(const QKeyEvent *key)
{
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
