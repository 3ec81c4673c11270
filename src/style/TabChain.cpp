#include "style/TabChain.h"

#include <QApplication>
#include <QWidget>

namespace {

// The widget that takes the keys when `widget` is given them.
QWidget *takerOf(QWidget *widget)
{
    while (QWidget *proxy = widget->focusProxy())
        widget = proxy;
    return widget;
}

// Whether Tab can take the keys to `widget` of `window` now, given them
// through `taker`.
bool isStop(const QWidget &widget, const QWidget &taker, const QWidget &window)
{
    return widget.isVisible() && taker.isVisible() && taker.isEnabled() && (taker.focusPolicy() & Qt::TabFocus)
           && widget.window() == &window && taker.window() == &window;
}

} // namespace

QWidget *TabChain::step(QWidget &window, bool forward)
{
    QWidget *holder = QApplication::focusWidget();
    if (!holder || holder->window() != &window)
        holder = window.focusWidget();
    QWidget *from = holder ? holder : &window;
    // Once round the window's widgets at most.
    const qsizetype bound = window.findChildren<QWidget *>().size() + 1;
    QWidget *widget = from;
    for (qsizetype walked = 0; walked < bound; ++walked) {
        widget = forward ? widget->nextInFocusChain() : widget->previousInFocusChain();
        if (!widget || widget == from)
            break;
        QWidget *taker = takerOf(widget);
        // A widget that hands the keys to a part of itself (or to the widget
        // it is part of) is met again as that part: counted once, so the
        // keys do not go back and forth between the two.
        const bool composite = taker != widget
                               && (forward ? taker->isAncestorOf(widget) : widget->isAncestorOf(taker));
        if (taker == holder || composite || !isStop(*widget, *taker, window))
            continue;
        return taker;
    }
    return nullptr;
}

bool TabChain::move(QWidget &window, bool forward)
{
    QWidget *holder = QApplication::focusWidget();
    const bool byKey = holder && holder->isVisible();
    QWidget *next = step(window, forward);
    if (!next)
        return false;
    next->setFocus(byKey ? (forward ? Qt::TabFocusReason : Qt::BacktabFocusReason) : Qt::OtherFocusReason);
    return true;
}
