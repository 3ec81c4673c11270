#pragma once

#include <QLineEdit>

// The quick switcher's search field: one line that reports its text and
// keeps Return, Escape, Up and Down for the switcher. Those four keys do
// nothing in the field itself (no caret move, no beep) and no shortcut of the
// window sees them while the field has the focus. It takes the focus on the
// event-loop turn after it is first shown, so typing goes to it at once.
class QuickSwitcherTextField : public QLineEdit
{
    Q_OBJECT

public:
    explicit QuickSwitcherTextField(QWidget *parent = nullptr);

Q_SIGNALS:
    void submitted();
    void escapePressed();
    void arrowUpPressed();
    void arrowDownPressed();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool isNavigationKey(const QKeyEvent *event) const;

    bool m_askedForFocus = false;
};
