#pragma once

#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

// The last frame of the preview's page, held over the view while the next
// page loads beneath it: the user sees the old page until the new one is
// drawn at its place, never the blank page of a load under way nor its top.
//
// While it is drawn, clicks land on the picture, not on the page beneath
// (the user aims at what the picture shows): a click gives the page the keys,
// as a click on the page does, and no more. Input given to the page
// meanwhile never counts as the user's for it (heldChanged tells the
// preview's PreviewInputGate). Keys still go to the page that has them: a Tab
// or a scroll typed while a page loads is not lost. A page that never shows
// itself drawn is shown as it is after MostHeldMs.
class PageCurtain : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MostHeldMs = 10000;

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
    QPointer<QWidget> m_view;
    QPixmap m_frame;
    QTimer *m_giveUp;
    bool m_held = false;
};
