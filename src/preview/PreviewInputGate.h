#pragma once

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>

// Whether the user just acted on the preview. What a page asks for that
// leaves the program (opening an address in the browser, the open panel, a
// recent document) is done only right after a real mouse click or key press
// delivered to the preview's view: the host sees those input events, and no
// script in the page can make one.
//
// An address is opened only when it is the target of what the user clicked
// (or of the focused link the user pressed Enter on), and only once per
// click: the host asks the page what lies under the click (targetWanted) and
// is told the answer (setTarget). Asks that come before the answer wait for it.
//
// The page's ask for a click counts when it comes within GestureWindowMs of
// the moment the page could first answer after the click (pageAnswered, or
// the ask itself): a page busy or paused when the user clicked hears of the
// click only once it runs again, and its ask is no later for that. A click
// on a link that is given up all the same (the page answered too late, or
// never let its link be judged) is reported (openGivenUp), for the window
// to tell the user.
//
// A click is judged by the page as it was before it heard of the press. With
// a judge of presses set (setPressJudge), a left press is held from the page
// until the judge has looked at what lies under it, and every input that
// comes meanwhile waits behind it, in order; the release that ends a click
// is held until the page has named the click's target (setTarget or giveUp).
// So nothing the press sets off in the page (the focus it gives, the link it
// makes active, what either shows, hides or moves) is there when the link is
// judged, nor when the click's target is named.
class PreviewInputGate : public QObject
{
    Q_OBJECT

public:
    // How long after the last input a page's request still counts as its.
    static constexpr qint64 GestureWindowMs = 1000;
    // Milliseconds on a steady clock; replaceable in tests.
    using Clock = std::function<qint64()>;
    // Looks at what lies under a press at `point` (in the view's
    // coordinates) as the view shows it now, and calls `judged` once done,
    // once; the page hears of the press only then.
    using PressJudge = std::function<void(QPointF point, std::function<void()> judged)>;

    // Watches `view` and every widget it gains (the engine draws and takes
    // input in a child widget made when a page first loads).
    explicit PreviewInputGate(QWidget *view, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    // Holds presses (and releases) from the page while they are judged; none
    // is held without a judge.
    void setPressJudge(PressJudge judge) { m_pressJudge = std::move(judge); }
    // Whether input given to the view waits to be handed to the page.
    bool holdsInput() const { return !m_held.empty(); }
    // True within GestureWindowMs after the last input.
    bool allowsRequest() const;
    // The same, and the input is spent: one input allows one request.
    bool takeRequest();

    // Opens `url` (calls `open`) when it is the target of the user's latest
    // click, once; waits for the target while the page has not named it yet.
    // Anything else is dropped.
    void requestOpen(const QUrl &url, std::function<void()> open);
    // The page's answer for input `serial`: the address of the link the click
    // landed on, or an empty one.
    void setTarget(quint64 serial, const QUrl &target);
    // The page answered its first question about input `serial`: it runs,
    // and its asks for that input count from now.
    void pageAnswered(quint64 serial);
    // What input `serial` landed on could not be found out: the page did not
    // answer, or did not show its frames, in time. An ask for it is given up.
    void giveUp(quint64 serial);
    // Whether the page is out of the user's sight (a picture of the page
    // before it is held over the view while it loads): meanwhile no input
    // given to the view is the user's for the page.
    void setPageOutOfSight(bool outOfSight) { m_pageOutOfSight = outOfSight; }

Q_SIGNALS:
    // The user clicked at `point` (in the view's coordinates), or pressed
    // Enter (`focused`: the target is the focused element): the host finds
    // the target and answers with setTarget(serial, …).
    void targetWanted(quint64 serial, QPointF point, bool focused);
    // An open was asked for and not carried out.
    void openDropped(const QUrl &url);
    // The open the user's click asked for was given up: the page answered
    // too late for it. Once a click.
    void openGivenUp(const QUrl &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting
    {
        QUrl url;
        std::function<void()> open;
        // It came in time.
        bool fresh = false;
    };

    // An input given to the view, held from the page.
    struct Held
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        // Counted as input already (see look).
        bool looked = false;
    };
    // What the input held first waits for.
    enum class Wait { nothing, pressJudged, targetNamed };

    void watch(QObject *object);
    // Counts `event` (given to `receiver`) as the user's input, as the page
    // is to hear of it, and starts what it must wait for, if anything.
    void look(QObject *receiver, QEvent *event);
    // Hands the inputs held to the page in order, up to one that must wait.
    void handOn();
    void stopWaiting(Wait wait);
    // `point` of an event that reached `watched`, in the view's coordinates.
    QPointF inView(QObject *watched, QPointF point) const;
    void wantTarget(QPointF point, bool focused);
    // Opens or drops an ask once the click's target is known.
    void settle(const Waiting &ask);
    void drop(const QUrl &url, bool givenUp);

    QPointer<QWidget> m_view;
    Clock m_clock;
    // None yet: no request is allowed before the first input.
    qint64 m_lastInput = -1;
    bool m_requestTaken = false;
    // The latest click (or Enter) and what the page said it landed on.
    quint64 m_serial = 0;
    qint64 m_targetAsked = -1;
    // When the page first answered after the latest click; none yet.
    qint64 m_pageAnswered = -1;
    bool m_targetKnown = false;
    bool m_gaveUp = false;
    bool m_toldGivenUp = false;
    bool m_targetUsed = false;
    QUrl m_target;
    QList<Waiting> m_waiting;
    // The engine may hand an event it ignored on to the view: one input, seen twice.
    ulong m_lastTimestamp = 0;
    QEvent::Type m_lastType = QEvent::None;
    bool m_pageOutOfSight = false;
    // The button went down as the second click of a double click.
    bool m_endsDoubleClick = false;
    PressJudge m_pressJudge;
    // Inputs not handed to the page yet, oldest first.
    std::deque<Held> m_held;
    Wait m_wait = Wait::nothing;
    // Counts the presses judged, so that a judgement that comes late for
    // one is known as such.
    quint64 m_press = 0;
    // While the gate hands an input on (and the view's widgets pass it up).
    bool m_handingOn = false;
    bool m_inHandOn = false;
};
