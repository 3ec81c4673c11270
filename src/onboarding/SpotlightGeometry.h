#pragma once

#include "onboarding/OnboardingStep.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

// Where the tour's hole and card go over a window. Frames are in the
// overlay's own coordinates, which are the window's.
namespace SpotlightGeometry {

struct Metrics
{
    double tooltipWidth = 320;
    double cutoutPadding = 8;
    double cutoutCornerRadius = 8;
    double edgeMargin = 16;
    double tooltipGap = 14;
};

// The anchor grown by the padding, or none when there is no anchor or it lies
// wholly outside the overlay.
std::optional<QRectF> cutoutRect(const std::optional<QRectF> &anchor, const QSizeF &overlay, const Metrics &metrics = {});

// The preferred edge, then bottom, top, leading, trailing without repeats;
// without a preference bottom, top, trailing, leading.
QList<OnboardingStep::TooltipEdge> edgeOrder(const std::optional<OnboardingStep::TooltipEdge> &preferred);

// The card's centre: beside the hole on the first edge with room above and
// below, clamped sideways; the overlay's centre for a tip, a missing anchor or
// when no edge has room.
QPointF tooltipPosition(const OnboardingStep &step, const std::optional<QRectF> &anchor, const QSizeF &overlay,
                        const Metrics &metrics = {});

} // namespace SpotlightGeometry
