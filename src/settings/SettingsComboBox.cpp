#include "settings/SettingsComboBox.h"

#include <QWheelEvent>

SettingsComboBox::SettingsComboBox(QWidget *parent)
    : QComboBox(parent)
{
    // The wheel alone never gives it the focus.
    setFocusPolicy(Qt::StrongFocus);
}

void SettingsComboBox::wheelEvent(QWheelEvent *event)
{
    if (!hasFocus()) {
        // Ignored, the event goes on to the page that scrolls.
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
