/*
 * Registers a KeyPress watcher with ApplicationEventTap that, for a press typesNothing picks out,
 * sends the receiver a copy without text and stops the original.
 */
#include "platform/AltChords.h"

#include "platform/ApplicationEventTap.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

AltChords::AltChords(QObject *parent)
    : QObject(parent)
{
    // Shortcuts and mnemonics have had the chord before any widget sees it
    // as a key: what comes here named none of them.
    ApplicationEventTap::watch(this, {QEvent::KeyPress}, [](QObject *watched, QEvent *event) {
        const auto &key = *static_cast<QKeyEvent *>(event);
        // The copy sent below passes through this watcher too; its text is empty, so it leaves
        // here and the resend does not recurse.
        if (!typesNothing(key))
            return false;
        if (const auto *widget = qobject_cast<const QWidget *>(watched);
            widget && widget->window()->windowType() == Qt::Popup)
            return false;
        QKeyEvent textless(key.type(), key.key(), key.modifiers(), key.nativeScanCode(), key.nativeVirtualKey(),
                           key.nativeModifiers(), QString(), key.isAutoRepeat(), key.count(), key.device());
        textless.setTimestamp(key.timestamp());
        QCoreApplication::sendEvent(watched, &textless);
        // The sender reads acceptance from the original event, so the copy's answer is carried
        // back to it.
        event->setAccepted(textless.isAccepted());
        return true;
    });
}

bool AltChords::typesNothing(const QKeyEvent &event)
{
    return event.type() == QEvent::KeyPress && (event.modifiers() & Qt::AltModifier) && !event.text().isEmpty();
}
