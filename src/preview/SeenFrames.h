#pragma once

#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// What a view showed lately, frame by frame, each with the moment it came on
// screen: a link counts as seen only if it was on screen for a human's moment
// before the input that opens it, and a page that draws a link just as the
// user acts (by a press, a focus or an animation) must not get it counted.
//
// Whenever the view paints, the frame it now shows is taken (once the
// events of the moment are through); a frame the same as the one before
// keeps that one's moment. Only frames from a moment back are kept, and the
// one on screen then.
class SeenFrames : public QObject
{
    Q_OBJECT

public:
    // A human's moment: what came on screen less than this long before an
    // input was not there to see when the user decided on it.
    static constexpr qint64 MomentMs = 100;
    // Milliseconds on a steady clock; replaceable in tests. A clock that goes
    // back (one replaced) makes everything shown so far count as shown for
    // ever.
    using Clock = std::function<qint64()>;

    struct Frame
    {
        // When it came on screen.
        qint64 since = 0;
        // The whole view, at the screen's pixel ratio.
        QImage image;
    };

    // Watches `view` and every widget it gains (the engine draws in a child
    // widget made when a page first loads).
    explicit SeenFrames(QWidget *view, QObject *parent = nullptr);

    void setClock(Clock clock) { m_clock = std::move(clock); }
    qint64 now();

    // The frames shown over the moment before `at` (on this clock; an input
    // reaches the program a little after the user gave it), oldest first:
    // the one on screen a moment before, and every one that came after it up
    // to `at`. Empty when what the view showed a moment before is not known
    // (the view had not been shown that long, or it is too long ago).
    QList<Frame> lastMoment(qint64 at);
    // Frames kept, at most: a page that animates keeps the latest.
    static constexpr int MostFrames = 24;
    // How late after the user gave it an input may reach the program and
    // still find the frames it is judged by.
    static constexpr qint64 LateInputMs = 1000;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Takes the frame the view shows now, when it may have changed.
    void take();
    void forgetOlderThan(qint64 start);

    QPointer<QWidget> m_view;
    Clock m_clock;
    QList<Frame> m_frames;
    // When the view last painted, and whether it has since been taken.
    qint64 m_painted = 0;
    bool m_changed = true;
    bool m_takeQueued = false;
    bool m_taking = false;
    qint64 m_latest = 0;
};
