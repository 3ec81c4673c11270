// Wikilink messages of a real (offscreen) preview page reach the navigator,
// and its hover preview reaches the page's hover box. Every wait is bounded.
#include "preview/PreviewPaneCoordinator.h"
#include "preview/PreviewPaneView.h"
#include "preview/PreviewWebPage.h"
#include "preview/WikilinkNavigator.h"
#include "vault/VaultManager.h"

#include "PageEvaluation.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWebEngineView>

#include <gtest/gtest.h>


namespace {

// Generous: a limit is only reached when something is wrong, never on a busy machine.
constexpr int LoadTimeoutMs = 60000;

} // namespace

TEST(WikilinkPaneTest, PageMessagesReachTheNavigatorAndTheHoverBoxShowsTheNote)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = QDir(dir.path()).canonicalPath();
    QFile note(root + QStringLiteral("/Note.md"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("# Hello from the note\n");
    note.close();
    VaultManager vault;
    vault.openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }));

    PreviewPaneView::Inputs inputs;
    inputs.html = QStringLiteral("<html><head><style>p{}</style></head><body>"
                                 "<p><a class=\"wikilink\" href=\"Note\">Note</a></p></body></html>");
    PreviewPaneView pane(inputs, &vault);
    pane.resize(800, 600);
    pane.show();
    PreviewPaneCoordinator *coordinator = pane.coordinator();
    QSignalSpy finished(coordinator, &PreviewPaneCoordinator::pageLoadFinished);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, LoadTimeoutMs));

    QSignalSpy opened(pane.wikilinks(), &WikilinkNavigator::openFileRequested);
    evaluateInPage(coordinator, "window.webkit.messageHandlers.wikilinkHover.postMessage("
                          "{type: 'click', filename: 'Note.md'})");
    ASSERT_TRUE(waitUntil([&] { return opened.count() == 1; }, LoadTimeoutMs));
    EXPECT_EQ(opened.at(0).at(0).toUrl().toLocalFile(), root + QStringLiteral("/Note.md"));

    evaluateInPage(coordinator, "window.webkit.messageHandlers.wikilinkHover.postMessage("
                          "{type: 'hover', filename: 'Note', x: 5, y: 5})");
    ASSERT_TRUE(waitUntil([&] { return hoverCardText(coordinator).contains(QStringLiteral("Hello from the note")); },
                          LoadTimeoutMs));
}
