#include "style/TabChain.h"

#include <QApplication>
#include <QScrollArea>
#include <QWidget>

namespace {

// The widget that takes the keys when `widget` is given them.
QWidget *takerOf(QWidget *widget)
{
    while (QWidget *proxy = widget->focusProxy())
        widget = proxy;
    return widget;
}

// The scroll areas `widget` lies in, the innermost first: each can bring
// it into view.
QList<QScrollArea *> scrollAreasAround(const QWidget &widget)
{
    QList<QScrollArea *> areas;
    for (QWidget *parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QScrollArea *>(parent);
        if (area && area->widget() && area->widget()->isAncestorOf(&widget))
            areas << area;
        if (parent->isWindow())
            break;
    }
    return areas;
}

// Whether some of `widget` lies inside each of its parents, up to its
// window: the rest of it is cut off.
bool insideItsParents(const QWidget &widget)
{
    QRect shown = widget.rect();
    QPoint at; // where `widget` lies in the parent looked at
    for (const QWidget *within = &widget; !within->isWindow() && within->parentWidget();
         within = within->parentWidget()) {
        at += within->pos();
        shown &= within->parentWidget()->rect().translated(-at);
        if (shown.isEmpty())
            return false;
    }
    return true;
}

// Whether the user sees some of `taker`, or will once the scroll areas it
// lies in have brought it into view: one cut off by a parent that cannot
// scroll (nothing of it on screen) is no place for the keys to go.
bool canBeSeen(const QWidget &taker)
{
    return insideItsParents(taker) || !scrollAreasAround(taker).isEmpty();
}

// Whether Tab can take the keys to `widget` of `window` now, given them
// through `taker`.
bool isStop(const QWidget &widget, const QWidget &taker, const QWidget &window)
{
    return widget.isVisible() && taker.isVisible() && taker.isEnabled() && (taker.focusPolicy() & Qt::TabFocus)
           && widget.window() == &window && taker.window() == &window && canBeSeen(taker);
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
    // Into view first, so the ring and what the keys do next are seen.
    for (QScrollArea *area : scrollAreasAround(*next))
        area->ensureWidgetVisible(next);
    next->setFocus(byKey ? (forward ? Qt::TabFocusReason : Qt::BacktabFocusReason) : Qt::OtherFocusReason);
    return true;
}
