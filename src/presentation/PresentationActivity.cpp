/*
 * Counts shown overlays: two shown and one removed leave 1, still active; extra removals stop at
 * 0.
 */
#include "presentation/PresentationActivity.h"

#include <QtGlobal>

namespace {

int shownPresentations = 0;

} // namespace

bool PresentationActivity::isPresentationActive()
{
    return shownPresentations > 0;
}

void PresentationActivity::setPresentationActive(bool active)
{
    shownPresentations = qMax(0, shownPresentations + (active ? 1 : -1));
}
