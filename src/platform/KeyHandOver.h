#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;
class QWidget;

// Keys typed right after a command that opens a new window belong to that
// window. The window system moves the keyboard there only once the window
// is mapped and activated, which takes a good part of a second on a busy
// desktop; until then it keeps delivering the keys to the window the
// command came from, whose editor would take them into the document left
// behind (and save them into its file).
//
// While a hand-over runs, the keys meant for any widget of `from` go to the
// widget of `to` that holds its focus instead. Shortcuts of `from` do not
// fire meanwhile: the new window's widget gets those keys as it gets every
// other. The hand-over ends when `to` becomes the active window, when the
// user presses a mouse button anywhere but in `to`, when either window goes
// away, or after longestMs (a window manager that refuses to activate the
// window leaves the keyboard where the user sees it).
//
// A document that opens a moment after the command (the user guide after
// the welcome page) does not exist yet while the first keys come: hold()
// keeps the keys typed into the window back, in order, and the hand-over
// that follows (start() from that window, or release()) gives them to the
// document first. A hold that ends otherwise (a click anywhere, the window
// going away, longestMs, stop()) sends them where they were typed.
class KeyHandOver : public QObject
{
    Q_OBJECT

public:
    static constexpr int longestMs = 5000;

    // Starts a hand-over from the window of `from` to the window of `to`
    // (ending the one running). Keys held back for the window of `from` go
    // to `to` at once (to the widget holding its focus when `to` is a
    // window), also when `to` is in that window (a tab it just showed) or
    // already active. Does nothing else when either is missing or they are
    // the same window.
    static void start(QWidget *from, QWidget *to);
    // Holds back the keys typed into the window of `from` (ending the
    // hand-over running).
    static void hold(QWidget *from);
    // Ends a hold: its keys go to `to` as start() from the held window
    // hands them (`to` may be the very widget to take them); with `to`
    // missing, where they were typed. Nothing when no hold runs.
    static void release(QWidget *to);
    static void stop();

    ~KeyHandOver() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey
    {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event;
    };

    KeyHandOver(QWidget *from, QWidget *to);
    bool forward(QEvent *event);
    void endSoon();
    static std::vector<HeldKey> takeHeldFor(QWidget *window);
    // To `to` (a window: the widget holding its focus); with `to` missing,
    // where each was typed.
    static void deliver(std::vector<HeldKey> &keys, QWidget *to, QWidget *from);

    QPointer<QWidget> m_from;
    QPointer<QWidget> m_to;
    const bool m_holding;
    std::vector<HeldKey> m_held;
};
