// Links in an answer of a stored conversation, clicked in the AI panel of a
// freshly made window over a fixture vault: the file link is plain text, the
// web link reaches the desktop opener once, and the vault note opens in a tab
// whose side column shows the AI panel on the same conversation.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatMarkdownView.h"
#include "ai/panel/ChatMessageListModel.h"
#include "ai/panel/ChatMessageListView.h"
#include "ai/panel/ChatMessageRow.h"
#include "window/ChatLinkOpener.h"

#include "ChatLinkFixture.h"
#include "ShownDocumentWindow.h"

#include <QTest>

TEST(ChatVaultLinksWiringTest, ClickingLinksInAStoredAnswer)
{
    PlanVault vault;
    ASSERT_EQ(vault.vault.vaultFiles().size(), 1);

    ConversationManager &store = ConversationManager::shared();
    const QUuid conversation = store.createConversation().id;
    ChatMessage question;
    question.content = QStringLiteral("Where is the plan?");
    store.appendMessage(question, conversation);
    ChatMessage answer;
    answer.role = ChatRole::Assistant;
    answer.modelName = QStringLiteral("model");
    answer.content = QStringLiteral("see plan.md, [x](file:///etc/passwd), [site](https://example.com)");
    store.appendMessage(answer, conversation);

    ShownDocumentWindow w;
    AIPanelView *panel = w.openAIPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    w.view->chat()->switchToConversation(conversation);
    QList<QUrl> desktop;
    w.view->chatLinks()->openExternally = [&](const QUrl &url) { desktop << url; };

    ChatMessageListView *list = panel->messageArea();
    ChatMessageRow *row = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        row = list->rowWidget(answer.id);
        return row && row->isVisible();
    }));
    ChatMarkdownView &text = *row->textView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(text.window()));

    QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, pointOf(text, QStringLiteral("x,")));
    EXPECT_TRUE(desktop.isEmpty()); // the file link is plain text
    QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, pointOf(text, QStringLiteral("site")));
    EXPECT_EQ(desktop, QList<QUrl>{QUrl(QStringLiteral("https://example.com"))});

    const int tabsBefore = w.window->views().size();
    QTest::mouseClick(text.viewport(), Qt::LeftButton, {}, pointOf(text, QStringLiteral("plan")));
    ASSERT_TRUE(waitUntil([&] { return w.window->views().size() == tabsBefore + 1; }, 20000));
    MainWindowView *opened = w.window->views().last();
    EXPECT_EQ(opened->filePath(), vault.planPath());
    auto *openedPanel = qobject_cast<AIPanelView *>(opened->sideColumnView()->aiContent()->content());
    ASSERT_TRUE(openedPanel);
    ASSERT_TRUE(waitUntil([&] { return openedPanel->isVisible(); }));
    EXPECT_TRUE(opened->sideColumn()->isSideColumnVisible());
    EXPECT_EQ(opened->state()->activeSidebarTabRaw(), QStringLiteral("ai"));
    EXPECT_EQ(opened->chat()->windowConversationID(), conversation);
    EXPECT_EQ(desktop.size(), 1);
}
