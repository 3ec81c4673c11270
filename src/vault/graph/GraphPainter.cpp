/*
 * Turns a GraphScene into one painted frame and answers the geometry questions that go with it.
 * paint() works out the focus, its highlight set and the link divisor once, then hands them to the
 * passes for edges, nodes and labels, each painting over the one before. Positions stay in
 * simulation coordinates until screen() applies zoom and pan; toSimulation() goes the other way
 * for hit tests with nodeIndexAt(). Apart from a scratch layer kept per thread, nothing is
 * remembered between frames.
 */
#include "vault/graph/GraphPainter.h"

#include "vault/graph/HairlineBatch.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace GraphPainter {

QColor neonPink() { return QColor::fromRgbF(1.0f, 0.667f, 0.969f); }
QColor neonBlue() { return QColor::fromRgbF(0.663f, 0.78f, 1.0f); }
// The alpha of 0.7 lets the edges painted beneath a node show through.
QColor dimNode() { return QColor::fromRgbF(0.3f, 0.33f, 0.4f, 0.7f); }
QColor bgColor() { return QColor::fromRgbF(0.035f, 0.035f, 0.06f); }
// Links stay readable on the dark background in a large graph, before any
// hover brings out the highlighted ones.
QColor edgeColor() { return QColor::fromRgbF(0.45f, 0.5f, 0.64f, 0.55f); }
QColor edgeHighlight() { return QColor::fromRgbF(0.663f, 0.78f, 1.0f, 0.9f); }

namespace {

QColor withAlpha(QColor colour, double alpha)
{
    colour.setAlphaF(float(alpha));
    return colour;
}

// Zoom first, then pan, so the pan is in view pixels: at zoom 2 and pan (10, 0) the point (5, 5)
// lands on (20, 10).
QPointF screen(const GraphScene &scene, const QPointF &p)
{
    return p * scene.zoom + scene.pan;
}

// A hovered node takes the focus from the active one. The scene's simulation must not be null
// here; paint() checks that first.
std::optional<int> focusOf(const GraphScene &scene)
{
    return scene.hoveredNodeIndex ? scene.hoveredNodeIndex : scene.simulation->activeNodeIndex;
}

// Sizes are device-independent pixels, the unit the design gives as points.
QFont labelFont(QFont base, double size, QFont::Weight weight)
{
    // QFont needs a pixel size above zero, and a far zoomed-out view would round to 0: 0.04 × 8.5
    // is 0.34.
    base.setPixelSize(std::max(1, int(std::lround(size))));
    base.setWeight(weight);
    return base;
}

void paintGrid(QPainter &painter, const GraphScene &scene)
{
    const double spacing = scene.zoom * 30;
    // Below a zoom of about 1/60 the lines would lie half a pixel apart or closer, a flat tint
    // bought with a great many strokes.
    if (spacing <= 0.5)
        return;
    QList<QLineF> lines;
    const double w = scene.size.width();
    const double h = scene.size.height();
    // fmod keeps the sign of a negative pan: the first line then lies left of
    // (or above) the view, and the loop still reaches across it.
    for (double x = std::fmod(scene.pan.x(), spacing); x < w; x += spacing)
        lines.append(QLineF(x, 0, x, h));
    for (double y = std::fmod(scene.pan.y(), spacing); y < h; y += spacing)
        lines.append(QLineF(0, y, w, y));
    painter.setPen(QPen(QColor::fromRgbF(0.12f, 0.12f, 0.12f), 0.5));
    painter.drawLines(lines);
}

// Lines thinner than a device pixel go through HairlineBatch into a layer
// that is laid over the frame at once; wider ones QPainter strokes.
void drawThinLines(QPainter &painter, const QList<QLineF> &lines, const QColor &colour, double width)
{
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // The ratio decides as much as the width: 0.6 is 1.2 device pixels at a ratio of 2 and is
    // stroked here, but goes to the batch at a ratio of 1.
    if (width * dpr >= 1 || lines.isEmpty()) {
        painter.setPen(QPen(colour, width));
        painter.drawLines(lines);
        return;
    }
    // The batch draws into a bare image and knows nothing of the painter, so the painter's
    // transform and the pixel ratio are applied to the lines by hand.
    const QTransform toDevice = painter.worldTransform() * QTransform::fromScale(dpr, dpr);
    const QRect area = toDevice.mapRect(QRectF(QPointF(0, 0), QSizeF(painter.device()->width(),
                                                                        painter.device()->height())))
                           .toAlignedRect()
                           .intersected(QRect(0, 0, int(painter.device()->width() * dpr),
                                              int(painter.device()->height() * dpr)));
    if (area.isEmpty())
        return;
    // Large graphs are painted on a worker: each thread keeps its own layer
    // between frames.
    thread_local QImage layer;
    // The layer is reused only at exactly the same size; the fill below then wipes the lines of
    // the previous call.
    if (layer.size() != area.size())
        layer = QImage(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    QList<QLineF> device;
    device.reserve(lines.size());
    // Shifted so that the area's top left corner becomes the layer's origin.
    const QTransform toLayer = toDevice * QTransform::fromTranslate(-area.x(), -area.y());
    for (const QLineF &line : lines)
        device.append(toLayer.map(line));
    HairlineBatch::draw(layer, device, colour, width * dpr);
    // With the ratio set, drawImage lays the layer down pixel for pixel instead of enlarging it.
    layer.setDevicePixelRatio(dpr);
    painter.save();
    // The lines already carry the transform, which must not act twice. A clip set by the caller,
    // such as the rounded corners of a worker frame, still holds.
    painter.resetTransform();
    painter.drawImage(QPointF(area.topLeft()) / dpr, layer);
    painter.restore();
}

// Thinner lines would fade into the background at every zoom.
constexpr double minimumEdgeWidth = 0.6;

void paintEdges(QPainter &painter, const GraphScene &scene, const QSet<int> &highlight, bool hasFocus)
{
    const GraphSimulation &simulation = *scene.simulation;
    // Two batches, one per colour and width: the same picture as one stroke
    // per edge, at a fraction of the cost.
    QList<QLineF> ordinary, highlighted;
    ordinary.reserve(simulation.edges.size());
    for (const GraphEdge &edge : simulation.edges) {
        const QLineF line(screen(scene, simulation.nodes[edge.sourceIndex].position),
                          screen(scene, simulation.nodes[edge.targetIndex].position));
        // Both ends in the set is enough, so a link between two neighbours of the focus lights up
        // too: with focus 0 joined to 1 and 2, the edge 1–2 is highlighted.
        if (hasFocus && highlight.contains(edge.sourceIndex) && highlight.contains(edge.targetIndex))
            highlighted.append(line);
        else
            ordinary.append(line);
    }
    // The minimum width holds up to zoom 6, where 6 × 0.1 reaches 0.6.
    drawThinLines(painter, ordinary, edgeColor(), std::max(scene.zoom * 0.1, minimumEdgeWidth));
    // Drawn second, so that ordinary links do not cross over the highlighted ones.
    if (!highlighted.isEmpty()) {
        painter.setPen(QPen(edgeHighlight(), scene.zoom * 0.5));
        painter.drawLines(highlighted);
    }
}

void paintNodes(QPainter &painter, const GraphScene &scene, const QSet<int> &highlight, double divisor)
{
    const GraphSimulation &simulation = *scene.simulation;
    const QColor blue = neonBlue(), dim = dimNode(), pink = neonPink();
    const QPen ring(withAlpha(Qt::white, 0.3), 1);
    painter.setPen(Qt::NoPen);
    for (qsizetype i = 0; i < simulation.nodes.size(); ++i) {
        const QPointF centre = screen(scene, simulation.nodes[i].position);
        const double r = nodeRadius(scene, int(i), divisor);
        const bool active = simulation.activeNodeIndex == i;
        // Without a hover the optional is empty and equals no index.
        const bool hovered = scene.hoveredNodeIndex == i;
        if (active) {
            QRadialGradient glow(centre, 3 * r);
            glow.setColorAt(0, withAlpha(pink, 0.2));
            glow.setColorAt(1, Qt::transparent);
            painter.setBrush(glow);
            painter.drawEllipse(centre, 3 * r, 3 * r);
        }
        painter.setBrush(active ? pink : highlight.contains(int(i)) ? blue : dim);
        painter.drawEllipse(centre, r, r);
        if (active || hovered) {
            painter.setPen(ring);
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, r + 1, r + 1);
            // The next node's glow and disc are filled without an outline, so the ring's pen must
            // not stay set.
            painter.setPen(Qt::NoPen);
        }
    }
}

void paintLabels(QPainter &painter, const GraphScene &scene, const QSet<int> &highlight, bool hasFocus,
                 double divisor)
{
    const GraphSimulation &simulation = *scene.simulation;
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    const double zoom = scene.zoom;
    // Label sizes follow the zoom up to 2 and then stay put: 15 pixels at zoom 1.5, 20 from zoom 2
    // on.
    const QFont emphasisedFont = labelFont(system, zoom <= 2.0 ? zoom * 10 : 20, QFont::Bold);
    const QFont plainFont = labelFont(system, zoom <= 2.0 ? zoom * 8.5 : 17, QFont::Medium);
    const QFont tagFont = labelFont(mono, std::min(zoom, 2.0) * 9.5, QFont::Medium);
    const QFontMetricsF emphasisedMetrics(emphasisedFont);
    const QFontMetricsF plainMetrics(plainFont);
    const QFontMetricsF tagMetrics(tagFont);
    const QColor tagColour = QColor::fromRgbF(0.576f, 0.728f, 0.782f, 0.85f);
    const QColor plate = withAlpha(bgColor(), 0.95);

    for (qsizetype i = 0; i < simulation.nodes.size(); ++i) {
        const GraphNode &node = simulation.nodes[i];
        const bool active = simulation.activeNodeIndex == i;
        const bool emphasised = active || scene.hoveredNodeIndex == i;
        const bool inHighlight = highlight.contains(int(i));
        // Compact views name only the active and the hovered node. Others also name the neighbours
        // of the focus, and from zoom 2 every node.
        const bool labelled = scene.compactLabels ? emphasised
                                                  : emphasised || (hasFocus && inHighlight) || zoom >= 2.0;
        if (!labelled)
            continue;

        const QFont &font = emphasised ? emphasisedFont : plainFont;
        const QFontMetricsF &metrics = emphasised ? emphasisedMetrics : plainMetrics;
        const QSizeF labelSize(metrics.horizontalAdvance(node.name), metrics.height());

        QStringList tags;
        // tagsOf may be left unset, and calling an empty std::function would throw.
        if (emphasised && node.file && scene.tagsOf) {
            const QSet<QString> set = scene.tagsOf(*node.file);
            tags = QStringList(set.cbegin(), set.cend());
            // A QSet has no dependable order; sorting before the cut keeps the same five tags from
            // frame to frame.
            tags.sort();
            tags = tags.mid(0, 5);
        }
        double tagWidth = 0;
        for (const QString &tag : std::as_const(tags))
            tagWidth += tagMetrics.horizontalAdvance(QLatin1Char('#') + tag);
        // Gaps lie between tags only: three tags add 10 pixels.
        if (!tags.isEmpty())
            tagWidth += 5 * (tags.size() - 1);
        const double tagHeight = tags.isEmpty() ? 0 : 2 + tagMetrics.height();

        const QPointF centre = screen(scene, node.position);
        const double blockWidth = std::max(labelSize.width(), tagWidth);
        const QRectF block = labelPlate(centre, nodeRadius(scene, int(i), divisor),
                                        QSizeF(blockWidth, labelSize.height() + tagHeight), scene.size);
        painter.fillRect(block, plate);
        const double middle = block.center().x();
        // labelPlate() adds 8 pixels to each dimension, so 4 are left as margin above the text.
        const double top = block.top() + 4;

        QColor colour = active ? QColor(Qt::white) : inHighlight ? neonBlue() : QColor(Qt::white);
        colour.setAlphaF(emphasised ? 1.0f : 0.7f);
        painter.setFont(font);
        painter.setPen(colour);
        // Plain text: a note's name is shown as written, never interpreted.
        painter.drawText(QPointF(middle - labelSize.width() / 2, top + metrics.ascent()), node.name);

        if (!tags.isEmpty()) {
            painter.setFont(tagFont);
            painter.setPen(tagColour);
            double x = middle - tagWidth / 2;
            // Tags sit 2 pixels below the name, the same gap that tagHeight reserved in the block.
            const double baseline = top + labelSize.height() + 2 + tagMetrics.ascent();
            for (const QString &tag : std::as_const(tags)) {
                const QString text = QLatin1Char('#') + tag;
                painter.drawText(QPointF(x, baseline), text);
                x += tagMetrics.horizontalAdvance(text) + 5;
            }
        }
    }
}

} // namespace

// Adds a margin of 4 pixels per side. For a centre of (100, 50), radius 6 and text of 40 × 12 the
// plate is 48 × 20 at (76, 54), so the text starts at 58, 2 pixels below the node. With the centre
// at y = 190 in a view 200 high, the bottom would be 214, and the plate moves above the node, from
// 162 to 182.
QRectF labelPlate(const QPointF &centre, double radius, const QSizeF &text, const QSizeF &view)
{
    const QSizeF plate(text.width() + 8, text.height() + 8);
    QRectF block(QPointF(centre.x() - plate.width() / 2, centre.y() + radius + 2 - 4), plate);
    // Below the node unless that leaves the panel; then above it.
    if (block.bottom() > view.height() && centre.y() - radius - 2 - plate.height() >= 0)
        block.moveBottom(centre.y() - radius - 2);
    // Slid sideways (and up or down) as far as needed to stay in the panel.
    block.moveLeft(std::clamp(block.left(), 0.0, std::max(0.0, view.width() - plate.width())));
    // std::clamp needs an upper bound no smaller than the lower one, hence the inner max; a plate
    // larger than the view starts at 0 and runs over the far edge.
    block.moveTop(std::clamp(block.top(), 0.0, std::max(0.0, view.height() - plate.height())));
    return block;
}

// Undoes screen(), so the pan comes off before the division; zoom must not be 0.
QPointF toSimulation(const QPointF &viewPoint, double zoom, const QPointF &pan)
{
    return (viewPoint - pan) / zoom;
}

std::optional<int> nodeIndexAt(const GraphSimulation &simulation, const QPointF &point, double zoom)
{
    // Dividing by the zoom keeps the reach at 12 view pixels: 6 simulation units at zoom 2. It is
    // measured from the node's centre, whatever radius the node is drawn with, and `point` must be
    // in simulation coordinates.
    const double limit = 12 / zoom;
    for (qsizetype i = 0; i < simulation.nodes.size(); ++i) {
        const QPointF d = simulation.nodes[i].position - point;
        if (std::hypot(d.x(), d.y()) < limit)
            return int(i);
    }
    return std::nullopt;
}

// Takes one pass over the edges, whose direction does not matter. Without a focus the set is
// empty; a focus without links yields just itself.
QSet<int> highlightSet(const GraphSimulation &simulation, const std::optional<int> &focus)
{
    QSet<int> set;
    if (!focus)
        return set;
    set.insert(*focus);
    for (const GraphEdge &edge : simulation.edges) {
        if (edge.sourceIndex == *focus)
            set.insert(edge.targetIndex);
        else if (edge.targetIndex == *focus)
            set.insert(edge.sourceIndex);
    }
    return set;
}

// Never below 1, so nodeRadius() can divide by it in a graph without links.
double linkDivisor(const GraphSimulation &simulation)
{
    int most = 0;
    for (const GraphNode &node : simulation.nodes)
        most = std::max(most, node.linkCount);
    return most >= 2 ? most : 1;
}

// At zoom 1 a node without links has radius 2.5 and the most linked one, given two links or more,
// 6. With 3 links and a divisor of 6 it is 0.5 × 3.5 + 2.5 = 4.25, or 5.75 when hovered. The
// active node ignores its links. The divisor is a double, which keeps the fraction.
double nodeRadius(const GraphScene &scene, int index, double divisor)
{
    const GraphSimulation &simulation = *scene.simulation;
    const bool hovered = scene.hoveredNodeIndex == index;
    if (simulation.activeNodeIndex == index)
        return scene.zoom * (hovered ? 7.5 : 6.0);
    const double r = scene.zoom * (simulation.nodes[index].linkCount / divisor * 3.5 + 2.5);
    return hovered ? r + scene.zoom * 1.5 : r;
}

void paint(QPainter &painter, const GraphScene &scene)
{
    painter.save();
    painter.fillRect(QRectF(QPointF(0, 0), scene.size), bgColor());
    paintGrid(painter, scene);
    // Without nodes the frame still gets its background and grid.
    if (scene.simulation && !scene.simulation->nodes.isEmpty()) {
        // Set after the grid, so this hint does not touch the grid's lines; restore() takes it
        // back for the caller.
        painter.setRenderHint(QPainter::Antialiasing);
        const std::optional<int> focus = focusOf(scene);
        const QSet<int> highlight = highlightSet(*scene.simulation, focus);
        paintEdges(painter, scene, highlight, focus.has_value());
        const double divisor = linkDivisor(*scene.simulation);
        paintNodes(painter, scene, highlight, divisor);
        paintLabels(painter, scene, highlight, focus.has_value(), divisor);
    }
    painter.restore();
}

} // namespace GraphPainter
