/*
 * Filters the whole application's key events and runs a sheet's callbacks for plain Escape and
 * Return.
 */
#include "onboarding/SheetKeys.h"

#include <QApplication>
#include <QKeyEvent>

SheetKeys::SheetKeys(QWidget *sheet, std::function<void()> onEscape, std::function<void()> onReturn)
    : QObject(sheet)
    , m_sheet(sheet)
    , m_onEscape(std::move(onEscape))
    , m_onReturn(std::move(onReturn))
{
    qApp->installEventFilter(this);
}

bool SheetKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress)
        return false;
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || !m_sheet->isVisible() || (widget != m_sheet && !m_sheet->isAncestorOf(widget)))
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    // Keypad Enter carries the keypad modifier and must pass; Shift+Return does not.
    if (key->modifiers() & ~Qt::KeypadModifier)
        return false;
    const bool escape = key->key() == Qt::Key_Escape;
    // Without a Return callback the key is left to the focused widget.
    const bool enter = (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && m_onReturn;
    if (!escape && !enter)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt send the key as a KeyPress, which then runs the callback
        // below.
        event->accept();
        return true;
    }
    (escape ? m_onEscape : m_onReturn)();
    return true;
}
