#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

// The last frame of the preview's page, held over the view while the next
// page loads beneath it: the user sees the old page until the new one is
// drawn at its place, never the blank page of a load under way nor its top.
//
// While it is drawn, the page beneath takes neither clicks nor keys (the user
// does not see it), and input given to it never counts as the user's for the
// page (it is no widget the preview's input gate watches).
class PageCurtain : public QWidget
{
    Q_OBJECT

public:
    // Lies over `view`, at its size.
    explicit PageCurtain(QWidget *view);

    // Shows what the view shows now, over it; nothing when the view is not
    // on screen. True when it is drawn.
    bool hold();
    // The view is seen again.
    void lift();
    bool isHeld() const { return m_held; }

Q_SIGNALS:
    void heldChanged(bool held);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    // Keys reach the page through the widget the engine draws in (made
    // anew with a page): every widget under the view is watched.
    void watch(QObject *object);

    QPointer<QWidget> m_view;
    QPixmap m_frame;
    bool m_held = false;
};
