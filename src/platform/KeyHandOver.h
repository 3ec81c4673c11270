#pragma once

#include <QObject>
#include <QPointer>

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
class KeyHandOver : public QObject
{
    Q_OBJECT

public:
    static constexpr int longestMs = 5000;

    // Starts a hand-over from `from` to `to` (ending the one running). Does
    // nothing when either is missing or they are the same window.
    static void start(QWidget *from, QWidget *to);
    static void stop();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    KeyHandOver(QWidget *from, QWidget *to);
    bool forward(QEvent *event);
    void endSoon();

    QPointer<QWidget> m_from;
    QPointer<QWidget> m_to;
};
