#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"

#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/graph/GraphIconButton.h"
#include "vault/graph/GraphLayoutRunner.h"
#include "vault/graph/GraphWindowController.h"
#include "vault/graph/NeonGraphView.h"
#include "vault/graph/VaultGraphView.h"
#include "vault/sidebar/GraphSection.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool writeNote(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

std::optional<int> nodeNamed(const GraphSimulation &simulation, const QString &name)
{
    for (qsizetype i = 0; i < simulation.nodes.size(); ++i) {
        if (simulation.nodes[i].name == name)
            return int(i);
    }
    return std::nullopt;
}

int graphWindowCount()
{
    int count = 0;
    for (QWidget *widget : QApplication::topLevelWidgets())
        count += qobject_cast<GraphWindow *>(widget) && widget->isVisible();
    return count;
}

} // namespace

// The Graph section of a window's vault sidebar shows a node per note; a
// click on a node opens its note and marks it; "Open graph in window" shows
// one floating window, and a second press only brings it forward.
TEST(GraphWiringTest, TheSidebarGraphOpensNotesAndTheFloatingWindow)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    UserDefaults::standard().remove(QStringLiteral("vaultGraphExpanded"));
    const QString root = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Notes");
    ASSERT_TRUE(writeNote(root + QStringLiteral("/Plan.md"), "# Plan\n[[Inbox]] [[Today]]\n"));
    ASSERT_TRUE(writeNote(root + QStringLiteral("/Inbox.md"), "# Inbox\n#work\n"));
    ASSERT_TRUE(writeNote(root + QStringLiteral("/Daily/Today.md"), "# Today\n"));
    ASSERT_TRUE(writeNote(root + QStringLiteral("/cover.png"), "png"));

    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning() && vault.vaultFiles().size() == 4; }, 20000));

    {
        AppDelegate delegate(defaults);
        delegate.setErrorHandler([](const QString &, const QString &) {});
        MainWindowView *first = delegate.openFiles({root + QStringLiteral("/Plan.md")}).first();
        first->sideColumn()->showSideColumn(SideColumnController::filesTab);
        auto *sidebar = qobject_cast<VaultSidebarView *>(first->sideColumnView()->filesContent()->content());
        ASSERT_NE(sidebar, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sidebar->isVisible(); }));
        GraphSection *section = sidebar->graphSection();
        ASSERT_NE(section, nullptr);
        ASSERT_TRUE(section->isVisible());
        ASSERT_NE(section->graphView(), nullptr);
        NeonGraphView *view = section->graphView()->graphView();
        ASSERT_TRUE(waitUntil([&] { return view->simulation().nodes.size() == 3; }, 10000));
        EXPECT_EQ(view->simulation().edges.size(), 2);
        ASSERT_TRUE(waitUntil([&] { return view->simulation().activeNodeIndex == nodeNamed(view->simulation(), "Plan"); }));

        // Click the Inbox node where it is drawn now.
        view->stopSimulation();
        QCoreApplication::processEvents();
        const std::optional<int> inbox = nodeNamed(view->simulation(), QStringLiteral("Inbox"));
        ASSERT_TRUE(inbox);
        QTest::mouseClick(view, Qt::LeftButton, {}, view->toView(view->simulation().nodes[*inbox].position).toPoint());
        const QString inboxPath = root + QStringLiteral("/Inbox.md");
        ASSERT_TRUE(waitUntil([&] { return delegate.documents().documentForPath(inboxPath) != nullptr; }));
        ASSERT_TRUE(waitUntil([&] { return sidebar->activeFileURL() == QUrl::fromLocalFile(inboxPath); }));
        EXPECT_EQ(view->simulation().activeNodeIndex, inbox);

        // The floating window: one, raised again on a second press.
        QTest::mouseClick(section->openWindowButton(), Qt::LeftButton);
        GraphWindowController &controller = GraphWindowController::shared();
        ASSERT_NE(controller.window(), nullptr);
        QPointer<GraphWindow> floating = controller.window();
        ASSERT_TRUE(waitUntil([&] { return floating->isVisible(); }));
        EXPECT_EQ(floating->size(), QSize(700, 500));
        EXPECT_TRUE(floating->windowFlags() & Qt::WindowStaysOnTopHint);
        NeonGraphView *windowView = controller.graphView();
        EXPECT_EQ(windowView->simulation().nodes.size(), 3);
        EXPECT_TRUE(windowView->simulation().slowOrbit);
        EXPECT_FALSE(windowView->compactLabels());
        EXPECT_TRUE(windowView->isSimulating());
        QTest::mouseClick(section->openWindowButton(), Qt::LeftButton);
        EXPECT_EQ(controller.window(), floating.data());
        EXPECT_EQ(graphWindowCount(), 1);

        // Its close button closes it; the controller lets go a turn later.
        QTest::mouseClick(floating->closeButton(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return floating.isNull() && controller.window() == nullptr; }));

        vault.closeVault();
        for (DocumentWindow *window : delegate.windows()) {
            for (MainWindowView *v : window->views())
                v->state()->setHasUnsavedChanges(false);
        }
    }
}

// Each tab's sidebar graph lays out only while its tab shows: a tab switched
// away pauses its layout at once (still meant to run, no more ticks), a
// closed tab's graph goes with it (its worker joined), and so do the graphs
// of a closed window.
TEST(GraphWiringTest, AGraphStepsOnlyWhileItsTabShowsAndGoesWithIt)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    UserDefaults::standard().remove(QStringLiteral("vaultGraphExpanded"));
    const QString root = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Notes");
    const QStringList names{QStringLiteral("Plan"), QStringLiteral("Inbox"), QStringLiteral("Today")};
    for (const QString &name : names)
        ASSERT_TRUE(writeNote(root + u'/' + name + QStringLiteral(".md"), "# Note\n[[Plan]] [[Inbox]] [[Today]]\n"));
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning() && vault.vaultFiles().size() == 3; }, 20000));

    AppDelegate delegate(defaults);
    delegate.setErrorHandler([](const QString &, const QString &) {});
    const QList<MainWindowView *> tabs =
        delegate.openFiles({root + QStringLiteral("/Plan.md"), root + QStringLiteral("/Inbox.md"),
                            root + QStringLiteral("/Today.md")});
    ASSERT_EQ(tabs.size(), 3);
    auto *window = qobject_cast<DocumentWindow *>(tabs[0]->window());
    ASSERT_NE(window, nullptr);
    window->show();
    QList<QPointer<NeonGraphView>> graphs;
    for (MainWindowView *tab : tabs) {
        window->tabs()->setCurrentWidget(tab);
        ASSERT_TRUE(waitUntil([&] { return tab->editorCoordinator() != nullptr; }));
        tab->sideColumn()->showSideColumn(SideColumnController::filesTab);
        auto *sidebar = qobject_cast<VaultSidebarView *>(tab->sideColumnView()->filesContent()->content());
        ASSERT_NE(sidebar, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sidebar->graphSection() && sidebar->graphSection()->graphView(); }));
        NeonGraphView *graph = sidebar->graphSection()->graphView()->graphView();
        ASSERT_TRUE(waitUntil([&] { return graph->isVisible() && graph->simulation().nodes.size() == 3; }, 10000));
        graphs.append(graph);
    }
    const auto ticks = [&](int tab) { return graphs[tab]->layoutRunner()->tickCount(); };
    // Not one tick in a tenth of a second, though the layout is still meant to run.
    const auto expectPaused = [&](int tab) {
        const quint64 before = ticks(tab);
        QElapsedTimer idle;
        idle.start();
        while (idle.elapsed() < 100)
            QCoreApplication::processEvents();
        EXPECT_LE(ticks(tab), before + 1) << tab;
        EXPECT_TRUE(graphs[tab]->layoutRunner()->isRunning()) << tab;
    };

    // The last tab shows: its layout steps, a hidden tab's does not.
    for (int tab = 0; tab < 3; ++tab)
        graphs[tab]->layoutRunner()->start();
    const quint64 shown = ticks(2);
    ASSERT_TRUE(waitUntil([&] { return ticks(2) > shown + 2; }, 60000));
    expectPaused(0);
    expectPaused(1);

    // Switched away mid-layout: paused at once; the tab shown now steps.
    graphs[2]->layoutRunner()->start();
    window->tabs()->setCurrentWidget(tabs[1]);
    expectPaused(2);
    const quint64 first = ticks(1);
    ASSERT_TRUE(waitUntil([&] { return ticks(1) > first + 2; }, 60000));

    // A tab closed while its graph lays out: the graph goes with it.
    graphs[1]->layoutRunner()->start();
    QTest::keyClick(tabs[1]->editorCoordinator()->textView(), Qt::Key_W, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return graphs[1].isNull(); }));
    EXPECT_FALSE(graphs[0].isNull());

    // The window closed: every graph goes.
    QPointer<DocumentWindow> closing = window;
    ASSERT_TRUE(window->close());
    EXPECT_TRUE(waitUntil([&] { return closing.isNull() && graphs[0].isNull() && graphs[2].isNull(); }));
    vault.closeVault();
}
