#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QAbstractButton;
class QAction;
class QEvent;
class QEventLoop;
class QKeyEvent;
class QMessageBox;
class QWidget;

// A question the program asks on its own, not because the user did something
// (an auto-save found another program's change to the file): it must never
// take the keys of someone typing, who has not seen it come.
//
// So it waits until the user has given the window no key and no click for
// quietMs while the window is theirs (shown, active, no dialog or menu over
// it), and then shows without holding the window: until the user turns to it
// (a click in it, or Tab, an arrow or Escape there), a key meant for the text
// does not answer it. Such a key, or any key or click in the window, makes it
// step aside unanswered: the key goes into the text as typed, the keys that
// follow go there too until the window has the keyboard back, and the
// question waits for the next quiet moment.
class UnaskedQuestion : public QObject
{
    Q_OBJECT

public:
    // Longer than the pauses between sentences of someone writing on.
    static constexpr int quietMs = 4000;

    // The box to show now, a child of `parent`; or none, when there is
    // nothing to ask any more.
    using MakeBox = std::function<QMessageBox *(QWidget *parent)>;
    // The box answered, and the button the user clicked (null when the box
    // was closed without one).
    using Answered = std::function<void(QMessageBox &box, QAbstractButton *button)>;

    // Asks over `owner` (a part of a window), which must outlive it.
    explicit UnaskedQuestion(QWidget &owner);
    ~UnaskedQuestion() override;

    // Asks at the next quiet moment (again, if it is asked already): the box
    // is made only then, so it tells how things are then.
    void ask(MakeBox makeBox, Answered answered);
    // Asks at once, because the user asked for it (Save, closing, quitting
    // with a change pending), and waits for the answer. The box takes no key
    // of someone typing on who has not seen it come, as above: such a key
    // steps it aside unanswered and goes into the text with those after it;
    // a click or a command in the window steps it aside and does nothing
    // else; a shortcut of the window pressed at the box steps it aside and
    // does what it does in the window, once this has returned. True when it
    // was answered (`answered` ran); false when it stepped aside, or another
    // such question of this one waits already. What waits for a quiet moment
    // waits on behind it.
    bool askNow(const MakeBox &makeBox, const Answered &answered);
    // Not to be asked any more (the user settled it otherwise); an open box
    // goes without an answer.
    void drop();
    bool isPending() const { return m_pending; }
    // The box on screen, while it asks.
    QMessageBox *shownBox() const;

    void setQuietMs(int ms) { m_quiet.setInterval(ms); }
    // Tests that are not about the quiet moment must not depend on how fast
    // they run: their binary gives every question made from then on a quiet
    // moment of its own.
    static void setQuietOfNewQuestionsForTests(int ms);

private:
    bool watch(QObject *watched, QEvent *event);
    // While askNow waits: input in the window steps the box aside; only a
    // key that types goes on, into the text.
    bool watchWhileWaiting(QEvent *event);
    bool ownersWindowIsFree() const;
    void showNow();
    // Puts `box` on screen, without holding the window.
    void present(QMessageBox *box);
    // The enabled action of the owner's window that `key` is the shortcut
    // of, if any.
    QAction *windowShortcutFor(const QKeyEvent &key) const;
    // `key`: the key typed at the box that made it step aside, for the text.
    void stepAside(const QKeyEvent *key);
    void closeBox();

    QWidget &m_owner;
    QTimer m_quiet;
    MakeBox m_makeBox;
    Answered m_answered;
    QPointer<QMessageBox> m_box;
    bool m_pending = false;
    bool m_turnedTo = false;
    // askNow's wait: ended by an answer or a step aside.
    QEventLoop *m_wait = nullptr;
    // A shortcut pressed at the box, for the window once the wait is over.
    QPointer<QAction> m_shortcutAfter;
};
