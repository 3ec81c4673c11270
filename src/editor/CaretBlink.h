#pragma once

#include <QObject>
#include <QTimer>

// When an editor's caret shows. Shown anew (the editor takes the focus, a
// click, a key, a caret move) it is on at once and stays on for half the
// platform's cursor flash time, then goes off and on at that pace until it
// is shown anew or hidden; so it stays on while typing goes on. A flash time
// below 2 ms keeps it on.
class CaretBlink : public QObject
{
    Q_OBJECT

public:
    explicit CaretBlink(QObject *parent = nullptr);

    bool isOn() const { return m_on; }
    // On, with the blinking started over.
    void show();
    // Off until shown again (the editor lost the focus).
    void hide();

Q_SIGNALS:
    void onChanged(bool on);

private:
    void setOn(bool on);

    QTimer m_timer;
    bool m_on = false;
};
