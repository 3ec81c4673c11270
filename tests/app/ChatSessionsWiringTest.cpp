// Two windows stream at once, each over its own network session: stopping
// one window's reply closes its connection and leaves the other's running.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMService.h"
#include "ai/engine/LLMSettings.h"
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "platform/UserDefaults.h"
#include "window/MainWindowView.h"
#include "window/WindowState.h"

#include "LoopbackHttpServer.h"
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// One service starts both replies, but each runs on the network session of its own window. Once
// both have delivered text, the first is cancelled; the servers' counts of connections closed by
// the client and the text collected from each reply then show that the cancel reached only its own
// stream.
TEST(ChatSessionsWiringTest, StoppingOneWindowsReplyLeavesTheOtherStreaming)
{
    QTemporaryDir dir;
    // Settings live in a file of the temporary folder, so the standard defaults are left alone.
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    AppDelegate delegate(defaults);
    MainWindowView *first = delegate.openUntitled();
    MainWindowView *second = delegate.openUntitled();
    ASSERT_TRUE(first && second && first->chat() && second->chat());
    // Compares addresses: with one session for both windows, the rest would not test separate
    // sessions.
    ASSERT_NE(&first->chat()->networkSession(), &second->chat()->networkSession());

    // The first window's server keeps its connection open after one word;
    // the second's sends six words slowly and ends with the end marker.
    LoopbackHttpServer endless;
    LoopbackHttpServer::Script open;
    open.headers = {{"Content-Type", "text/event-stream"}};
    open.pieces = {"data: {\"choices\":[{\"delta\":{\"content\":\"w\"}}]}\n\n"};
    open.end = LoopbackHttpServer::Script::End::stall;
    endless.route("/v1/chat/completions", open);
    LoopbackHttpServer slow;
    // Copying keeps the event stream header; the pieces, pace and ending are replaced. Six pieces
    // of "w" make the "wwwwww" expected below.
    LoopbackHttpServer::Script paced = open;
    paced.pieces = QList<QByteArray>(6, open.pieces.first());
    paced.pieces << "data: [DONE]\n\n";
    paced.paceMs = 50;
    paced.end = LoopbackHttpServer::Script::End::complete;
    slow.route("/v1/chat/completions", paced);

    LLMSettings settings(defaults);
    LLMService service(defaults);
    ChatMessage hello;
    hello.content = QStringLiteral("Hello");

    // The address is changed between the two calls, so each must directly precede its streamChat:
    // the first reply goes to the endless server, the second to the slow one.
    settings.setBaseURL(endless.origin() + QStringLiteral("/v1"));
    LLMReply *stopped = service.streamChat({hello}, first->chat()->networkSession());
    settings.setBaseURL(slow.origin() + QStringLiteral("/v1"));
    LLMReply *kept = service.streamChat({hello}, second->chat()->networkSession());
    QString stoppedText, keptText;
    bool keptFinished = false;
    int stoppedEnds = 0;
    QObject::connect(stopped, &LLMReply::chunk, [&](const QString &chunk) { stoppedText += chunk; });
    QObject::connect(stopped, &LLMReply::finished, [&] { ++stoppedEnds; });
    QObject::connect(stopped, &LLMReply::failed, [&] { ++stoppedEnds; });
    QObject::connect(kept, &LLMReply::chunk, [&](const QString &chunk) { keptText += chunk; });
    QObject::connect(kept, &LLMReply::finished, [&] { keptFinished = true; });

    // Cancelling only after both have text ensures that two live connections exist at that moment.
    ASSERT_TRUE(waitUntil([&] { return !stoppedText.isEmpty() && !keptText.isEmpty(); }, 20000));
    stopped->cancel();
    EXPECT_TRUE(waitUntil([&] { return endless.closedByClient() == 1; }, 20000));
    EXPECT_TRUE(waitUntil([&] { return keptFinished; }, 30000));
    EXPECT_EQ(keptText, QStringLiteral("wwwwww"));
    EXPECT_EQ(stoppedText, QStringLiteral("w"));
    // A cancelled reply reports neither finished nor failed. This is checked after the other reply
    // has ended, which leaves time for a late signal to show up.
    EXPECT_EQ(stoppedEnds, 0);
    EXPECT_EQ(slow.closedByClient(), 0);

    // Here open is a window and hides the script of the same name above. Its tabs are marked as
    // having no unsaved changes before it is deleted.
    for (DocumentWindow *open : delegate.windows()) {
        for (MainWindowView *tab : open->views())
            tab->state()->setHasUnsavedChanges(false);
        delete open;
    }
}
