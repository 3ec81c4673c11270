/*
 * Runs the tour as a state machine on the clock value passed in. start() saves the camera and
 * begins the first flight; tick() then alternates between flying and holding and picks the next
 * node after each hold. When none is left tick() only reports it, and end() reuses the same
 * animation fields for the way back, which returnTick() plays. A flight's target is fixed when it
 * begins, so a node that moves meanwhile isn't followed.
 */
#include "vault/graph/GraphTour.h"

#include <algorithm>

double GraphTour::ease(double p)
{
    if (p < 0.5)
        return 2 * p * p;
    const double rest = 2 - 2 * p;
    return 1 - rest * rest / 2;
}

std::optional<int> GraphTour::startNode(const GraphSimulation &simulation)
{
    if (simulation.nodes.isEmpty())
        return std::nullopt;
    if (simulation.activeNodeIndex)
        return simulation.activeNodeIndex;
    int best = 0;
    for (qsizetype i = 1; i < simulation.nodes.size(); ++i) {
        if (simulation.nodes[i].linkCount > simulation.nodes[best].linkCount)
            best = int(i);
    }
    return best;
}

std::optional<int> GraphTour::nextNode(const QList<GraphEdge> &edges, qsizetype nodeCount, int current,
                                       const QSet<int> &visited)
{
    for (const GraphEdge &edge : edges) {
        if (edge.sourceIndex == current && !visited.contains(edge.targetIndex))
            return edge.targetIndex;
        if (edge.targetIndex == current && !visited.contains(edge.sourceIndex))
            return edge.sourceIndex;
    }
    // Lets the tour jump to notes that no edge leads to. `current` must already be in `visited`,
    // or it could be returned again; tick() inserts it first.
    for (int i = 0; i < nodeCount; ++i) {
        if (!visited.contains(i))
            return i;
    }
    return std::nullopt;
}

bool GraphTour::start(const GraphSimulation &simulation, const Camera &camera, const QSizeF &viewSize, double now)
{
    const std::optional<int> first = startNode(simulation);
    if (!first)
        return false;
    m_returning = false;
    m_running = true;
    m_visited.clear();
    m_saved = camera;
    m_savedActive = simulation.activeNodeIndex;
    m_from = camera;
    flyTo(*first, simulation, viewSize, now);
    return true;
}

void GraphTour::flyTo(int node, const GraphSimulation &simulation, const QSizeF &viewSize, double now)
{
    m_current = node;
    m_to.zoom = tourZoom;
    // Solves position × zoom + pan = view centre for pan: with a width of 700 and a node at x =
    // 200, pan is 350 - 500 = -150.
    m_to.pan = QPointF(viewSize.width() / 2, viewSize.height() / 2) - simulation.nodes[node].position * tourZoom;
    m_animStart = now;
    m_animDuration = flyDuration;
    m_phase = Phase::Zooming;
}

double GraphTour::progress(double now) const
{
    // A zero duration counts as finished, and the cap at 1 makes a late tick land on the target
    // instead of beyond it.
    return m_animDuration > 0 ? std::min((now - m_animStart) / m_animDuration, 1.0) : 1.0;
}

GraphTour::Camera GraphTour::eased(double now) const
{
    const double e = ease(progress(now));
    return {m_from.zoom + e * (m_to.zoom - m_from.zoom), m_from.pan + e * (m_to.pan - m_from.pan)};
}

GraphTour::Tick GraphTour::tick(const GraphSimulation &simulation, const QSizeF &viewSize, double now)
{
    Tick result;
    if (!m_running)
        return result;
    switch (m_phase) {
    case Phase::Zooming:
        result.camera = eased(now);
        if (progress(now) >= 1) {
            m_phase = Phase::Holding;
            m_animStart = now;
            m_animDuration = holdDuration;
            result.shownNode = m_current;
        }
        break;
    case Phase::Holding:
        if (progress(now) >= 1) {
            m_visited.insert(m_current);
            const std::optional<int> next = nextNode(simulation.edges, simulation.nodes.size(), m_current, m_visited);
            if (next) {
                // The next flight starts from the target just reached, not from the camera the
                // view may have by now.
                m_from = m_to;
                flyTo(*next, simulation, viewSize, now);
            } else {
                // The phase stays Holding, so further ticks report this again until end() is
                // called.
                result.ended = true;
            }
        }
        break;
    case Phase::Idle:
    case Phase::ZoomingOut:
        break;
    }
    return result;
}

void GraphTour::end(const Camera &camera, double now)
{
    m_running = false;
    m_phase = Phase::Idle;
    m_returning = true;
    m_from = camera;
    m_to = m_saved;
    m_animStart = now;
    m_animDuration = returnDuration;
}

GraphTour::Camera GraphTour::returnTick(double now, bool *done)
{
    const bool arrived = progress(now) >= 1;
    if (arrived)
        m_returning = false;
    if (done)
        *done = arrived;
    // On arrival the saved camera is returned itself, so zoom and pan come back without rounding
    // from the interpolation.
    return arrived ? m_to : eased(now);
}

std::optional<GraphTour::Camera> GraphTour::returnTarget() const
{
    if (!m_returning)
        return std::nullopt;
    return m_to;
}
