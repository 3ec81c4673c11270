/*
 * Computes the hole around an anchor and the centre of the card beside it. tooltipPosition() gets
 * the hole from cutoutRect(), then tries the edges in the order edgeOrder() gives.
 */
#include "onboarding/SpotlightGeometry.h"

namespace SpotlightGeometry {

using Edge = OnboardingStep::TooltipEdge;

std::optional<QRectF> cutoutRect(const std::optional<QRectF> &anchor, const QSizeF &overlay, const Metrics &metrics)
{
    if (!anchor)
        return std::nullopt;
    const double p = metrics.cutoutPadding;
    const QRectF grown = anchor->adjusted(-p, -p, p, p);
    // An anchor only partly in view still gets its full, unclipped hole.
    if (!grown.intersects(QRectF(QPointF(0, 0), overlay)))
        return std::nullopt;
    return grown;
}

QList<Edge> edgeOrder(const std::optional<Edge> &preferred)
{
    if (!preferred)
        return {Edge::bottom, Edge::top, Edge::trailing, Edge::leading};
    QList<Edge> order{*preferred};
    for (Edge edge : {Edge::bottom, Edge::top, Edge::leading, Edge::trailing}) {
        if (!order.contains(edge))
            order.append(edge);
    }
    return order;
}

QPointF tooltipPosition(const OnboardingStep &step, const std::optional<QRectF> &anchor, const QSizeF &overlay,
                        const Metrics &metrics)
{
    const QPointF centre(overlay.width() / 2, overlay.height() / 2);
    const std::optional<QRectF> hole = step.isTip() ? std::nullopt : cutoutRect(anchor, overlay, metrics);
    if (!hole)
        return centre;
    // Half the card's height is estimated, not measured: taller with a key chip.
    const double h = step.shortcutHint.isEmpty() ? 85 : 100;
    const double w = metrics.tooltipWidth / 2;
    // The position is the card's centre, so the limits include half its width: 160 + 16 = 176 by
    // default.
    const double minX = w + metrics.edgeMargin;
    const double maxX = overlay.width() - w - metrics.edgeMargin;
    const double maxY = overlay.height() - metrics.edgeMargin;
    const double gap = metrics.tooltipGap;
    for (Edge edge : edgeOrder(step.preferredEdge)) {
        QPointF at;
        switch (edge) {
        case Edge::top:
            at = {hole->center().x(), hole->top() - gap - h};
            break;
        case Edge::bottom:
            at = {hole->center().x(), hole->bottom() + gap + h};
            break;
        case Edge::leading:
            at = {hole->left() - gap - w, hole->center().y()};
            break;
        case Edge::trailing:
            at = {hole->right() + gap + w, hole->center().y()};
            break;
        }
        // Only vertical room rejects an edge; sideways the card is shifted. In a 1000 x 700
        // overlay an anchor at (100, 10) sized 40 x 30 gives a hole from (92, 2) to (148, 48).
        // Without a hint, bottom puts the centre at y = 48 + 14 + 85 = 147, which fits, and x =
        // 120 is raised to 176.
        if (at.y() - h >= metrics.edgeMargin && at.y() + h <= maxY)
            return {std::max(minX, std::min(at.x(), maxX)), at.y()};
    }
    return centre;
}

} // namespace SpotlightGeometry
