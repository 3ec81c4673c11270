#include "style/FocusMark.h"

#include "platform/ApplicationEventTap.h"
#include "style/StyleKit.h"

#include <QFocusEvent>
#include <QFocusFrame>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

double channel(qreal value)
{
    return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * channel(rgb.redF()) + 0.7152 * channel(rgb.greenF()) + 0.0722 * channel(rgb.blueF());
}

double contrast(const QColor &a, const QColor &b)
{
    const double first = luminance(a);
    const double second = luminance(b);
    return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

bool isKeyboardArrival(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
}

// The keys come back to where they were, not moved by anyone.
bool isReturn(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
           || reason == Qt::MenuBarFocusReason;
}

} // namespace

FocusMark::FocusMark(QObject *parent)
    : QObject(parent)
{
    ApplicationEventTap::watch(this, {QEvent::FocusIn, QEvent::FocusOut, QEvent::KeyPress, QEvent::MouseButtonPress},
                               [this](QObject *watched, QEvent *event) {
                                   if (event->type() == QEvent::KeyPress)
                                       m_clickedLast = false;
                                   else if (event->type() == QEvent::MouseButtonPress)
                                       clicked();
                                   else if (watched->isWidgetType())
                                       follow(*static_cast<QWidget *>(watched), *static_cast<QFocusEvent *>(event));
                                   return false;
                               });
}

// The tap lets go of its watcher as this object goes; asking it here could
// make a new tap while the application itself is going.
FocusMark::~FocusMark()
{
    delete m_frame.data();
}

void FocusMark::clicked()
{
    m_clickedLast = true;
    // The user turned to the pointer: the ring goes, also where the click
    // leaves the keys where they are (a control that takes none by a
    // click), and comes again with the next key that moves them.
    m_reached = nullptr;
    if (m_frame)
        m_frame->setWidget(nullptr);
}

void FocusMark::follow(QWidget &widget, const QFocusEvent &event)
{
    if (event.type() == QEvent::FocusOut) {
        // Let go before the control can go away: a control is destroyed only
        // after its keys have left it.
        if (m_frame && m_frame->widget() == &widget)
            m_frame->setWidget(nullptr);
        return;
    }
    // Qt hands the keys on as by Tab from a control that is disabled or
    // hides while it holds them: after a click (a button that disables itself
    // while it works) no key moved them.
    if (isKeyboardArrival(event.reason()) && !m_clickedLast)
        m_reached = &widget;
    else if (m_reached != &widget || !isReturn(event.reason()))
        m_reached = nullptr;
    if (!m_reached || widget.isWindow())
        return;
    if (!m_frame)
        m_frame = new QFocusFrame(&widget);
    m_frame->setWidget(&widget);
}

QColor FocusMark::colourAgainst(const QColor &background)
{
    for (const QColor &candidate : {StyleKit::styleAccent(), StyleKit::styleOnAccent()}) {
        if (contrast(candidate, background) >= leastContrast)
            return candidate;
    }
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrast(black, background) >= contrast(white, background) ? black : white;
}

QColor FocusMark::backgroundBehind(const QWidget &widget)
{
    for (const QWidget *parent = widget.parentWidget(); parent; parent = parent->parentWidget()) {
        if (parent->autoFillBackground() || parent->isWindow())
            return parent->palette().color(parent->backgroundRole());
    }
    return widget.palette().color(QPalette::Window);
}
