#pragma once

#include "vault/VaultFile.h"

#include <QList>
#include <QPointF>
#include <QSizeF>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>

// One note of the knowledge graph: a dot whose position the layout moves.
struct GraphNode
{
    QString name;                    // the note's name (VaultFile::name)
    // The note itself, shared by every copy of the node: a frame painted on a
    // worker shares the view's list of nodes, so the next positions make the
    // view copy every node, each frame, while a large vault's layout moves.
    std::shared_ptr<const VaultFile> file;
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
//
// The layout cools: no node moves further in a step than its heat allows,
// and the heat falls with every step, so any layout, however large, comes to
// rest after about 300 steps; a new graph starts hot, a drag or a reheat warms
// it again. Above a few hundred
// notes the push between all pairs is summed over a quadtree (far groups of
// notes push as one), so a step costs n log n, not n².
struct GraphSimulation
{
    static constexpr double attractionStrength = 0.005;
    static constexpr double centeringStrength = 0.004;
    static constexpr double damping = 0.75;
    static constexpr double orbitStrength = 0.01;
    static constexpr double borderMargin = 30.0;
    // The farthest a node moves in one step at full heat.
    static constexpr double maxStepAtFullHeat = 20.0;
    // Heat falls from 1 to restHeat in about 300 steps.
    static constexpr double coolingPerStep = 0.0228;
    static constexpr double restHeat = 0.001;
    // What a drag or a reheat brings a cooled layout back to.
    static constexpr double wakeHeat = 0.3;
    // Up to this many notes every pair pushes exactly.
    static constexpr qsizetype exactPushLimit = 400;

    QList<GraphNode> nodes;
    QList<GraphEdge> edges;
    std::optional<int> activeNodeIndex; // the note open in the window
    // A slow turn about the centre while the layout is warm (the floating window).
    bool slowOrbit = false;
    double heat = 1.0;

    // Moves every node one frame inside a simulation area of w × h, then cools.
    void step(double w, double h);
    // Σ(|vx| + |vy|): how much the layout still moves.
    double energy() const;
    bool isCold() const { return heat < restHeat; }
    void warm(double to) { heat = std::max(heat, to); }
};

// The layout's stopping rule: a cold layout stops, and so does one with 31
// ticks in a row of less than 0.05 points of motion per note (0.5 in all for
// ten notes or fewer; no nodes at all counts as quiet).
class GraphSettleCounter
{
public:
    static constexpr int quietTicksToSettle = 31;
    static constexpr double quietEnergy = 0.5;
    static constexpr double quietEnergyPerNode = 0.05;

    void reset() { m_stableFrames = 0; }
    // Counts one tick of `simulation`; true when the layout should stop now.
    bool countTick(const GraphSimulation &simulation);
    int stableFrames() const { return m_stableFrames; }

private:
    int m_stableFrames = 0;
};
