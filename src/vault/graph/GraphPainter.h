#pragma once

#include "vault/graph/GraphSimulation.h"

#include <QColor>
#include <QRectF>
#include <QSet>

class QPainter;

// Everything one frame of the graph shows.
struct GraphScene
{
    const GraphSimulation *simulation = nullptr;
    QSizeF size;
    double zoom = 1.0;
    QPointF pan;
    std::optional<int> hoveredNodeIndex;
    bool compactLabels = false;
    // The note's tags (without "#"), for the tag line under emphasised nodes.
    std::function<QSet<QString>(const VaultFile &)> tagsOf;
};

// Draws the graph: grid, edges, sized nodes with the active node's glow,
// labels on plates and the tag line. Labels and tags are drawn as plain text.
namespace GraphPainter {

QColor neonPink();
QColor neonBlue();
QColor dimNode();
QColor bgColor();
QColor edgeColor();
QColor edgeHighlight();

// The simulation point under a view point.
QPointF toSimulation(const QPointF &viewPoint, double zoom, const QPointF &pan);
// The first node (in index order, not the nearest) closer to `point` than
// 12 / zoom.
std::optional<int> nodeIndexAt(const GraphSimulation &simulation, const QPointF &point, double zoom);
// The focus (hover, else the active node) and every node joined to it.
QSet<int> highlightSet(const GraphSimulation &simulation, const std::optional<int> &focus);
// What a node's link count is divided by: the most links of any node when
// that is 2 or more, else 1.
double linkDivisor(const GraphSimulation &simulation);
// The radius of node `index` on screen.
double nodeRadius(const GraphScene &scene, int index, double divisor);

// The plate behind a label block of `text` size for a node of `radius` at
// `centre`: under the node, centred, or moved as little as it takes to stay
// inside a view of `view` size (above the node at the bottom edge).
QRectF labelPlate(const QPointF &centre, double radius, const QSizeF &text, const QSizeF &view);

void paint(QPainter &painter, const GraphScene &scene);

} // namespace GraphPainter
