#pragma once

#include <QFrame>
#include <QPointer>

// A popup of a fixed size below the control that opened it. A click outside
// or Escape closes it; closing says so and hands the focus back to the control.
class AnchoredPopover : public QFrame
{
    Q_OBJECT

public:
    // Takes `content`; the popover belongs to `anchor`'s window.
    AnchoredPopover(QWidget *content, const QSize &size, QWidget *anchor);

    void open();
    QWidget *anchor() const { return m_anchor; }

Q_SIGNALS:
    void closed();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_anchor;
};
