#include "editor/CaretBlink.h"

#include <QGuiApplication>
#include <QStyleHints>

CaretBlink::CaretBlink(QObject *parent)
    : QObject(parent)
{
    connect(&m_timer, &QTimer::timeout, this, [this] { setOn(!m_on); });
}

void CaretBlink::show()
{
    // Read at every start: the platform's setting may change while the program runs.
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (flashTime >= 2)
        m_timer.start(flashTime / 2);
    else
        m_timer.stop();
    setOn(true);
}

void CaretBlink::hide()
{
    m_timer.stop();
    setOn(false);
}

void CaretBlink::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    Q_EMIT onChanged(on);
}
