#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"

#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/graph/GraphIconButton.h"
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
#include <QFile>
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
