#include "vault/graph/GraphLayoutRunner.h"

#include <chrono>

GraphLayoutRunner::GraphLayoutRunner(QObject *parent)
    : QObject(parent)
{
}

GraphLayoutRunner::~GraphLayoutRunner()
{
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    // After the join no call can be queued to this object any more; the
    // QObject's destructor drops one that is still waiting.
    if (m_thread.joinable())
        m_thread.join();
}

void GraphLayoutRunner::post(Command command)
{
    {
        std::lock_guard lock(m_mutex);
        queue(std::move(command));
    }
    m_wake.notify_all();
}

void GraphLayoutRunner::queue(Command command)
{
    m_pending.push_back(std::move(command));
    // The worker starts with the first thing it has to do, so idle views
    // (a collapsed section, a sidebar without a vault) cost no thread.
    if (!m_thread.joinable())
        m_thread = std::thread([this] { run(); });
}

quint64 GraphLayoutRunner::setGraph(const GraphSimulation &simulation, const QSizeF &bounds)
{
    quint64 generation;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        m_slowOrbit = simulation.slowOrbit;
    }
    post(SetGraph{simulation, bounds, generation});
    return generation;
}

void GraphLayoutRunner::setBounds(const QSizeF &bounds)
{
    post(SetBounds{bounds});
}

void GraphLayoutRunner::start()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_running)
            return;
        m_running = true;
        m_settle.reset();
        // A cooled layout warms a little, enough to move again and cool anew;
        // queued with the start, so no tick runs cold before it.
        queue(Warm{GraphSimulation::wakeHeat});
    }
    m_wake.notify_all();
}

void GraphLayoutRunner::stop()
{
    std::lock_guard lock(m_mutex);
    m_running = false;
}

bool GraphLayoutRunner::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

void GraphLayoutRunner::setPaused(bool paused)
{
    {
        std::lock_guard lock(m_mutex);
        m_paused = paused;
    }
    m_wake.notify_all();
}

void GraphLayoutRunner::moveNode(int index, const QPointF &position)
{
    post(MoveNode{index, position});
}

void GraphLayoutRunner::addVelocities(const QList<QPointF> &kicks)
{
    post(AddVelocities{kicks});
}

void GraphLayoutRunner::setPositions(const QList<QPointF> &positions)
{
    post(SetPositions{positions});
}

GraphLayoutRunner::Snapshot GraphLayoutRunner::snapshot() const
{
    std::lock_guard lock(m_mutex);
    Snapshot copy = m_snapshot;
    copy.running = m_running;
    return copy;
}

void GraphLayoutRunner::apply(Command &command)
{
    QList<GraphNode> &nodes = m_simulation.nodes;
    if (auto *graph = std::get_if<SetGraph>(&command)) {
        m_simulation = std::move(graph->simulation);
        m_bounds = graph->bounds;
        m_workerGeneration = graph->generation;
    } else if (auto *bounds = std::get_if<SetBounds>(&command)) {
        m_bounds = bounds->bounds;
    } else if (auto *move = std::get_if<MoveNode>(&command)) {
        if (move->index >= 0 && move->index < nodes.size()) {
            nodes[move->index].position = move->position;
            nodes[move->index].velocity = QPointF();
        }
    } else if (auto *kicks = std::get_if<AddVelocities>(&command)) {
        for (qsizetype i = 0; i < std::min(nodes.size(), kicks->kicks.size()); ++i)
            nodes[i].velocity += kicks->kicks[i];
    } else if (auto *reset = std::get_if<SetPositions>(&command)) {
        for (qsizetype i = 0; i < std::min(nodes.size(), reset->positions.size()); ++i) {
            nodes[i].position = reset->positions[i];
            nodes[i].velocity = QPointF();
        }
        // A new start: the layout unfolds again from the ring.
        m_simulation.heat = 1.0;
    } else if (auto *warm = std::get_if<Warm>(&command)) {
        m_simulation.warm(warm->heat);
    }
}

void GraphLayoutRunner::publish(bool stepped)
{
    QList<QPointF> positions;
    positions.reserve(m_simulation.nodes.size());
    for (const GraphNode &node : std::as_const(m_simulation.nodes))
        positions.append(node.position);
    {
        std::lock_guard lock(m_mutex);
        // The stopping rule counts only ticks of a layout still meant to run.
        if (stepped && m_running && m_settle.countTick(m_simulation))
            m_running = false;
        m_snapshot.generation = m_workerGeneration;
        m_snapshot.positions = std::move(positions);
    }
    if (!m_notifyPending.exchange(true)) {
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_notifyPending = false;
                Q_EMIT snapshotReady();
            },
            Qt::QueuedConnection);
    }
}

void GraphLayoutRunner::run()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline;
    bool wasStepping = false;
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_quit || !m_pending.empty() || (m_running && !m_paused); });
        if (m_quit)
            return;
        std::vector<Command> commands;
        commands.swap(m_pending);
        const bool step = m_running && !m_paused;
        const bool orbit = m_slowOrbit;
        lock.unlock();

        const Clock::time_point tickStart = Clock::now();
        for (Command &command : commands)
            apply(command);
        if (step) {
            m_simulation.step(m_bounds.width(), m_bounds.height());
            ++m_ticks;
        }
        publish(step);

        lock.lock();
        if (step) {
            // Ticks keep their rate on a fixed schedule, so a late wake-up
            // does not slow the layout; a step longer than the interval is
            // followed by the next at once, without catching up further.
            const auto interval = std::chrono::microseconds(
                1'000'000 / (orbit ? orbitTicksPerSecond : sidebarTicksPerSecond));
            deadline = wasStepping ? deadline + interval : tickStart + interval;
            const Clock::time_point now = Clock::now();
            if (deadline + interval < now)
                deadline = now;
            m_wake.wait_until(lock, deadline, [this] { return m_quit; });
        }
        wasStepping = step;
    }
}
