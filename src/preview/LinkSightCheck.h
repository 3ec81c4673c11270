#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QUrl>

#include "preview/SeenFrames.h"

#include <functional>
#include <memory>
#include <optional>

class QTimer;
class QWebEnginePage;
class QWebEngineView;

// Finds what the user's click (or Enter on the focused element) landed on in
// the view's page, and whether the user can see it there. The page's quick
// checks come first (preview-click-target.js); a link that passes them is
// then hidden for one frame, and what the view shows around the link without
// it is judged by LinkPixelJudge against the frames before and after. A link
// opens only when hiding it changes what is shown near the pointer (for
// Enter: over the link's box), in pixels that stand out from what lies beside
// the link, and changes nothing outside where the link paints.
//
// A click is judged at its press, before the page hears of it (the preview's
// PreviewInputGate holds the press meanwhile), and Enter as it comes, before
// the page hears of anything held: every frame the link is judged by shows
// the page as the user saw it when deciding to act, and a link the page
// shows only once it is pressed or focused (by its own style sheets,
// animations or anything else) was not there to see, and opens nothing. And
// the user must have had a moment to see it (SeenFrames::MomentMs): every
// frame the view showed over the moment before the input must show the link
// against the frame without it, near the pointer (for Enter: over the
// link's box), as the frames taken for the check must. The click then opens
// the link judged at its press, and only when its release lands on that
// very link: a press may move another link under the pointer.
//
// The frame with the link hidden is known by a mark the page shows with it,
// in a corner away from the pointer, which the check waits to see in the
// view's pixels. One question at a time; a newer one waits for the one
// running, and replaces any that already waits.
class LinkSightCheck : public QObject
{
    Q_OBJECT

public:
    struct Target
    {
        // The link's address; empty for none.
        QUrl url;
        // The note a wikilink names (in the page, an embedded note or the
        // hover card); empty for none.
        QString note;
        // The page did not answer, or did not show its frames, in time:
        // nothing could be judged.
        bool unanswered = false;
    };
    using Answer = std::function<void(const Target &)>;

    // A page whose frames do not come this long after a change is judged to
    // show nothing.
    static constexpr int DefaultGiveUpAfterMs = 5000;

    explicit LinkSightCheck(QWebEngineView *view, QObject *parent = nullptr);

    // The clock the inputs are timed by, for the frames the view shows.
    void setClock(SeenFrames::Clock clock) { m_frames->setClock(std::move(clock)); }
    // How long a page may take to answer or show its frames before the
    // check gives up (and the input opens nothing).
    void setGiveUpAfter(int ms) { m_giveUpAfterMs = ms; }

    // Answers (once, later) what the click released at `point` (in the
    // view's coordinates) or, `focused`, the focused element of `page` (the
    // page the view shows) is, when the user sees it; an empty target
    // otherwise. A click's target is the link its press `press` was judged
    // to land on (see pressed), when the release lands on that link too.
    // Enter is judged as the view shows it now. `answered` is called as the
    // page gives its first answer to the question.
    void find(QWebEnginePage *page, QPointF point, bool focused, quint64 press, qint64 at, Answer answer,
              std::function<void()> answered = {});
    // The user pressed the button at `point` (in the view's coordinates) in
    // `page`, which has not heard of it yet and must not before `judged` is
    // called (once, later): what lies under the point is judged as the view
    // shows it now, for the click the press begins (`press` names it). `at`:
    // when the user gave the input, on the inputs' clock (see setClock).
    void pressed(QWebEnginePage *page, QPointF point, quint64 press, qint64 at, std::function<void()> judged);
    // What press `press` was judged to land on: a link the user saw there,
    // or none.
    Target pressedTarget(quint64 press) const;
    // How far beyond the link's shapes the check looks for what lies beside
    // the link.
    static constexpr int BesideMargin = 12;

private:
    // What a press was judged to land on.
    struct Pressed
    {
        QPointer<QWebEnginePage> page;
        Target target;
        // The presses the page had heard of before this one.
        int pressesHeard = -1;
    };
    // A release's question, until answered.
    struct Release
    {
        QPointer<QWebEnginePage> page;
        QPointF point;
        Pressed pressed;
        Answer answer;
        std::function<void()> answered;
        bool settled = false;

        // Answers, once.
        void settle(const Target &target);
    };
    struct Ask
    {
        QPointer<QWebEnginePage> page;
        QPointF point;
        bool focused = false;
        Answer answer;
        std::function<void()> answered;
        // What the view showed over the moment before the input.
        QList<SeenFrames::Frame> seen;
        bool atPress = false;
        quint64 press = 0;
    };
    enum class Step { plain, hide, restore };
    enum class Phase { idle, judging, restoring };
    static QString stepName(Step step);

    // Takes `ask` now, or once the one running is done.
    void ask(Ask ask);
    void start(Ask ask);
    // Answers whether the release at `point` lands on the link the press
    // was judged to land on.
    void checkRelease(QWebEnginePage *page, QPointF point, Pressed pressed, Answer answer,
                      std::function<void()> answered);
    // Asks the page, again until it has heard of the press.
    void askRelease(const std::shared_ptr<Release> &release);
    void targetFound(const QVariant &result);
    // Runs a step of preview-link-sight.js; `then` gets the mark's box in the
    // view (empty when there is nothing to judge).
    void runStep(Step step, std::function<void(QRect)> then);
    // Waits until the view's pixels show (`shown`) or no longer show the mark
    // of `colour` at `mark`, then calls `then`; gives up after the give-up
    // time (see setGiveUpAfter).
    void waitForMark(QRect mark, QColor colour, bool shown, std::function<void()> then);
    // Waits for the page's answer to a script, up to the give-up time.
    void waitForAnswer();
    // Calls `then` once `ready` holds (looked at every few milliseconds);
    // gives up after the give-up time.
    void waitUntil(std::function<bool()> ready, std::function<void()> then);
    void poll();
    void stopWaiting();
    // Takes the frame without the link, puts the link back and judges once
    // the view shows it back.
    void judge();
    QImage withoutMark(QImage image) const;
    bool seenBetween(const QImage &shown, const QImage &hidden) const;
    // Whether every frame the view showed over the moment before the input
    // showed the link near the pointer (for Enter: over its box), against
    // the frame without the link.
    bool seenThroughTheMoment() const;
    // Answers that the page could not be judged in time.
    void giveUp();
    // Answers `target`, puts the page back and, once the page shows it back,
    // goes on to the next question.
    void finish(const Target &target);
    // Starts the question waiting, if any, when none runs.
    void goOn();
    bool pageIsTheSame() const;
    QImage grab(const QRect &area) const;
    double zoom() const;

    QPointer<QWebEngineView> m_view;
    QTimer *m_poll;
    SeenFrames *m_frames;
    // The latest presses' verdicts, oldest first, until the clicks they
    // begin ask.
    QList<std::pair<quint64, Pressed>> m_pressed;
    QElapsedTimer m_waited;
    std::function<bool()> m_markReady;
    std::function<void()> m_afterMark;

    Phase m_phase = Phase::idle;
    // Counts the questions, so that answers of one given up are known as such.
    quint64 m_serial = 0;
    std::optional<Ask> m_next;
    Ask m_ask;
    QPointer<QWebEnginePage> m_page;
    Target m_target;
    // The presses the page had heard of when it answered the question.
    int m_pressesHeard = -1;
    // What is judged, in the view's coordinates: around the pointer, or the
    // link's box.
    QRect m_area;
    // Where the link paints, in the view's coordinates.
    QList<QRectF> m_shapes;
    QRect m_mark;
    QColor m_markColour;
    // Whether the page was changed for the check and must be put back.
    bool m_changedPage = false;
    QImage m_shown;
    QImage m_hidden;
    int m_giveUpAfterMs = DefaultGiveUpAfterMs;
};
