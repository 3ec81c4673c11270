#include "vault/switcher/QuickSwitcherTextField.h"

#include "style/StyleKit.h"

#include <QKeyEvent>
#include <QTimer>

QuickSwitcherTextField::QuickSwitcherTextField(QWidget *parent)
    : QLineEdit(parent)
{
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setPlaceholderText(tr("Jump to file..."));
    setFont(StyleKit::styleFont(16));
    setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; color: #c4c6d0; }"));
}

bool QuickSwitcherTextField::isNavigationKey(const QKeyEvent *event) const
{
    // With Shift, Ctrl or Alt the keys keep their usual meaning (selection,
    // shortcuts); the keypad's Enter still submits.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return true;
    default:
        return false;
    }
}

bool QuickSwitcherTextField::event(QEvent *event)
{
    // Claimed before any shortcut: the window's Escape (find bar, palette)
    // must not take the key from the switcher.
    if (event->type() == QEvent::ShortcutOverride && isNavigationKey(static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void QuickSwitcherTextField::keyPressEvent(QKeyEvent *event)
{
    if (!isNavigationKey(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    event->accept();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        Q_EMIT submitted();
        break;
    case Qt::Key_Escape:
        Q_EMIT escapePressed();
        break;
    case Qt::Key_Up:
        Q_EMIT arrowUpPressed();
        break;
    case Qt::Key_Down:
        Q_EMIT arrowDownPressed();
        break;
    default:
        break;
    }
}

void QuickSwitcherTextField::showEvent(QShowEvent *event)
{
    QLineEdit::showEvent(event);
    if (m_askedForFocus)
        return;
    m_askedForFocus = true;
    // On the next turn, once the overlay that holds the field is in place.
    QTimer::singleShot(0, this, [this] {
        if (isVisible())
            setFocus(Qt::OtherFocusReason);
    });
}
