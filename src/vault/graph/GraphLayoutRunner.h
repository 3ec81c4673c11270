#pragma once

#include "vault/graph/GraphSimulation.h"

#include <QObject>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

// Runs a graph's layout on a worker thread of its own. The worker steps its
// copy of the simulation at the layout's rate (60 ticks a second, or 30 with
// the slow orbit) until it settles, applies what the view asks for (drags, a
// reheat, a reset) before its next step, and hands over the positions after
// every tick as a snapshot. A paused or settled runner's worker sleeps. The owner lives on the main thread and is told of a new snapshot
// through a queued call, so nothing runs on the main thread while a step is
// computed. Destroying the runner stops the worker and waits for it.
class GraphLayoutRunner : public QObject
{
    Q_OBJECT

public:
    static constexpr int sidebarTicksPerSecond = 60;
    static constexpr int orbitTicksPerSecond = 30;

    struct Snapshot
    {
        quint64 generation = 0;   // which setGraph the positions belong to
        QList<QPointF> positions; // in node order
        bool running = false;
    };

    explicit GraphLayoutRunner(QObject *parent = nullptr);
    ~GraphLayoutRunner() override;

    // Hands the worker a new graph (positions, velocities, edges, orbit) and a
    // simulation area; the layout does not start by itself. Returns the new
    // generation, which the snapshots of this graph carry.
    quint64 setGraph(const GraphSimulation &simulation, const QSizeF &bounds);
    void setBounds(const QSizeF &bounds);

    // Starts the layout unless it runs, warming a cooled one; the quiet-tick
    // count starts over.
    void start();
    void stop();
    bool isRunning() const;
    // A paused layout keeps its state and ticks on when resumed (the window
    // is hidden or minimised).
    void setPaused(bool paused);

    // A dragged node: at `position`, at rest.
    void moveNode(int index, const QPointF &position);
    // Adds a kick per node to the velocities.
    void addVelocities(const QList<QPointF> &kicks);
    // Puts every node at the given positions, at rest, and heats the layout
    // up fully.
    void setPositions(const QList<QPointF> &positions);

    // The newest positions.
    Snapshot snapshot() const;
    // Ticks stepped since the runner was made (the benchmark reads it).
    quint64 tickCount() const { return m_ticks.load(); }

Q_SIGNALS:
    // A new snapshot is ready; emitted on the owner's thread, at most one
    // pending at a time.
    void snapshotReady();

private:
    struct SetGraph
    {
        GraphSimulation simulation;
        QSizeF bounds;
        quint64 generation;
    };
    struct SetBounds
    {
        QSizeF bounds;
    };
    struct MoveNode
    {
        int index;
        QPointF position;
    };
    struct AddVelocities
    {
        QList<QPointF> kicks;
    };
    struct SetPositions
    {
        QList<QPointF> positions;
    };
    struct Warm
    {
        double heat;
    };
    using Command = std::variant<SetGraph, SetBounds, MoveNode, AddVelocities, SetPositions, Warm>;

    void post(Command command);
    // With m_mutex held.
    void queue(Command command);
    void run();
    void apply(Command &command);
    void publish(bool stepped);

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    // Guarded by m_mutex.
    std::vector<Command> m_pending;
    bool m_quit = false;
    bool m_running = false;
    bool m_paused = false;
    bool m_slowOrbit = false;
    GraphSettleCounter m_settle;
    Snapshot m_snapshot;
    quint64 m_generation = 0;
    // The worker's own.
    GraphSimulation m_simulation;
    QSizeF m_bounds{280, 200};
    quint64 m_workerGeneration = 0;

    std::atomic<bool> m_notifyPending{false};
    std::atomic<quint64> m_ticks{0};
};
