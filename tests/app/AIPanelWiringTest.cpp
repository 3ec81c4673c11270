// The AI panel in a freshly made window, driven by keys and clicks: the
// shortcut opens it with the focus in the prompt, Enter sends to the server,
// Escape stops, the side switch moves the column and close hides it.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelHeader.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "style/PaneToolbarButton.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"

#include "LoopbackHttpServer.h"
#include "ShownDocumentWindow.h"

#include <QTest>
#include <QToolButton>

TEST(AIPanelWiringTest, ShortcutOpensThePanelAndEnterSendsToTheServer)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Script stalls;
    stalls.headers = {{"Content-Type", "text/event-stream"}};
    stalls.pieces = {"data: {\"choices\":[{\"delta\":{\"content\":\"Hel\"}}]}\n\n"};
    stalls.end = LoopbackHttpServer::Script::End::stall;
    server.route("/v1/chat/completions", stalls);
    LLMSettings settings(UserDefaults::standard());
    settings.setBaseURL(server.origin() + QStringLiteral("/v1"));
    UserDefaults::standard().setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));
    UserDefaults::standard().setValue(AIPanelHeader::panelSideKey, true);

    ShownDocumentWindow w;
    AIPanelView *panel = w.openAIPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    ChatPromptEditor *prompt = panel->inputBar()->prompt();
    EXPECT_TRUE(waitUntil([&] { return prompt->hasFocus(); }));

    QTest::keyClicks(prompt, QStringLiteral("Hello server"));
    QTest::keyClick(prompt, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }, 20000));
    EXPECT_TRUE(server.requests().first().body.contains("Hello server"));
    EXPECT_TRUE(prompt->toPlainText().isEmpty());
    EXPECT_TRUE(panel->inputBar()->stopButton()->isVisible());
    EXPECT_FALSE(panel->inputBar()->sendButton()->isVisible());

    QTest::keyClick(prompt, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !w.view->chat()->isLoading(); }));
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient() == 1; }, 20000));
    EXPECT_TRUE(panel->inputBar()->sendButton()->isVisible());

    // The side switch moves the column to the right of the panes.
    QWidget *column = w.view->sideColumnView();
    ASSERT_LT(column->mapTo(w.window, QPoint(0, 0)).x(), w.window->width() / 2);
    panel->header()->sideSwitch()->click();
    EXPECT_TRUE(waitUntil([&] { return column->mapTo(w.window, QPoint(0, 0)).x() > w.window->width() / 2; }));

    // Close hides it and gives the keys back to the editor.
    prompt->setFocus();
    panel->header()->closeButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return w.view->editorCoordinator()->textView()->hasFocus(); }));
}
