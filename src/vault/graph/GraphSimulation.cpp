/*
 * Advances the notes by one force step at a time and tells when the motion has died down. The
 * push, the springs and the pull to the centre read positions and only add to velocities; a last
 * loop then applies border, damping and speed limit and moves the notes. Graphs above the exact
 * limit take the push from a tree built anew for that step. The settle counter reads the
 * velocities and heat a step leaves behind.
 */
#include "vault/graph/GraphSimulation.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

GraphRandom systemGraphRandom()
{
    return [](double low, double high) {
        // bounded() excludes the upper end; the gap is far below a point.
        return low + QRandomGenerator::global()->bounded(1.0) * (high - low);
    };
}

namespace {

// The push of a note at distance (dx, dy): `push` over the squared distance,
// along the line between them; nearer than a point counts as one point.
inline double pushScale(double dx, double dy, double push)
{
    // The floor keeps two notes on one spot from dividing by zero; dx and dy are 0 there, so that
    // pair adds nothing. Callers multiply the result by dx and dy, hence the extra root: push 500
    // at distance 10 gives 500 / 100 / 10 = 0.5, and 0.5 × 10 is a push of 5.
    const double q = std::max(dx * dx + dy * dy, 1.0);
    return push / q / std::sqrt(q);
}

// Every pair pushes apart, stronger when close.
void pushEveryPair(GraphNode *node, qsizetype n, double push)
{
    for (qsizetype i = 0; i < n; ++i) {
        const double xi = node[i].position.x();
        const double yi = node[i].position.y();
        double vxi = 0, vyi = 0;
        for (qsizetype j = i + 1; j < n; ++j) {
            const double dx = xi - node[j].position.x();
            const double dy = yi - node[j].position.y();
            const double s = pushScale(dx, dy, push);
            vxi += s * dx;
            vyi += s * dy;
            node[j].velocity.rx() -= s * dx;
            node[j].velocity.ry() -= s * dy;
        }
        node[i].velocity.rx() += vxi;
        node[i].velocity.ry() += vyi;
    }
}

// The same push summed over a quadtree (Barnes–Hut): a square of notes far
// enough away pushes as one note of their number at their centre.
class PushTree
{
public:
    // Needs at least one note, because the bounds are read through minmax_element. Positions are
    // copied, so the tree doesn't follow nodes that move later.
    explicit PushTree(const GraphNode *node, qsizetype n)
        : m_x(size_t(n))
        , m_y(size_t(n))
        , m_order(size_t(n))
    {
        for (qsizetype i = 0; i < n; ++i) {
            m_x[size_t(i)] = node[i].position.x();
            m_y[size_t(i)] = node[i].position.y();
        }
        std::iota(m_order.begin(), m_order.end(), 0);
        const auto [minX, maxX] = std::minmax_element(m_x.cbegin(), m_x.cend());
        const auto [minY, maxY] = std::minmax_element(m_y.cbegin(), m_y.cend());
        const double side = std::max({*maxX - *minX, *maxY - *minY, 1.0});
        m_cells.reserve(size_t(n) / 2 + 1);
        build(0, int(n), *minX, *minY, side, 0);
    }

    // The push on note `i`.
    QPointF pushOn(int i, double push) const
    {
        const double xi = m_x[size_t(i)];
        const double yi = m_y[size_t(i)];
        double sx = 0, sy = 0;
        // Opening a cell takes one entry and adds at most four, so the stack grows by 3 per level
        // at most: 1 + 3 × 40 = 121 entries fit in the 164.
        int stack[4 * maxDepth + 4];
        int top = 0;
        stack[top++] = 0;
        while (top > 0) {
            const Cell &cell = m_cells[size_t(stack[--top])];
            if (cell.leaf) {
                for (int k = cell.begin; k < cell.end; ++k) {
                    const int j = m_order[size_t(k)];
                    if (j == i)
                        continue;
                    const double dx = xi - m_x[size_t(j)];
                    const double dy = yi - m_y[size_t(j)];
                    const double s = pushScale(dx, dy, push);
                    sx += s * dx;
                    sy += s * dy;
                }
                continue;
            }
            const double dx = xi - cell.cx;
            const double dy = yi - cell.cy;
            // A cell around the note itself must be opened, since its mass counts that note too.
            // The distance test alone could accept it when the note sits in a corner far from the
            // centre.
            const bool inside = xi >= cell.x0 && xi <= cell.x0 + cell.size && yi >= cell.y0 && yi <= cell.y0 + cell.size;
            // Compared as squares to spare a root: a cell of size 90 pushes as one note once its
            // centre is more than 100 points away.
            if (!inside && cell.size * cell.size < openingAngle * openingAngle * (dx * dx + dy * dy)) {
                const double s = cell.mass * pushScale(dx, dy, push);
                sx += s * dx;
                sy += s * dy;
                continue;
            }
            for (const int child : cell.children) {
                if (child >= 0)
                    stack[top++] = child;
            }
        }
        return {sx, sy};
    }

private:
    static constexpr double openingAngle = 0.9;
    static constexpr int leafSize = 8;
    static constexpr int maxDepth = 40;

    struct Cell
    {
        double x0, y0, size; // the square
        double mass, cx, cy; // how many notes, and their centre
        int begin, end;      // their range of m_order
        int children[4] = {-1, -1, -1, -1};
        bool leaf = true;
    };

    // Makes the cell for m_order[begin, end) and returns its index. The range must not be empty,
    // as the centre divides by its length. The depth limit ends the recursion when more than
    // leafSize notes share one spot, which no halving can separate.
    int build(int begin, int end, double x0, double y0, double size, int depth)
    {
        const int index = int(m_cells.size());
        double cx = 0, cy = 0;
        for (int k = begin; k < end; ++k) {
            cx += m_x[size_t(m_order[size_t(k)])];
            cy += m_y[size_t(m_order[size_t(k)])];
        }
        const double mass = end - begin;
        m_cells.push_back({x0, y0, size, mass, cx / mass, cy / mass, begin, end});
        if (end - begin <= leafSize || depth >= maxDepth)
            return index;

        const double half = size / 2;
        const auto first = m_order.begin();
        const auto byX = [&](int j) { return m_x[size_t(j)] < x0 + half; };
        const auto byY = [&](int j) { return m_y[size_t(j)] < y0 + half; };
        // Sorting by x and then each half by y makes every quarter a contiguous range; "bottom" is
        // the smaller y. With 20 notes, 12 of them left, and 5 left and 3 right ones at the
        // bottom, the cuts are 12, 5 and 15, and the ranges 0–5, 12–15, 5–12 and 15–20.
        const int right = int(std::partition(first + begin, first + end, byX) - first);
        const int leftBottom = int(std::partition(first + begin, first + right, byY) - first);
        const int rightBottom = int(std::partition(first + right, first + end, byY) - first);
        const int ranges[4][2] = {{begin, leftBottom}, {right, rightBottom}, {leftBottom, right}, {rightBottom, end}};
        const double corners[4][2] = {{x0, y0}, {x0 + half, y0}, {x0, y0 + half}, {x0 + half, y0 + half}};
        int children[4];
        for (int q = 0; q < 4; ++q) {
            children[q] = ranges[q][0] < ranges[q][1]
                              ? build(ranges[q][0], ranges[q][1], corners[q][0], corners[q][1], half, depth + 1)
                              : -1;
        }
        // Looked up only now: the recursive calls append to m_cells and may move it, which would
        // leave an earlier reference dangling.
        Cell &cell = m_cells[size_t(index)];
        cell.leaf = false;
        std::copy(std::begin(children), std::end(children), std::begin(cell.children));
        return index;
    }

    std::vector<double> m_x;
    std::vector<double> m_y;
    std::vector<int> m_order;
    std::vector<Cell> m_cells;
};

} // namespace

void GraphSimulation::step(double w, double h)
{
    const qsizetype n = nodes.size();
    // Returns before the cooling, so an empty layout keeps its heat; countTick() counts it as
    // quiet instead.
    if (n == 0)
        return;
    // The side of the square each note would get if they shared the area evenly: 35 notes on 700 ×
    // 500 give k = 100, a push of 500 and a spring length of 160.
    const double k = std::sqrt(w * h / double(std::max<qsizetype>(n, 1)));
    GraphNode *node = nodes.data();

    const double maxMove = maxStepAtFullHeat * heat;
    if (n > 1) {
        const double push = 5.0 * k;
        if (n <= exactPushLimit) {
            pushEveryPair(node, n, push);
        } else {
            const PushTree tree(node, n);
            std::vector<QPointF> pushes(static_cast<size_t>(n));
            for (qsizetype i = 0; i < n; ++i)
                pushes[size_t(i)] = tree.pushOn(int(i), push);
            for (qsizetype i = 0; i < n; ++i)
                node[i].velocity += pushes[size_t(i)];
        }
    }

    // Edges are springs whose rest length is 1.6 k.
    for (const GraphEdge &edge : std::as_const(edges)) {
        GraphNode &s = node[edge.sourceIndex];
        GraphNode &t = node[edge.targetIndex];
        const QPointF d = t.position - s.position;
        const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
        // Positive when stretched, negative when too short: with k = 100 and length 260, each end
        // gains (260 - 160) × 0.005 = 0.5 towards the other.
        const double f = (length - 1.6 * k) * attractionStrength;
        const QPointF pull = d * (f / length);
        s.velocity += pull;
        t.velocity -= pull;
    }

    const QPointF centre(w / 2, h / 2);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = centre - node[i].position;
        node[i].velocity += d * centeringStrength;
        // Adds d turned by a quarter and scaled to length 1, so distance from the centre doesn't
        // change the strength, except within one point of it.
        if (slowOrbit) {
            const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
            node[i].velocity.rx() -= orbitStrength * d.y() / length;
            node[i].velocity.ry() += orbitStrength * d.x() / length;
        }
    }

    // The border pushes back at most 2 points per step and axis.
    const auto border = [](double p, double v, double extent) {
        // A note 25 points from the edge gets (30 - 25) × 0.3 = 1.5. Only the velocity changes
        // here; the position itself is not clamped to the area.
        if (p < borderMargin)
            return v + std::min((borderMargin - p) * 0.3, 2.0);
        if (p > extent - borderMargin)
            return v - std::min((p - (extent - borderMargin)) * 0.3, 2.0);
        return v;
    };
    for (qsizetype i = 0; i < n; ++i) {
        GraphNode &current = node[i];
        current.velocity.setX(border(current.position.x(), current.velocity.x(), w));
        current.velocity.setY(border(current.position.y(), current.velocity.y(), h));
        current.velocity *= damping;
        const double speed = std::hypot(current.velocity.x(), current.velocity.y());
        // The limit comes after damping and border so that it bounds the actual move. The
        // shortened velocity is kept and carries into the next step and energy().
        if (speed > maxMove)
            current.velocity *= maxMove / speed;
        current.position += current.velocity;
    }
    // Each step keeps 0.9772 of the heat, so from wakeHeat a layout turns cold after about 248
    // steps.
    heat *= 1 - coolingPerStep;
}

double GraphSimulation::energy() const
{
    double sum = 0;
    for (const GraphNode &node : nodes)
        sum += std::abs(node.velocity.x()) + std::abs(node.velocity.y());
    return sum;
}

bool GraphSettleCounter::countTick(const GraphSimulation &simulation)
{
    if (simulation.isCold())
        return true;
    // Ten notes give 0.5 by either rule; 200 notes allow 10. A single tick at or above the limit
    // starts the count again.
    const double quiet = std::max(quietEnergy, quietEnergyPerNode * double(simulation.nodes.size()));
    if (!simulation.nodes.isEmpty() && simulation.energy() >= quiet)
        m_stableFrames = 0;
    else
        ++m_stableFrames;
    return m_stableFrames >= quietTicksToSettle;
}
