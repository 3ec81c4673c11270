#pragma once

#include "vault/VaultFile.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <functional>
#include <optional>

// One note of the knowledge graph: a dot whose position the layout moves.
struct GraphNode
{
    QString name;                    // the note's name (VaultFile::name)
    std::optional<VaultFile> file;   // the note itself
    QPointF position;                // simulation coordinates, y downwards
    QPointF velocity;                // points per step
    int linkCount = 0;               // distinct partners joined by an edge
};

// One linked pair of notes; undirected, kept in the direction first found.
struct GraphEdge
{
    int sourceIndex = 0;
    int targetIndex = 0;

    bool operator==(const GraphEdge &) const = default;
};

// A number drawn uniformly from the closed interval [low, high]. Layouts take
// it from outside so that tests can make them repeatable.
using GraphRandom = std::function<double(double low, double high)>;
GraphRandom systemGraphRandom();

// The graph's layout state and its force-directed step: every pair of dots
// pushes apart, every edge is a spring, everything is pulled to the centre
// and kept off the border. Plain value: the layout worker steps its own copy.
struct GraphSimulation
{
    static constexpr double attractionStrength = 0.005;
    static constexpr double centeringStrength = 0.004;
    static constexpr double damping = 0.75;
    static constexpr double orbitStrength = 0.01;
    static constexpr double borderMargin = 30.0;

    QList<GraphNode> nodes;
    QList<GraphEdge> edges;
    std::optional<int> activeNodeIndex; // the note open in the window
    // A slow turn about the centre that keeps the layout going forever
    // (the floating window).
    bool slowOrbit = false;

    // Moves every node one frame inside a simulation area of w × h.
    void step(double w, double h);
    // Σ(|vx| + |vy|): how much the layout still moves.
    double energy() const;
};

// The layout's stopping rule: 31 ticks in a row with less than 0.5 points of
// total motion (or no nodes at all) end it.
class GraphSettleCounter
{
public:
    static constexpr int quietTicksToSettle = 31;
    static constexpr double quietEnergy = 0.5;

    void reset() { m_stableFrames = 0; }
    // Counts one tick of `simulation`; true when the layout should stop now.
    bool countTick(const GraphSimulation &simulation);
    int stableFrames() const { return m_stableFrames; }

private:
    int m_stableFrames = 0;
};
