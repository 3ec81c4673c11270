/*
 * Chooses how much each control of a bar shows so that the bar fits a width. A caller starts from
 * barFor(), fills in the controls, collects steps by widget in GiveWayOrder and passes both to
 * fit(), which measures with widthOf() before each step. Steps carry plain indexes, so the
 * controls and the widgets given to GiveWayOrder must be in the same order.
 */
#include "style/PaneBarFitting.h"

#include <QLayout>
#include <QWidget>

namespace PaneBarFitting {

namespace {

int controlWidth(const Control &control, Fit fit)
{
    switch (fit) {
    case Fit::full:
        return control.fullWidth;
    case Fit::iconOnly:
        return control.iconOnlyWidth > 0 ? control.iconOnlyWidth : control.fullWidth;
    case Fit::hidden:
        return 0;
    }
    return control.fullWidth;
}

// Steps only ever take the bar further: full, then icon only, then gone.
int rank(Fit fit)
{
    return fit == Fit::full ? 0 : fit == Fit::iconOnly ? 1 : 2;
}

} // namespace

Bar barFor(const QLayout &row)
{
    const QMargins insets = row.contentsMargins();
    return {{}, insets.left() + insets.right(), row.spacing()};
}

int widthOf(const Bar &bar, const QList<Fit> &fits)
{
    int width = bar.fixedWidth;
    int shown = 0;
    for (qsizetype i = 0; i < bar.controls.size(); ++i) {
        if (fits.value(i, Fit::full) == Fit::hidden)
            continue;
        width += controlWidth(bar.controls[i], fits.value(i, Fit::full));
        ++shown;
    }
    return width + bar.spacing * qMax(0, shown - 1);
}

QList<Fit> fit(const Bar &bar, const QList<Step> &steps, int available)
{
    // Two controls, 80 wide (30 as icon) and 60, with 10 fixed and spacing 5, need 155. For 100
    // available, icon only on the first gives 105, so the next step, hiding the second, is taken
    // too and gives 40. If the steps run out first, the result may still be too wide.
    QList<Fit> fits(bar.controls.size(), Fit::full);
    for (const Step &step : steps) {
        if (widthOf(bar, fits) <= available)
            break;
        if (step.control < 0 || step.control >= fits.size() || rank(step.fit) <= rank(fits[step.control]))
            continue;
        if (step.fit == Fit::iconOnly && bar.controls[step.control].iconOnlyWidth <= 0)
            continue;
        fits[step.control] = step.fit;
    }
    return fits;
}

GiveWayOrder::GiveWayOrder(QList<QWidget *> widgets)
    : m_widgets(std::move(widgets))
{
}

void GiveWayOrder::add(QWidget *widget, Fit fit)
{
    if (const qsizetype index = m_widgets.indexOf(widget); widget && index >= 0)
        m_steps.append({int(index), fit});
}

void GiveWayOrder::add(std::initializer_list<QWidget *> widgets, Fit fit)
{
    for (QWidget *widget : widgets)
        add(widget, fit);
}

int preferredWidth(const QWidget &widget)
{
    // A size policy that cannot shrink makes the hint the minimum when no explicit one is set.
    int least = widget.minimumWidth();
    if (least <= 0 && !(widget.sizePolicy().horizontalPolicy() & QSizePolicy::ShrinkFlag))
        least = widget.sizeHint().width();
    return qBound(qMax(least, 0), qMax(widget.sizeHint().width(), least), widget.maximumWidth());
}

} // namespace PaneBarFitting
