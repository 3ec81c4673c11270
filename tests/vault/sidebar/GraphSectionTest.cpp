/*
 * Runs one shown sidebar over a fixture vault through build, rescan, tour and collapse, checking
 * its graph section at each stage. The steps share that sidebar, so each starts from the state the
 * last one left. Expansion is kept in the standard user defaults, which outlive the widgets; a
 * second section built at the end reads it back from there.
 */
#include "vault/sidebar/GraphSection.h"

#include "platform/UserDefaults.h"
#include "vault/graph/GraphIconButton.h"
#include "vault/graph/NeonGraphView.h"
#include "vault/graph/VaultGraphView.h"
#include "vault/sidebar/SidebarSection.h"

#include "SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

QStringList nodeNames(const GraphSimulation &simulation)
{
    QStringList names;
    for (const GraphNode &node : simulation.nodes)
        names << node.name;
    // Sorted so that the comparison doesn't depend on the order in which the nodes were built.
    names.sort();
    return names;
}

} // namespace

// The sidebar's graph: a node per note, the window's note active, rebuilt and
// reset by a rescan, started on a tour by its button; its expansion is kept.
TEST(GraphSectionTest, ShowsTheVaultsNotesFollowsTheSidebarAndKeepsItsExpansion)
{
    // A value stored by an earlier run could start the section collapsed, and graphView() would
    // then be null.
    UserDefaults::standard().remove(GraphSection::expandedKey);
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    sidebar.setWindowDocumentLookup([&] { return f.temp.path(QStringLiteral("Inbox.md")); });
    sidebar.resize(280, 900);
    sidebar.show();
    GraphSection *section = sidebar.graphSection();
    ASSERT_NE(section, nullptr);
    ASSERT_TRUE(section->isExpanded());
    ASSERT_NE(section->graphView(), nullptr);
    NeonGraphView *view = section->graphView()->graphView();
    ASSERT_TRUE(waitUntil([&] { return view->simulation().nodes.size() == 4; }));
    EXPECT_EQ(nodeNames(view->simulation()), (QStringList{"Inbox", "Old", "Plan", "Today"}));
    EXPECT_EQ(view->simulation().edges.size(), 2);
    EXPECT_TRUE(view->compactLabels());
    // The index is an optional that the next check dereferences, hence the assert.
    ASSERT_TRUE(waitUntil([&] { return view->simulation().activeNodeIndex.has_value(); }));
    EXPECT_EQ(view->simulation().nodes[*view->simulation().activeNodeIndex].name, QStringLiteral("Inbox"));
    EXPECT_EQ(view->fixedSimBounds(), QSizeF(view->size()));

    // A rescan raises the reset trigger: a fresh build at zoom 1.
    view->setZoomAndPan(2, QPointF(30, 30));
    // Nothing is waited for before the two checks below, so zoom and pan have to be reset within
    // this call.
    sidebar.rescanVault();
    EXPECT_EQ(view->zoomScale(), 1.0);
    EXPECT_EQ(view->panOffset(), QPointF());
    ASSERT_TRUE(waitUntil([&] { return !f.manager.isScanning(); }, 20000));

    QTest::mouseClick(section->tourButton(), Qt::LeftButton);
    EXPECT_EQ(section->tourTrigger(), 1);
    EXPECT_TRUE(view->isTourRunning());
    QTest::mouseClick(section->tourButton(), Qt::LeftButton);
    EXPECT_FALSE(view->isTourRunning());

    // Collapsing drops the graph and is remembered.
    QTest::mouseClick(section->header(), Qt::LeftButton, {}, QPoint(20, 5));
    EXPECT_FALSE(section->isExpanded());
    // The pointer held in view belongs to the dropped graph and must not be used from here on.
    EXPECT_EQ(section->graphView(), nullptr);
    EXPECT_FALSE(section->tourButton()->isVisible());
    // The fallback passed is true, so false can only come from the stored value.
    EXPECT_FALSE(SidebarSection::storedExpansion(UserDefaults::standard(), GraphSection::expandedKey, true));
    GraphSection second(f.manager);
    EXPECT_FALSE(second.isExpanded());
    second.setExpanded(true);
    EXPECT_TRUE(SidebarSection::storedExpansion(UserDefaults::standard(), GraphSection::expandedKey, true));
}
