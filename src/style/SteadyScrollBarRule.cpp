/*
 * Watches show, hide and input events across the application and pins a scroll bar that keeps
 * flickering. Each bar carries its own BarFlips record, while the input counter is shared by them
 * all. A flip that finds the window size and the counter unchanged adds to the bar's count;
 * otherwise the count starts again. Reaching the limit switches that bar's policy to always on.
 */
#include "style/SteadyScrollBarRule.h"

#include "platform/ApplicationEventTap.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>

namespace {

// What one bar of a view did since the last change from outside it: how
// often it came or went, and what was outside it then.
class BarFlips : public QObject
{
public:
    // Starts as hidden, so a bar's first appearance already counts as a flip.
    explicit BarFlips(QScrollBar &bar)
        : QObject(&bar)
        , shown(false)
    {
    }

    static BarFlips &of(QScrollBar &bar)
    {
        if (auto *flips = bar.findChild<BarFlips *>(QString(), Qt::FindDirectChildrenOnly))
            return *flips;
        return *new BarFlips(bar);
    }

    bool shown;
    int count = 0;
    QSize windowSize;
    quint64 userInputs = 0;
};

// The view `bar` is one of the two bars of, if any.
QAbstractScrollArea *viewOf(QScrollBar &bar)
{
    for (QWidget *up = bar.parentWidget(); up; up = up->parentWidget()) {
        // The nearest scroll area decides: a scroll bar placed inside a view as part of its
        // content is not one of its two own bars and gives null.
        if (auto *view = qobject_cast<QAbstractScrollArea *>(up))
            return view->verticalScrollBar() == &bar || view->horizontalScrollBar() == &bar ? view : nullptr;
        if (up->isWindow())
            break;
    }
    return nullptr;
}

} // namespace

SteadyScrollBarRule::SteadyScrollBarRule(QObject *parent)
    : QObject(parent)
{
    ApplicationEventTap::watch(this, {QEvent::Show, QEvent::Hide, QEvent::KeyPress, QEvent::MouseButtonPress,
                                      QEvent::Wheel},
                               [this](QObject *watched, QEvent *event) {
                                   if (event->type() == QEvent::KeyPress || event->type() == QEvent::MouseButtonPress
                                       || event->type() == QEvent::Wheel) {
                                       // Just a change in this number matters to the flip count,
                                       // not by how much it grew.
                                       ++m_userInputs;
                                   } else if (auto *bar = qobject_cast<QScrollBar *>(watched)) {
                                       barShownOrHidden(*bar);
                                   } else if (event->type() == QEvent::Show && watched->isWidgetType()) {
                                       apply(*static_cast<QWidget *>(watched));
                                   }
                                   return false;
                               });
}

SteadyScrollBarRule::~SteadyScrollBarRule()
{
    // The handler captures this, so it must be gone before the object is.
    ApplicationEventTap::unwatch(this);
}

bool SteadyScrollBarRule::fitsPagesToItsWidth(const QWidget &widget)
{
    return widget.inherits("QPdfView");
}

void SteadyScrollBarRule::apply(QWidget &widget)
{
    if (!fitsPagesToItsWidth(widget))
        return;
    if (auto *view = qobject_cast<QAbstractScrollArea *>(&widget))
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

void SteadyScrollBarRule::barShownOrHidden(QScrollBar &bar)
{
    QAbstractScrollArea *view = viewOf(bar);
    if (!view)
        return;
    // Shown or hidden within its view: the view itself showing or hiding
    // changes nothing of its layout.
    const bool shown = bar.isVisibleTo(view);
    BarFlips &flips = BarFlips::of(bar);
    // Hiding the whole window also sends the bar a hide event, yet its state within the view stays
    // the same and is not a flip.
    if (shown == flips.shown)
        return;
    flips.shown = shown;
    const QSize windowSize = view->window()->size();
    if (windowSize != flips.windowSize || m_userInputs != flips.userInputs) {
        flips.count = 0;
        flips.windowSize = windowSize;
        flips.userInputs = m_userInputs;
    }
    // With no input or resize, show, hide, show, hide, show, hide counts 1 to 6, and the sixth
    // pins the bar. Input before the fourth flip would make that flip number 1 again.
    if (++flips.count < flipsBeforeKept)
        return;
    if (&bar == view->verticalScrollBar())
        view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    else
        view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}
