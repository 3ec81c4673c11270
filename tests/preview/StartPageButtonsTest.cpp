/*
 * Loads the generated start page into a shown preview pane, clicks two of its elements by script
 * and checks what arrives at the coordinator's file actions. Those actions are replaced by lambdas
 * that write into one list, so the test sees both the calls and their order.
 */
#include "preview/StartPage.h"

#include "document/ThemeManager.h"
#include "preview/PreviewPaneCoordinator.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// The start page as the preview shows it: its buttons and recent rows reach
// the window once the user clicks them.
TEST(StartPageButtonsTest, ClicksReachTheWindow)
{
    ShownPreviewPane pane;
    QStringList heard;
    pane.coordinator.fileActions.showOpenPanel = [&] { heard << QStringLiteral("openPanel"); };
    pane.coordinator.fileActions.openDocument = [&](const QString &path, const QString &) { heard << "open " + path; };
    pane.coordinator.fileActions.recentPaths = [] { return QStringList{QStringLiteral("/docs/a.md")}; };

    // Created before loadHTML so that a load finishing early is still recorded.
    QSignalSpy finished(&pane.coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    pane.coordinator.loadHTML(StartPage::generateStartPageHTML(ThemeManager::defaultTheme(), {QStringLiteral("/docs/a.md")}));
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 60000));

    for (const char *target : {"[data-action=openFile]", "[data-action=openRecent]"}) {
        giveUserInput(pane.coordinator, pane.view);
        pane.evaluate(QStringLiteral("document.querySelector('%1').click()").arg(QLatin1String(target)));
    }
    // The clicks are awaited, not expected at once; the comparison below then checks order and
    // path.
    ASSERT_TRUE(waitUntil([&] { return heard.size() == 2; }, 60000)) << heard.join(", ").toStdString();
    EXPECT_EQ(heard, (QStringList{QStringLiteral("openPanel"), QStringLiteral("open /docs/a.md")}));
}
