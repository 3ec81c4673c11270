#pragma once

#include "vault/graph/GraphSimulation.h"

#include <QSet>

// The automatic tour: it flies the view from note to note along the links,
// zooms in on each for a moment and finally returns to where the user was.
// Plain state driven by a clock the caller reads (seconds); the view owns the
// timer and applies the zoom, pan, active and hovered node this answers.
class GraphTour
{
public:
    enum class Phase { Idle, Zooming, Holding, ZoomingOut };

    struct Camera
    {
        double zoom = 1.0;
        QPointF pan;

        bool operator==(const Camera &) const = default;
    };

    // What one tick asks of the view.
    struct Tick
    {
        std::optional<Camera> camera;  // the view moved
        std::optional<int> shownNode;  // draw this node as active and hovered
        bool ended = false;            // the last note was shown: call end()
    };

    static constexpr double tourZoom = 2.5;
    static constexpr double flyDuration = 0.8;
    static constexpr double holdDuration = 1.0;
    static constexpr double returnDuration = 0.6;

    // Ease in and out: 2p² up to the middle, then 1 − (2 − 2p)²/2.
    static double ease(double progress);
    // Where the tour begins: the active node, else the node with the most
    // links (the lowest index among equals); none without nodes.
    static std::optional<int> startNode(const GraphSimulation &simulation);
    // The first edge from `current` to an unvisited node in edge order, else
    // the lowest unvisited index; none once every node was shown.
    static std::optional<int> nextNode(const QList<GraphEdge> &edges, qsizetype nodeCount, int current,
                                       const QSet<int> &visited);

    bool isRunning() const { return m_running; }
    bool isReturning() const { return m_returning; }
    Phase phase() const { return m_phase; }
    int currentNode() const { return m_current; }
    std::optional<int> savedActiveIndex() const { return m_savedActive; }

    // Begins a tour from `camera` (false without nodes). A return animation
    // still running is finished first: `camera` should then be its target,
    // which returnTarget() gives.
    bool start(const GraphSimulation &simulation, const Camera &camera, const QSizeF &viewSize, double now);
    Tick tick(const GraphSimulation &simulation, const QSizeF &viewSize, double now);
    // Stops the tour and starts the way back to the saved camera.
    void end(const Camera &camera, double now);
    // One frame of the way back; `done` when it arrived.
    Camera returnTick(double now, bool *done);
    std::optional<Camera> returnTarget() const;
    void cancelReturn() { m_returning = false; }

private:
    void flyTo(int node, const GraphSimulation &simulation, const QSizeF &viewSize, double now);
    double progress(double now) const;
    Camera eased(double now) const;

    bool m_running = false;
    bool m_returning = false;
    Phase m_phase = Phase::Idle;
    QSet<int> m_visited;
    int m_current = 0;
    double m_animStart = 0;
    double m_animDuration = 0;
    Camera m_from;
    Camera m_to;
    Camera m_saved;
    std::optional<int> m_savedActive;
};
