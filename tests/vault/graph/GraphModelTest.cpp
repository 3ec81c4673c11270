#include "vault/graph/GraphBuilder.h"
#include "vault/graph/GraphLayoutRunner.h"
#include "vault/graph/GraphSimulation.h"

#include "GraphTestSupport.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QLineF>
#include <QRandomGenerator>

#include <cmath>
#include <memory>

namespace {

using Links = QHash<QString, QSet<QString>>;

QList<std::pair<QString, QString>> edgeNames(const GraphSimulation &simulation)
{
    QList<std::pair<QString, QString>> names;
    for (const GraphEdge &edge : simulation.edges) {
        QString a = simulation.nodes[edge.sourceIndex].name, b = simulation.nodes[edge.targetIndex].name;
        if (b < a)
            std::swap(a, b);
        names.append({a, b});
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

TEST(GraphBuilderTest, NodesEdgesLinkCountsAndTheActiveNote)
{
    const QList<VaultFile> files = {graphNote("A"),     graphNote("B"),         graphNote("Self"),
                                    graphNote("photo", "png"), graphNote("Case"), graphNote("case", "markdown"),
                                    graphNote("Lone")};
    const Links links = {
        {"a", {"b", "missing"}},   // B, and a link to no note
        {"b", {"a"}},              // the same pair again
        {"self", {"self", "case"}}, // itself, and a name two notes share
        {"lone", {}},
    };
    const std::optional<GraphSimulation> built =
        GraphBuilder::buildSidebarGraph(files, links, QStringLiteral("SELF"), QSizeF(280, 200), steppingRandom());
    ASSERT_TRUE(built);
    QStringList names;
    for (const GraphNode &node : built->nodes)
        names << node.name;
    EXPECT_EQ(names, (QStringList{"A", "B", "Self", "Case", "case", "Lone"}));
    // One edge per pair; the link to "case" lands on the later of the two.
    using Pair = std::pair<QString, QString>;
    EXPECT_EQ(edgeNames(*built), (QList<Pair>{{"A", "B"}, {"Self", "case"}}));
    QList<int> counts;
    for (const GraphNode &node : built->nodes)
        counts << node.linkCount;
    EXPECT_EQ(counts, (QList<int>{1, 1, 1, 0, 1, 0}));
    EXPECT_EQ(built->activeNodeIndex, 2);
    EXPECT_FALSE(built->slowOrbit);
    // The ring: 0.4 × min(w, h) about the centre, jitter within ±10.
    for (qsizetype i = 0; i < built->nodes.size(); ++i) {
        const QPointF d = built->nodes[i].position - QPointF(140, 100);
        EXPECT_NEAR(std::hypot(d.x(), d.y()), 80, 10 * std::sqrt(2.0) + 1e-9);
        EXPECT_LE(std::abs(built->nodes[i].velocity.x()), 1.5);
    }

    // No Markdown notes: nothing to build. The window gets an empty orbit.
    EXPECT_FALSE(GraphBuilder::buildSidebarGraph({graphNote("photo", "png")}, {}, std::nullopt, {}, steppingRandom()));
    const GraphSimulation window = GraphBuilder::buildWindowGraph({}, {}, std::nullopt, steppingRandom());
    EXPECT_TRUE(window.nodes.isEmpty());
    EXPECT_TRUE(window.slowOrbit);
    const GraphSimulation still = GraphBuilder::buildWindowGraph(files, links, QStringLiteral("nobody"), steppingRandom());
    EXPECT_EQ(still.nodes.size(), 6);
    EXPECT_FALSE(still.activeNodeIndex);
    EXPECT_EQ(still.nodes[0].velocity, QPointF());
    EXPECT_EQ(GraphBuilder::nodeIndexNamed(still, QStringLiteral("CASE")), 3);
}

// Two linked nodes in a 100 × 100 area, worked through by hand:
// k = √(100·100/2) = 70.7107; d = (−20, 0), q = 400, push = 5k/q = 0.883883,
// per unit of d: push/√q = 0.0441942 → v0 = (−0.883883, 0), v1 = (+0.883883, 0).
// Spring: d = (20, 0), L = 20, f = (20 − 1.6k)·0.005 = −0.465685 → v0.x −= 0.465685,
// v1.x += 0.465685. Centre (50, 50): v0 += 0.004·(10, 10), v1 += 0.004·(−10, 10).
// Both lie inside the 30-point margins. ×0.75, then position += velocity.
TEST(GraphSimulationTest, OneStepMatchesAHandComputation)
{
    GraphSimulation simulation = graphOf({{40, 40}, {60, 40}}, {{0, 1}});
    simulation.step(100, 100);
    const double v0x = (-0.883883476 - 0.465685425 + 0.04) * 0.75;
    const double v1x = (0.883883476 + 0.465685425 - 0.04) * 0.75;
    const double vy = 0.04 * 0.75;
    EXPECT_NEAR(simulation.nodes[0].velocity.x(), v0x, 1e-6);
    EXPECT_NEAR(simulation.nodes[1].velocity.x(), v1x, 1e-6);
    EXPECT_NEAR(simulation.nodes[0].velocity.y(), vy, 1e-9);
    EXPECT_NEAR(simulation.nodes[0].position.x(), 40 + v0x, 1e-6);
    EXPECT_NEAR(simulation.nodes[1].position.y(), 40 + vy, 1e-9);

    // The border pushes at most 2 per axis and step; the orbit turns about the centre.
    GraphSimulation edge = graphOf({{-100, 50}});
    edge.step(100, 100);
    EXPECT_NEAR(edge.nodes[0].velocity.x(), (0.004 * 150 + 2) * 0.75, 1e-9);
    GraphSimulation orbit = graphOf({{50, 20}});
    orbit.slowOrbit = true;
    orbit.step(100, 100);
    EXPECT_NEAR(orbit.nodes[0].velocity.x(), -0.01 * 30 / 30 * 0.75 + 0, 1e-9);
}

TEST(GraphSimulationTest, TheLayoutSettlesAfter31QuietTicks)
{
    // An empty graph stops after exactly 31 ticks.
    GraphSimulation empty;
    GraphSettleCounter counter;
    int ticks = 0;
    while (!counter.countTick(empty))
        ++ticks;
    EXPECT_EQ(ticks + 1, GraphSettleCounter::quietTicksToSettle);

    // A single note drifts to the centre and comes to rest; a lively tick
    // starts the count over.
    GraphSimulation single = graphOf({{40, 40}});
    counter.reset();
    int steps = 0;
    for (; steps < 2000; ++steps) {
        single.step(280, 200);
        if (counter.countTick(single))
            break;
    }
    EXPECT_LT(steps, 2000);
    EXPECT_LT(single.energy(), GraphSettleCounter::quietEnergy);
    EXPECT_LT(std::hypot(single.nodes[0].position.x() - 140, single.nodes[0].position.y() - 100), 60);
}

// The worker steps exactly as the plain step does, settles by the same rule,
// and applies what the view sends it.
TEST(GraphLayoutRunnerTest, StepsOnTheWorkerSettlesAndTakesCommands)
{
    const GraphSimulation start = graphOf({{20, 20}, {200, 150}, {140, 30}}, {{0, 1}, {1, 2}});
    GraphLayoutRunner runner;
    int notices = 0;
    QObject::connect(&runner, &GraphLayoutRunner::snapshotReady, [&] { ++notices; });
    const quint64 generation = runner.setGraph(start, QSizeF(280, 200));
    runner.start();
    ASSERT_TRUE(waitUntil([&] { return !runner.isRunning(); }, 60000));
    ASSERT_TRUE(waitUntil([&] { return runner.snapshot().generation == generation && notices > 0; }));

    GraphSimulation expected = start;
    for (quint64 i = 0; i < runner.tickCount(); ++i)
        expected.step(280, 200);
    const GraphLayoutRunner::Snapshot snapshot = runner.snapshot();
    ASSERT_EQ(snapshot.positions.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(snapshot.positions[i], expected.nodes[i].position) << i;
    EXPECT_GE(runner.tickCount(), quint64(GraphSettleCounter::quietTicksToSettle));

    // A drag moves the node even while the layout rests.
    runner.moveNode(1, QPointF(5, 6));
    ASSERT_TRUE(waitUntil([&] { return runner.snapshot().positions.value(1) == QPointF(5, 6); }));
    runner.setPositions({{1, 1}, {2, 2}, {3, 3}});
    ASSERT_TRUE(waitUntil([&] { return runner.snapshot().positions.value(2) == QPointF(3, 3); }));
    EXPECT_FALSE(runner.isRunning());
}

TEST(GraphLayoutRunnerTest, APausedLayoutSleepsAndADestroyedOneStopsCleanly)
{
    auto runner = std::make_unique<GraphLayoutRunner>();
    // Thirty notes in a heap at the centre: they spread for a good while.
    QList<QPointF> heap;
    for (int i = 0; i < 30; ++i)
        heap.append(QPointF(350 + i % 6, 250 + i / 6));
    GraphSimulation orbit = graphOf(heap);
    orbit.slowOrbit = true;
    runner->setGraph(orbit, QSizeF(700, 500));
    runner->start();
    ASSERT_TRUE(waitUntil([&] { return runner->tickCount() > 40; }, 60000));
    EXPECT_TRUE(runner->isRunning());
    runner->setPaused(true);
    const quint64 paused = runner->tickCount();
    QElapsedTimer idle;
    idle.start();
    // Paused: at most the tick already under way finishes.
    while (idle.elapsed() < 100)
        QCoreApplication::processEvents();
    EXPECT_LE(runner->tickCount(), paused + 1);
    runner->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return runner->tickCount() > paused + 2; }, 60000));
    // The turning layout cools and rests too; at rest the worker sleeps.
    ASSERT_TRUE(waitUntil([&] { return !runner->isRunning(); }, 60000));
    const quint64 rested = runner->tickCount();
    idle.restart();
    while (idle.elapsed() < 100)
        QCoreApplication::processEvents();
    EXPECT_EQ(runner->tickCount(), rested);
    // Destroyed mid-run: the worker joins; no queued notice reaches the dead runner.
    runner->start();
    ASSERT_TRUE(waitUntil([&] { return runner->tickCount() > rested; }, 60000));
    runner.reset();
    QCoreApplication::processEvents();
}

// A layout of any size cools and rests: the floating window's turning one too,
// and a large vault's within the same few hundred steps.
TEST(GraphSimulationTest, EveryLayoutComesToRest)
{
    QRandomGenerator random(7);
    const auto spread = [&random](int count, QSizeF area) {
        QList<QPointF> positions;
        for (int i = 0; i < count; ++i)
            positions.append({area.width() / 2 + random.bounded(40.0) - 20, area.height() / 2 + random.bounded(40.0) - 20});
        return positions;
    };
    const struct
    {
        int notes;
        bool orbit;
        QSizeF area;
    } cases[] = {{10, true, {700, 500}}, {10, false, {280, 200}}, {600, false, {700, 500}}};
    for (const auto &c : cases) {
        QList<GraphEdge> edges;
        for (int i = 1; i < c.notes; ++i)
            edges.append({i, int(random.bounded(i))});
        GraphSimulation simulation = graphOf(spread(c.notes, c.area), edges);
        simulation.slowOrbit = c.orbit;
        GraphSettleCounter counter;
        int steps = 0;
        while (steps < 1000 && !counter.countTick(simulation)) {
            simulation.step(c.area.width(), c.area.height());
            ++steps;
        }
        EXPECT_LE(steps, 320) << c.notes << (c.orbit ? " turning" : "");
        // At rest nothing keeps drifting: a click lands where the node is drawn.
        const QPointF before = simulation.nodes[0].position;
        simulation.step(c.area.width(), c.area.height());
        EXPECT_LT(QLineF(before, simulation.nodes[0].position).length(), 0.5) << c.notes;
    }
}

// The grouped push of a large layout stays close to the exact sum.
TEST(GraphSimulationTest, TheGroupedPushOfALargeLayoutFollowsTheExactOne)
{
    QRandomGenerator random(11);
    QList<QPointF> positions;
    for (int i = 0; i < int(GraphSimulation::exactPushLimit) + 100; ++i)
        positions.append({random.bounded(700.0), random.bounded(500.0)});
    GraphSimulation grouped = graphOf(positions);
    grouped.step(700, 500);

    // The exact sum, pair by pair, for a few nodes.
    const double k = std::sqrt(700.0 * 500.0 / double(positions.size()));
    for (int i : {0, 17, 250, int(positions.size()) - 1}) {
        QPointF push;
        for (int j = 0; j < positions.size(); ++j) {
            if (j == i)
                continue;
            const QPointF d = positions[i] - positions[j];
            const double q = std::max(QPointF::dotProduct(d, d), 1.0);
            push += d * (5.0 * k / q / std::sqrt(q));
        }
        GraphSimulation alone = graphOf({positions[i]});
        alone.step(700, 500); // centre pull and border of this node alone
        const QPointF expected = alone.nodes[0].velocity + push * GraphSimulation::damping;
        const QPointF error = grouped.nodes[i].velocity - expected;
        EXPECT_LT(std::hypot(error.x(), error.y()), 0.1 * std::max(1.0, std::hypot(expected.x(), expected.y()))) << i;
    }
}
