#include "vault/graph/GraphSimulation.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

GraphRandom systemGraphRandom()
{
    return [](double low, double high) {
        // bounded() excludes the upper end; the gap is far below a point.
        return low + QRandomGenerator::global()->bounded(1.0) * (high - low);
    };
}

void GraphSimulation::step(double w, double h)
{
    const qsizetype n = nodes.size();
    if (n == 0)
        return;
    const double k = std::sqrt(w * h / double(std::max<qsizetype>(n, 1)));
    GraphNode *node = nodes.data();

    // Every pair pushes apart, stronger when close.
    if (n > 1) {
        const double push = 5.0 * k;
        for (qsizetype i = 0; i < n; ++i) {
            const double xi = node[i].position.x();
            const double yi = node[i].position.y();
            double vxi = 0, vyi = 0;
            for (qsizetype j = i + 1; j < n; ++j) {
                const double dx = xi - node[j].position.x();
                const double dy = yi - node[j].position.y();
                const double q = std::max(dx * dx + dy * dy, 1.0);
                const double s = push / q / std::sqrt(q);
                vxi += s * dx;
                vyi += s * dy;
                node[j].velocity.rx() -= s * dx;
                node[j].velocity.ry() -= s * dy;
            }
            node[i].velocity.rx() += vxi;
            node[i].velocity.ry() += vyi;
        }
    }

    // Edges are springs whose rest length is 1.6 k.
    for (const GraphEdge &edge : std::as_const(edges)) {
        GraphNode &s = node[edge.sourceIndex];
        GraphNode &t = node[edge.targetIndex];
        const QPointF d = t.position - s.position;
        const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
        const double f = (length - 1.6 * k) * attractionStrength;
        const QPointF pull = d * (f / length);
        s.velocity += pull;
        t.velocity -= pull;
    }

    const QPointF centre(w / 2, h / 2);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF d = centre - node[i].position;
        node[i].velocity += d * centeringStrength;
        if (slowOrbit) {
            const double length = std::max(std::hypot(d.x(), d.y()), 1.0);
            node[i].velocity.rx() -= orbitStrength * d.y() / length;
            node[i].velocity.ry() += orbitStrength * d.x() / length;
        }
    }

    // The border pushes back at most 2 points per step and axis.
    const auto border = [](double p, double v, double extent) {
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
        current.position += current.velocity;
    }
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
    if (!simulation.nodes.isEmpty() && simulation.energy() >= quietEnergy)
        m_stableFrames = 0;
    else
        ++m_stableFrames;
    return m_stableFrames >= quietTicksToSettle;
}
