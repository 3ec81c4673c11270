#pragma once

#include <QList>

#include <initializer_list>

class QLayout;
class QWidget;

// How a pane bar fits a narrow pane. Controls first drop their words (the
// symbol stays and the words move to the tooltip), then the least needed
// ones leave the bar, one step at a time in the bar's own order; nothing is
// ever shortened to "…". Widths are device-independent pixels.
namespace PaneBarFitting {

enum class Fit { full, iconOnly, hidden };

struct Control
{
    int fullWidth = 0;
    // 0: the control has no form without words.
    int iconOnlyWidth = 0;
};

struct Step
{
    int control = 0; // index into the controls
    Fit fit = Fit::iconOnly;
};

struct Bar
{
    QList<Control> controls;
    // Taken whatever the controls do: the bar's insets and any gap that is
    // not between two controls.
    int fixedWidth = 0;
    // Between two shown controls.
    int spacing = 0;
};

// A bar with the insets and the spacing of `row`, and no controls yet.
Bar barFor(const QLayout &row);

// The width of the bar with each control as given.
int widthOf(const Bar &bar, const QList<Fit> &fits);

// Every control full, then the steps in order, each one only while the bar
// is still wider than `available`. A step that would widen a control, or
// asks for a form the control lacks, is passed over.
QList<Fit> fit(const Bar &bar, const QList<Step> &steps, int available);

// The steps of a bar of widgets, named by widget, in the order added. A
// widget that is null or not among the bar's (the bar does not hold it, or
// does not show it now) is passed over, so a bar may name every control it
// can hold.
class GiveWayOrder
{
public:
    explicit GiveWayOrder(QList<QWidget *> widgets);

    void add(QWidget *widget, Fit fit);
    // One step for each widget, in the list's order.
    void add(std::initializer_list<QWidget *> widgets, Fit fit);

    const QList<Step> &steps() const { return m_steps; }

private:
    QList<QWidget *> m_widgets;
    QList<Step> m_steps;
};

// What a box layout gives `widget` when there is room: its size hint, within
// its minimum and maximum width (a button of fixed size is that size, whatever
// its hint says).
int preferredWidth(const QWidget &widget);

} // namespace PaneBarFitting
