#include "vault/graph/GraphFrameRenderer.h"
#include "vault/graph/GraphLayoutRunner.h"
#include "vault/graph/GraphPainter.h"
#include "vault/graph/GraphTour.h"
#include "vault/graph/HairlineBatch.h"
#include "vault/graph/NeonGraphView.h"
#include "vault/graph/VaultGraphView.h"

#include "GraphTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTest>

namespace {

QImage render(const GraphSimulation &simulation, std::optional<int> hovered = {})
{
    QImage image(200, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    GraphScene scene;
    scene.simulation = &simulation;
    scene.size = image.size();
    scene.hoveredNodeIndex = hovered;
    scene.compactLabels = true;
    GraphPainter::paint(painter, scene);
    return image;
}

// A colour drawn over the background at its own alpha.
QColor over(const QColor &colour, const QColor &under)
{
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + under.redF() * (1 - a)),
                            float(colour.greenF() * a + under.greenF() * (1 - a)),
                            float(colour.blueF() * a + under.blueF() * (1 - a)));
}

testing::AssertionResult near(const QColor &actual, const QColor &expected)
{
    if (std::abs(actual.red() - expected.red()) <= 2 && std::abs(actual.green() - expected.green()) <= 2
        && std::abs(actual.blue() - expected.blue()) <= 2)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "got " << actual.name().toStdString() << ", expected "
                                       << expected.name().toStdString();
}

// Nodes on a grid, every third linked to the one three before it: just large
// enough to be painted on the worker.
GraphSimulation largeGraph()
{
    QList<QPointF> positions;
    QList<GraphEdge> edges;
    for (int i = 0; i < GraphFrameRenderer::workerNodeThreshold; ++i) {
        positions.append(QPointF(10 + (i % 50) * 5, 10 + (i / 50) * 6));
        if (i > 0 && i % 3 == 0)
            edges.append({i - 3, i});
    }
    return graphOf(positions, edges);
}

// The worker's picture of what the view shows now.
QImage workerFrameOf(const NeonGraphView &view, qreal cornerRadius = 0)
{
    GraphFrameRenderer::Request request;
    request.simulation = view.simulation();
    request.scene = view.scene();
    request.devicePixelRatio = view.devicePixelRatioF();
    request.cornerRadius = cornerRadius;
    return GraphFrameRenderer::paintFrame(request);
}

} // namespace

// Off the grid lines (every 30 points): 0 active, 1 linked to it, 2 alone.
TEST(GraphPainterTest, ActiveHighlightedAndDimNodes)
{
    GraphSimulation simulation = graphOf({{50, 50}, {170, 50}, {100, 145}}, {{0, 1}});
    const QColor dim = over(GraphPainter::dimNode(), GraphPainter::bgColor());

    simulation.activeNodeIndex = 0;
    QImage image = render(simulation);
    EXPECT_TRUE(near(image.pixelColor(50, 50), GraphPainter::neonPink()));
    EXPECT_TRUE(near(image.pixelColor(170, 50), GraphPainter::neonBlue()));
    EXPECT_TRUE(near(image.pixelColor(100, 145), dim));
    EXPECT_TRUE(near(image.pixelColor(5, 190), GraphPainter::bgColor()));

    // The hovered node takes the focus from the active one. (Dim nodes are
    // translucent: they are looked at beside the link that ends in them.)
    image = render(simulation, 2);
    EXPECT_TRUE(near(image.pixelColor(50, 50), GraphPainter::neonPink()));
    EXPECT_TRUE(near(image.pixelColor(170, 53), dim));
    EXPECT_TRUE(near(image.pixelColor(100, 145), GraphPainter::neonBlue()));

    // Nothing in focus: every node dim.
    simulation.activeNodeIndex.reset();
    image = render(simulation);
    for (const QPoint &p : {QPoint(50, 53), QPoint(170, 53), QPoint(100, 145)})
        EXPECT_TRUE(near(image.pixelColor(p), dim));
}

TEST(GraphPainterTest, HitTestTakesTheFirstNodeWithinTwelveScreenPoints)
{
    const GraphSimulation simulation = graphOf({{0, 0}, {5, 0}, {30, 0}});
    struct Case
    {
        QPointF point;
        double zoom;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {{4, 0}, 1, 0},          // the first match, though node 1 is nearer
        {{10, 0}, 2, 1},         // 12 / zoom: node 0 is 10 away
        {{18, 0}, 1, std::nullopt}, // 13 and exactly 12 away
        {{20, 0}, 1, 2},
        {{0, 30}, 0.3, 0},       // zoomed out, the reach grows
    };
    for (const Case &c : cases)
        EXPECT_EQ(GraphPainter::nodeIndexAt(simulation, c.point, c.zoom), c.expected) << c.point.x() << " " << c.zoom;
    EXPECT_EQ(GraphPainter::toSimulation({110, 60}, 2, {10, 20}), QPointF(50, 20));
}

TEST(GraphTourTest, OrderFollowsLinksThenTheLowestUnvisitedNode)
{
    const QList<GraphEdge> edges = {{0, 1}, {2, 0}, {1, 3}};
    QSet<int> visited;
    QList<int> order;
    std::optional<int> current = 0;
    while (current) {
        order << *current;
        visited.insert(*current);
        current = GraphTour::nextNode(edges, 5, *current, visited);
    }
    EXPECT_EQ(order, (QList<int>{0, 1, 3, 2, 4}));

    GraphSimulation ties = graphOf({{0, 0}, {1, 1}, {2, 2}, {3, 3}}, {{1, 0}, {2, 3}});
    EXPECT_EQ(GraphTour::startNode(ties), 0); // 0 to 3 all have one link
    ties.activeNodeIndex = 2;
    EXPECT_EQ(GraphTour::startNode(ties), 2);
    EXPECT_FALSE(GraphTour::startNode(GraphSimulation()));
    EXPECT_DOUBLE_EQ(GraphTour::ease(0.25), 0.125);
    EXPECT_DOUBLE_EQ(GraphTour::ease(0.75), 0.875);
}

TEST(GraphTourTest, FliesHoldsMovesOnAndReturnsToTheUsersView)
{
    const GraphSimulation simulation = graphOf({{40, 40}, {60, 80}}, {{0, 1}});
    const QSizeF viewSize(200, 100);
    GraphTour tour;
    const GraphTour::Camera user{1.5, {3, 4}};
    ASSERT_TRUE(tour.start(simulation, user, viewSize, 10.0));
    EXPECT_EQ(tour.currentNode(), 0);

    GraphTour::Tick tick = tour.tick(simulation, viewSize, 10.4); // half way, eased 0.5
    ASSERT_TRUE(tick.camera);
    EXPECT_DOUBLE_EQ(tick.camera->zoom, 1.5 + 0.5 * (2.5 - 1.5));
    tick = tour.tick(simulation, viewSize, 10.8);
    EXPECT_EQ(tick.shownNode, 0);
    EXPECT_EQ(tick.camera->pan, QPointF(100 - 40 * 2.5, 50 - 40 * 2.5)); // node 0 centred
    EXPECT_EQ(tour.phase(), GraphTour::Phase::Holding);
    tour.tick(simulation, viewSize, 11.8);
    EXPECT_EQ(tour.currentNode(), 1);
    EXPECT_EQ(tour.tick(simulation, viewSize, 12.7).shownNode, 1);
    EXPECT_TRUE(tour.tick(simulation, viewSize, 13.8).ended);

    tour.end({2.5, {0, 0}}, 14.0);
    EXPECT_FALSE(tour.isRunning());
    bool done = false;
    tour.returnTick(14.3, &done);
    EXPECT_FALSE(done);
    EXPECT_EQ(tour.returnTick(14.7, &done), user);
    EXPECT_TRUE(done);
    EXPECT_FALSE(tour.isReturning());
}

TEST(NeonGraphViewTest, ClickOpensANoteOnceDragMovesPanAndTourEndsOnClick)
{
    NeonGraphView view;
    view.resize(280, 200);
    GraphSimulation simulation = graphOf({{70, 100}, {210, 100}}, {{0, 1}});
    view.setSimulation(simulation);
    QStringList opened;
    view.setOnNodeClicked([&](const VaultFile &file) { opened << file.name; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(210, 100));
    EXPECT_EQ(opened, QStringList{"N1"});
    EXPECT_EQ(view.simulation().activeNodeIndex, 1);
    // A second click on the active node does not open it again.
    view.stopSimulation();
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.toView(view.simulation().nodes[1].position).toPoint());
    EXPECT_EQ(opened.size(), 1);

    // A background drag pans; the wheel pans too and never zooms.
    view.stopSimulation();
    QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(140, 20));
    QTest::mouseMove(&view, QPoint(150, 35));
    QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(150, 35));
    EXPECT_EQ(view.panOffset(), QPointF(10, 15));
    EXPECT_EQ(view.zoomScale(), 1.0);

    // A click during the tour only ends it; zoom and pan come back.
    view.startTour();
    ASSERT_TRUE(view.isTourRunning());
    EXPECT_FALSE(view.isSimulating());
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(view.isTourRunning());
    ASSERT_TRUE(waitUntil([&] { return !view.tour().isReturning(); }));
    EXPECT_EQ(view.panOffset(), QPointF(10, 15));
    EXPECT_EQ(view.simulation().activeNodeIndex, 1);
    EXPECT_FALSE(view.hoveredNodeIndex());
    EXPECT_EQ(opened.size(), 1);
}

// A graph too large to paint on the main thread shows the worker's frame: the
// picture the painter draws of the view's scene, hovered node and corners
// included, and a newer one after every change.
TEST(NeonGraphViewTest, ALargeGraphIsPaintedOnAWorker)
{
    const GraphSimulation graph = largeGraph();
    NeonGraphView view;
    view.resize(280, 200);
    view.setCornerRadius(8);
    view.setSimulation(graph);
    view.setTagSource([](const VaultFile &) { return QSet<QString>{QStringLiteral("garden")}; });
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));

    const auto expected = [&] { return workerFrameOf(view, 8); };
    ASSERT_TRUE(waitUntil([&] { return !view.frameRenderer()->frame().isNull(); }));
    EXPECT_EQ(view.frameRenderer()->frame(), expected());

    QTest::mouseMove(&view, view.toView(graph.nodes[120].position).toPoint());
    ASSERT_TRUE(view.hoveredNodeIndex());
    ASSERT_TRUE(waitUntil([&] { return view.frameRenderer()->frame() == expected(); }));
    // What the widget shows is that frame (inside the rounded corners).
    const QRect inside = QRect(QPoint(0, 0), view.size()).adjusted(8, 8, -8, -8);
    EXPECT_EQ(view.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied).copy(inside),
              view.frameRenderer()->frame().copy(inside));
}

// While a large graph's layout moves and its frames are painted on a worker,
// the view keeps taking the worker's positions into the same nodes, in the
// same order, and its last frame is the picture of the last positions.
TEST(NeonGraphViewTest, ALargeGraphTakesEveryPositionWhileItsFramesArePaintedOnAWorker)
{
    const GraphSimulation graph = largeGraph();
    NeonGraphView view;
    view.resize(280, 200);
    view.setSimulation(graph);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    int snapshots = 0;
    QObject::connect(view.layoutRunner(), &GraphLayoutRunner::snapshotReady, &view, [&] { ++snapshots; });
    view.reheat();
    ASSERT_TRUE(waitUntil([&] { return snapshots >= 20; }));
    view.stopSimulation();

    const auto shownPositions = [&] {
        QList<QPointF> shown;
        for (const GraphNode &node : view.simulation().nodes)
            shown.append(node.position);
        return shown;
    };
    ASSERT_TRUE(waitUntil([&] { return shownPositions() == view.layoutRunner()->snapshot().positions; }));
    QList<QPointF> before;
    for (const GraphNode &node : graph.nodes)
        before.append(node.position);
    EXPECT_NE(shownPositions(), before);
    ASSERT_EQ(view.simulation().nodes.size(), graph.nodes.size());
    for (qsizetype i = 0; i < graph.nodes.size(); ++i) {
        EXPECT_EQ(view.simulation().nodes[i].name, graph.nodes[i].name);
        EXPECT_EQ(view.simulation().nodes[i].file, graph.nodes[i].file);
    }
    EXPECT_TRUE(waitUntil([&] { return view.frameRenderer()->frame() == workerFrameOf(view); }));
}

TEST(VaultGraphViewTest, TheFirstMatchingRuleActs)
{
    using U = VaultGraphView::Update;
    struct Case
    {
        int tour, lastTour, reset, lastReset;
        qsizetype nodes, notes;
        U expected;
    };
    const Case cases[] = {
        {1, 0, 1, 0, 3, 5, U::ToggleTour},
        {0, 0, 1, 0, 3, 5, U::RebuildAndReset},
        {0, 0, 0, 0, 3, 5, U::RebuildAndStart},
        {2, 2, 4, 4, 5, 5, U::FollowActiveNote},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VaultGraphView::decide(c.tour, c.lastTour, c.reset, c.lastReset, c.nodes, c.notes), c.expected);
}

TEST(HairlineBatchTest, BlendsThinLinesAtTheirCoverageAndClipsToTheImage)
{
    QImage image(20, 10, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    HairlineBatch::draw(image,
                        {QLineF(-50, 2.5, 70, 2.5),  // across and beyond both sides
                         QLineF(5.5, -3, 5.5, 30),   // down through every row
                         QLineF(100, 100, 200, 200)}, // wholly outside
                        QColor(255, 255, 255), 0.5);
    EXPECT_NEAR(qRed(image.pixel(0, 2)), 128, 1);
    EXPECT_NEAR(qRed(image.pixel(19, 2)), 128, 1);
    EXPECT_NEAR(qRed(image.pixel(5, 9)), 128, 1);
    EXPECT_NEAR(qRed(image.pixel(5, 2)), 191, 1); // both lines: 0.5 over 0.5
    EXPECT_EQ(qRed(image.pixel(12, 6)), 0);
}

// Links show on the dark background before anything is hovered, and labels
// stay inside the panel at its edges.
TEST(GraphPainterTest, LinksAreVisibleAndLabelsStayInsideThePanel)
{
    const GraphSimulation simulation = graphOf({{30, 100}, {170, 100}}, {{0, 1}});
    const QImage image = render(simulation);
    const QColor link = image.pixelColor(100, 100);
    const QColor background = GraphPainter::bgColor();
    const int contrast = std::max({std::abs(link.red() - background.red()), std::abs(link.green() - background.green()),
                                   std::abs(link.blue() - background.blue())});
    EXPECT_GE(contrast, 24) << link.name().toStdString();

    const QSizeF view(200, 150);
    const QSizeF text(60, 14);
    struct Case
    {
        QPointF centre;
        bool above;
    };
    const Case cases[] = {
        {{100, 50}, false}, // the middle: centred under the node
        {{195, 50}, false}, // the right edge
        {{3, 60}, false},   // the left edge
        {{100, 145}, true}, // the bottom edge: above the node
    };
    for (const Case &c : cases) {
        const QRectF plate = GraphPainter::labelPlate(c.centre, 5, text, view);
        EXPECT_TRUE(QRectF(QPointF(0, 0), view).contains(plate)) << c.centre.x() << "," << c.centre.y();
        EXPECT_EQ(plate.bottom() <= c.centre.y() - 5, c.above) << c.centre.x() << "," << c.centre.y();
        EXPECT_EQ(plate.size(), QSizeF(68, 22));
    }
    EXPECT_DOUBLE_EQ(GraphPainter::labelPlate({100, 50}, 5, text, view).center().x(), 100);
}
