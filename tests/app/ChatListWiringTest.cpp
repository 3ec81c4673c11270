// The conversation in a freshly made window's AI panel while a loopback model
// streams an answer in many small pieces: the thinking row, the bubble that
// grows and is followed, a scroll by the user that stops following and
// offers Follow, and the finished answer as Markdown with its statistics and
// actions, which insert it into the editor as one undo step and copy it.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatFollowButton.h"
#include "ai/panel/ChatListFollowing.h"
#include "ai/panel/ChatMarkdownView.h"
#include "ai/panel/ChatMessageListModel.h"
#include "ai/panel/ChatMessageListView.h"
#include "ai/panel/ChatMessageRow.h"
#include "ai/panel/ChatPromptEditor.h"
#include "ai/panel/ChatStreamingBubble.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"

#include "LoopbackHttpServer.h"
#include "ShownDocumentWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QWheelEvent>

namespace {

QByteArray event(const QString &text)
{
    const QByteArray content = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    return "data: {\"choices\":[{\"delta\":{\"content\":" + content + "}}]}\n\n";
}

void wheelUp(QWidget *viewport)
{
    const QPointF at(viewport->width() / 2.0, viewport->height() / 2.0);
    QWheelEvent wheel(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 360), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
}

} // namespace

TEST(ChatListWiringTest, StreamedAnswerIsFollowedThenActedOn)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces << event(QStringLiteral("**Plan** for the week\n\n"));
    // Many small pieces, a few words each, so the answer outgrows the panel.
    for (int line = 1; line <= 80; ++line) {
        script.pieces << event(QStringLiteral("Line %1 of the answer, ").arg(line))
                      << event(QStringLiteral("with a few words to wrap.\n\n"));
    }
    script.pieces << "data: [DONE]\n\n";
    script.paceMs = 15;
    server.route("/v1/chat/completions", script);
    UserDefaults &store = UserDefaults::standard();
    LLMSettings(store).setBaseURL(server.origin() + QStringLiteral("/v1"));
    store.setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));
    store.setValue(AIChatViewModel::streamIntoEditorKey, false);

    ShownDocumentWindow w;
    w.view->chat()->setStreamIntoEditor(false);
    AIPanelView *panel = w.openAIPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    ChatMessageListView *list = panel->messageArea();
    EXPECT_EQ(list->accessibleName(), QStringLiteral("Conversation"));
    EXPECT_EQ(panel->messagePages()->currentWidget(), panel->emptyStatePage());

    ChatPromptEditor *prompt = panel->inputBar()->prompt();
    prompt->setFocus();
    QTest::keyClicks(prompt, QStringLiteral("Plan my week"));
    QTest::keyClick(prompt, Qt::Key_Return);
    ASSERT_TRUE(w.view->chat()->isLoading());
    EXPECT_EQ(panel->messagePages()->currentWidget(), list);
    EXPECT_TRUE(list->thinkingRow()->isVisible());
    const ChatMessageListModel &rows = list->model();
    ASSERT_EQ(rows.rowCount(), 2);
    ASSERT_TRUE(list->rowWidget(rows.row(0).id));
    EXPECT_EQ(list->rowWidget(rows.row(0).id)->accessibleName(), QStringLiteral("You"));

    // The bubble replaces the thinking row, grows, and the list follows it.
    ChatStreamingBubble *bubble = list->streamingBubble();
    ASSERT_TRUE(waitUntil([&] { return bubble->text().contains(QStringLiteral("Line 25 ")); }, 30000));
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_FALSE(list->thinkingRow()->isVisible());
    EXPECT_TRUE(bubble->text().startsWith(QStringLiteral("**Plan**"))); // plain while it streams
    // All of the text so far shows, not only what the first refresh held.
    EXPECT_GE(bubble->textView()->height(), int(bubble->document()->size().height()));
    EXPECT_GE(bubble->height(), bubble->textView()->geometry().bottom());
    QScrollBar *bar = list->verticalScrollBar();
    ASSERT_TRUE(waitUntil([&] { return bar->maximum() > 0 && bar->value() > 0; }, 30000));
    EXPECT_TRUE(w.view->chat()->isLoading());

    // The user scrolls up: following stops, Follow shows, new text leaves
    // the list where it is.
    wheelUp(list->viewport());
    EXPECT_FALSE(list->following().autoScrollEnabled());
    EXPECT_TRUE(list->followButton()->isVisible());
    const int kept = bar->value();
    const QString seen = bubble->text();
    ASSERT_TRUE(waitUntil([&] { return bubble->text().size() > seen.size() + 100; }, 30000));
    EXPECT_EQ(bar->value(), kept);
    ASSERT_TRUE(w.view->chat()->isLoading()) << "the answer ended before Follow could be tried";

    // Follow jumps to the end and follows again.
    QTest::mouseClick(list->followButton(), Qt::LeftButton);
    EXPECT_TRUE(list->following().autoScrollEnabled());
    EXPECT_TRUE(list->isAtEnd());
    EXPECT_TRUE(waitUntil([&] { return !list->followButton()->isVisible(); }));

    // The finished answer: Markdown, statistics, actions, at the end.
    ASSERT_TRUE(waitUntil([&] { return !w.view->chat()->isLoading(); }, 60000));
    EXPECT_TRUE(waitUntil([&] { return list->isAtEnd(); }));
    ASSERT_EQ(rows.rowCount(), 2);
    ChatMessageRow *answer = list->rowWidget(rows.row(1).id);
    ASSERT_TRUE(answer);
    EXPECT_TRUE(answer->isVisible());
    EXPECT_EQ(answer->accessibleName(), QStringLiteral("loopback-model"));
    EXPECT_TRUE(answer->textView()->document()->toPlainText().startsWith(QStringLiteral("Plan for the week")));
    EXPECT_FALSE(ChatMessageRow::statistics(answer->row()).isEmpty());
    ASSERT_TRUE(answer->insertButton()->isVisible());
    ASSERT_TRUE(answer->copyButton()->isVisible());
    EXPECT_EQ(answer->insertButton()->accessibleName(), QStringLiteral("Insert into Editor"));
    EXPECT_EQ(answer->copyButton()->accessibleName(), QStringLiteral("Copy response"));

    // Tab from the prompt reaches the actions.
    prompt->setFocus();
    ASSERT_TRUE(waitUntil([&] { return prompt->hasFocus(); }));
    for (int i = 0; i < 6 && QApplication::focusWidget() != answer->insertButton(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), answer->insertButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), answer->copyButton());

    // Insert into Editor: the answer at the caret, one undo step.
    const std::optional<QString> response = w.view->chat()->lastResponse();
    ASSERT_TRUE(response && response->contains(QStringLiteral("Line 80 ")));
    MarkdownEditorCoordinator *editor = w.view->editorCoordinator();
    const QString before = editor->textView()->documentText();
    QTest::mouseClick(answer->insertButton(), Qt::LeftButton);
    EXPECT_TRUE(editor->textView()->documentText().contains(*response));
    editor->textView()->setFocus();
    QTest::keyClick(editor->textView(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(waitUntil([&] { return editor->textView()->documentText() == before; }));

    // Copy: the answer as plain text.
    QApplication::clipboard()->clear();
    QTest::mouseClick(answer->copyButton(), Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), *response);

    store.remove(LLMSettings::baseURLKey);
    store.remove(LLMSettings::modelNameKey);
    store.remove(AIChatViewModel::streamIntoEditorKey);
}
