#pragma once

#include <QElapsedTimer>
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
#include <optional>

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
// Every input is judged by the page as it was when the input came, before
// the page heard of any input still held. With a judge of presses set
// (setPressJudge), a press is held from the page until the judge has looked
// at what lies under it, and every input that comes meanwhile waits behind
// it, in order; an Enter that comes meanwhile has its focused link found
// before the page hears of anything held, and the release that ends a click
// is held until the page has named the click's target (setTarget or
// giveUp). So nothing a press sets off in the page (the focus it gives, the
// link it makes active, what either shows, hides or moves) is there when the
// link is judged, nor when the click's target is named, nor when a key or a
// further press that came on its heels is judged.
//
// A double or triple click selects words: it opens nothing, and a click
// opens its link only once it can no longer become one (the platform's
// double-click time after its press, the one the engine counts clicks by).
class QInputEvent;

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
    // `press` names it for the click it begins (see targetWanted); `at` is
    // when the user pressed (see inputTime).
    using PressJudge = std::function<void(QPointF point, quint64 press, qint64 at, std::function<void()> judged)>;

    // Watches `view` and every widget it gains (the engine draws and takes
    // input in a child widget made when a page first loads).
    explicit PreviewInputGate(QWidget *view, QObject *parent = nullptr);

    void setClock(Clock clock)
    {
        m_clock = std::move(clock);
        m_stampOffset.reset();
    }
    qint64 now() const { return m_clock(); }
    // How long after its press a click may still become a double click;
    // the platform's by default.
    void setDoubleClickMs(int ms) { m_doubleClickMs = ms; }
    // Holds presses (and releases) from the page while they are judged; none
    // is held without a judge.
    void setPressJudge(PressJudge judge) { m_pressJudge = std::move(judge); }
    // Whether input given to the view waits to be handed to the page.
    bool holdsInput() const { return !m_held.empty(); }
    // Calls `open` for the user's click (or Enter) `serial` once, when the
    // click can no longer become a double click: the note of a wikilink it
    // landed on. Nothing when it became one, or something was opened for it.
    void openForTarget(quint64 serial, std::function<void()> open);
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
    // The user clicked at `point` (in the view's coordinates), the click
    // `press` began, or pressed Enter (`focused`: the target is the focused
    // element, as the page has it now): the host finds the target and
    // answers with setTarget(serial, …).
    // `at`: when the user gave the input (see inputTime).
    void targetWanted(quint64 serial, QPointF point, bool focused, quint64 press, qint64 at);
    // An open was asked for and not carried out.
    void openDropped(const QUrl &url);
    // The open the user's click asked for was given up: the page answered
    // too late for it. Once a click.
    void openGivenUp(const QUrl &url);
    // The user double-clicked at `point` (in the view's coordinates), and
    // the page has had it: the word there is to be selected, in a link too
    // (where the engine starts no selection).
    void wordWanted(QPointF point);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Waiting
    {
        QUrl url;
        std::function<void()> open;
        qint64 asked = 0;
    };
    // A click (or Enter) and what the page said it landed on.
    struct Click
    {
        quint64 serial = 0;
        bool focused = false;
        // Its press, while a second press may still make it a double click.
        quint64 press = 0;
        qint64 targetAsked = -1;
        // When the page first answered after it; none yet.
        qint64 pageAnswered = -1;
        bool targetKnown = false;
        bool gaveUp = false;
        bool toldGivenUp = false;
        bool used = false;
        QUrl target;
    };

    // An input given to the view, held from the page.
    struct Held
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
        // A release that asks for its click's target once its press reached
        // the page, and that click.
        bool wantsTarget = false;
        quint64 press = 0;
        qint64 at = 0;
        QPointF point;
        // The release that ends a double click.
        bool endsDoubleClick = false;
    };
    // The presses of one run of clicks (a double or triple click).
    struct Run
    {
        ulong timestamp = 0;
        QPointF point;
        Qt::MouseButton button = Qt::NoButton;
        int count = 0;
        quint64 press = 0;
        bool valid = false;
    };

    // Counts `event` (given to `receiver`) as the user's input as it comes,
    // and starts judging it on the page as it is now, if it is judged.
    // Whether it must wait before the page hears of it.
    bool arrive(QObject *receiver, QEvent *event, Held &held);
    // Hands the inputs held to the page in order, up to one that must wait.
    void handOn();
    // `point` of an event that reached `watched`, in the view's coordinates.
    QPointF inView(QObject *watched, QPointF point) const;
    quint64 wantTarget(QPointF point, bool focused, quint64 press, qint64 at);
    // When the user gave `input`, on the gate's clock: its time stamp, as
    // far as the clock is from the stamps at the least (an input reaches
    // the program a little after it was given, on a busy machine much
    // later); the moment it came when it has none.
    qint64 inputTime(const QInputEvent *input);
    Click *clickOf(quint64 serial);
    // Opens or drops what waits once the targets of the clicks are known.
    void settleWaiting();
    // Calls `open` for `click` now, or once it can no longer become a
    // double click.
    void openFor(Click &click, std::function<void()> open);
    void drop(Click *click, const QUrl &url, bool givenUp);
    // Whether press `press` may still be the first of a double click.
    bool mayBecomeDoubleClick(quint64 press) const;

    QPointer<QWidget> m_view;
    Clock m_clock;
    int m_doubleClickMs;
    // None yet: no request is allowed before the first input.
    qint64 m_lastInput = -1;
    bool m_requestTaken = false;
    quint64 m_serial = 0;
    // The latest clicks, oldest first.
    QList<Click> m_clicks;
    QList<Waiting> m_waiting;
    // The engine may hand an event it ignored on to the view: one input, seen twice.
    ulong m_lastTimestamp = 0;
    QEvent::Type m_lastType = QEvent::None;
    QPointF m_lastPlace;
    bool m_pageOutOfSight = false;
    PressJudge m_pressJudge;
    // Inputs not handed to the page yet, oldest first.
    std::deque<Held> m_held;
    // Judgements of inputs as they came that are still running: the page
    // hears nothing held meanwhile.
    int m_judging = 0;
    // Enter's targets being found as they came, each holding the page.
    QList<quint64> m_judgedAsCome;
    // The click whose release waits for its target, at the head.
    quint64 m_releaseWaits = 0;
    // Counts presses, so that a judgement that comes late for one is known
    // as such.
    quint64 m_press = 0;
    Run m_run;
    // The least the clock stood ahead of the inputs' time stamps.
    std::optional<qint64> m_stampOffset;
    // Presses that may still become the first of a double click, with their
    // deadlines on a steady clock of their own (not the replaceable one: the
    // engine counts clicks by the time that passes).
    QElapsedTimer m_steady;
    QList<std::pair<quint64, qint64>> m_openPresses;
    // What a click opens once it can no longer become a double click.
    struct Deferred
    {
        quint64 press = 0;
        quint64 id = 0;
        std::function<void()> open;
    };
    QList<Deferred> m_deferred;
    // The latest presses that became the first of a double click.
    QList<quint64> m_doubled;
    quint64 m_deferredCount = 0;
    // While the gate hands an input on (and the view's widgets pass it up).
    bool m_handingOn = false;
    bool m_inHandOn = false;
};
