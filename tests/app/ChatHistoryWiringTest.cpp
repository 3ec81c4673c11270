// The chat history, the empty chat's guide with the vault embeddings card and
// the workspace guide, in a freshly made window over two stored conversations
// and a vault without an index, driven by clicks and keys.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/ConversationManager.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelHeader.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/AIWorkspaceGuide.h"
#include "ai/panel/AnchoredPopover.h"
#include "ai/panel/ChatEmptyStateGuide.h"
#include "ai/panel/ChatHistoryModel.h"
#include "ai/panel/ChatHistoryPopover.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "ai/panel/InlineMarkdownLabel.h"
#include "ai/panel/VaultEmbeddingsEmptyCard.h"
#include "style/PaneToolbarButton.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"

#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"
#include "ShownDocumentWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>

namespace {

// Stores a finished exchange without any model call: a question, whose role stays at the
// ChatMessage default, then an answer marked Assistant. The id it returns is how the test later
// finds the conversation in the history, in the window and in the store.
QUuid storedTalk(ConversationManager &store, const QString &question, const QString &answer)
{
    const QUuid id = store.createConversation().id;
    ChatMessage user;
    user.content = question;
    store.appendMessage(user, id);
    ChatMessage reply;
    reply.role = ChatRole::Assistant;
    reply.content = answer;
    store.appendMessage(reply, id);
    return id;
}

// Reads the ids in row order, so comparing the result with an expected list checks the sorting as
// well as which conversations are there.
QList<QUuid> listed(const ChatHistoryModel &model)
{
    QList<QUuid> ids;
    for (int row = 0; row < model.rowCount(); ++row)
        ids << model.idAt(row);
    return ids;
}

// Asks the store itself and not the history's model, so a deletion counts only when the
// conversation is really gone and not just its row.
bool holdsConversation(ConversationManager &store, const QUuid &id)
{
    for (const Conversation &c : store.conversations()) {
        if (c.id == id)
            return true;
    }
    return false;
}

// Opens the history as a user would and returns the view inside the popover. The result is null if
// the popover never becomes visible or holds no such child, so callers assert on it before use.
// The test calls this again for each opening and does not keep the earlier pointer.
ChatHistoryPopover *openHistory(AIPanelHeader &header)
{
    QTest::mouseClick(header.historyButton(), Qt::LeftButton);
    if (!waitUntil([&] { return header.historyPopover() && header.historyPopover()->isVisible(); }))
        return nullptr;
    return header.historyPopover()->findChild<ChatHistoryPopover *>();
}

} // namespace

TEST(ChatHistoryWiringTest, HistoryGuideCardAndWorkspaceGuideInAWindow)
{
    LoopbackHttpServer server;
    LoopbackHttpServer::Script answer;
    answer.headers = {{"Content-Type", "text/event-stream"}};
    // A complete reply in two server-sent events, each ended by a blank line: one piece of text,
    // then the end marker that lets the chat finish loading.
    answer.pieces = {"data: {\"choices\":[{\"delta\":{\"content\":\"Done.\"}}]}\n\n", "data: [DONE]\n\n"};
    server.route("/v1/chat/completions", answer);
    // The server's address and the model name go into the standard defaults before the window is
    // made, so the message sent near the end reaches the loopback server.
    LLMSettings settings(UserDefaults::standard());
    settings.setBaseURL(server.origin() + QStringLiteral("/v1"));
    UserDefaults::standard().setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));
    UserDefaults::standard().setValue(AIChatViewModel::streamIntoEditorKey, false);

    ConversationManager &store = ConversationManager::shared();
    // The order of these two calls matters: the history is later expected to list the conversation
    // stored last at the top.
    const QUuid first = storedTalk(store, QStringLiteral("Plan the launch"), QStringLiteral("Here is a plan."));
    const QUuid second = storedTalk(store, QStringLiteral("Draft the intro"), QStringLiteral("Here is a draft."));

    // A vault of two notes whose index was never built.
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("Vault"));
    ASSERT_TRUE(QDir().mkpath(root));
    for (const QString &name : {QStringLiteral("tallow"), QStringLiteral("wicks")}) {
        QFile note(QDir(root).filePath(name + QStringLiteral(".md")));
        ASSERT_TRUE(note.open(QIODevice::WriteOnly));
        note.write(QStringLiteral("# %1\n\nA note about %1, long enough to be worth an embedding.\n").arg(name).toUtf8());
    }
    VaultManager &vault = VaultManager::shared();
    VaultEmbeddingsService &embeddings = VaultEmbeddingsService::shared();
    vault.openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([&] { return vault.vaultFiles().size() == 2; }, 20000));
    // Waiting for isLoading to be false is not enough, as it could also be false before the
    // service has turned to this vault. The folder is compared too, so the card is judged by this
    // vault's state.
    ASSERT_TRUE(waitUntil([&] { return !embeddings.isLoading() && embeddings.vaultFolder() == root; }, 20000));

    ShownDocumentWindow w;
    AIPanelView *panel = w.openAIPanel();
    ASSERT_TRUE(panel && panel->isVisible());
    AIChatViewModel &chat = *w.view->chat();
    AIPanelHeader &header = *panel->header();

    // The new window's empty chat shows the guide with the card.
    ChatEmptyStateGuide *guide = panel->emptyStateGuide();
    ASSERT_TRUE(guide);
    ASSERT_TRUE(waitUntil([&] { return guide->isVisible(); }));
    VaultEmbeddingsEmptyCard *card = guide->embeddingsCard();
    ASSERT_TRUE(waitUntil([&] { return card->isVisible(); }));
    EXPECT_TRUE(card->buildButton()->isVisible());
    EXPECT_TRUE(card->buildButton()->isEnabled());

    // The history lists both; choosing one shows it and closes the history.
    ChatHistoryPopover *history = openHistory(header);
    ASSERT_TRUE(history);
    // Newest first: second is row 0 and first is row 1, which is why the click below goes to index
    // 1.
    EXPECT_EQ(listed(*history->model()), (QList<QUuid>{second, first}));
    QListView *list = history->list();
    const QPoint firstRow = list->visualRect(history->model()->index(1)).center();
    QTest::mouseMove(list->viewport(), firstRow);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, firstRow);
    EXPECT_EQ(chat.windowConversationID(), first);
    EXPECT_TRUE(waitUntil([&] { return !header.showChatHistory(); }));
    // The question and the answer that storedTalk appended.
    EXPECT_EQ(chat.visibleMessages().size(), 2);
    EXPECT_TRUE(waitUntil([&] { return !guide->isVisible(); }));

    // Deleting the shown conversation from its row's trash leaves the guide.
    history = openHistory(header);
    ASSERT_TRUE(history);
    list = history->list();
    // The row is looked up again, not assumed to be 1 still. indexOf gives -1 for a missing id,
    // and the assertion stops the test before that reaches index() or trashRect().
    const int row = int(listed(*history->model()).indexOf(first));
    ASSERT_GE(row, 0);
    // The earlier click may have left the pointer on this very row. Moving it away first makes the
    // next move a real entry into the row, and the click on the trash waits until the row counts
    // as hovered.
    QTest::mouseMove(list->viewport(), QPoint(5, list->viewport()->height() - 5)); // below the rows
    QTest::mouseMove(list->viewport(), list->visualRect(history->model()->index(row)).center());
    ASSERT_TRUE(waitUntil([&] { return history->hoveredChatID() == first; }));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, history->trashRect(row).center());
    EXPECT_FALSE(holdsConversation(store, first));
    EXPECT_EQ(listed(*history->model()), QList<QUuid>{second});
    EXPECT_TRUE(header.showChatHistory()); // deleting leaves the history open
    // While a popup is open it takes the keys, so Escape is sent to the active popup and not to
    // the document window.
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return !header.showChatHistory(); }));
    // The window still holds the id of the deleted conversation, although the store no longer has
    // it. The send further down therefore has to replace that id, not append to a conversation
    // that is gone.
    EXPECT_EQ(chat.windowConversationID(), first);
    EXPECT_TRUE(waitUntil([&] { return guide->isVisible(); }));

    // Build on the card indexes the vault; at ready the card goes.
    QTest::mouseClick(card->buildButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] {
        return embeddings.status().kind == VaultEmbeddingsService::Status::Kind::Ready;
    }, 30000));
    // Two notes with at least one chunk each give two or more chunks. The index pointer is tested
    // before it is read.
    EXPECT_TRUE(embeddings.index() && embeddings.index()->chunks.size() >= 2);
    EXPECT_TRUE(waitUntil([&] { return !card->isVisible(); }));

    // A chip fills the prompt, caret at the end, and sends nothing.
    ChatPromptEditor *prompt = panel->inputBar()->prompt();
    // Text is typed first to show that a chip replaces what is in the prompt: afterwards only the
    // chip's own words remain.
    QTest::keyClicks(prompt, QStringLiteral("half a thought"));
    QTest::mouseClick(guide->promptChips()[2], Qt::LeftButton);
    EXPECT_EQ(prompt->toPlainText(), QStringLiteral("Improve this paragraph"));
    EXPECT_TRUE(waitUntil([&] { return prompt->hasFocus(); }));
    // The chip's text has 22 characters, so position 22 is behind the last one.
    EXPECT_EQ(prompt->textCursor().position(), int(QStringLiteral("Improve this paragraph").size()));
    // No request at all has come in so far, which also shows that building the index did not call
    // this server.
    EXPECT_TRUE(server.requests().isEmpty());

    // Sent now, the message starts a new conversation.
    QTest::keyClick(prompt, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }, 20000));
    // The id is optional, so it is checked here before it is dereferenced below.
    ASSERT_TRUE(chat.windowConversationID());
    EXPECT_NE(chat.windowConversationID(), first);
    EXPECT_TRUE(holdsConversation(store, *chat.windowConversationID()));
    ASSERT_FALSE(chat.visibleMessages().isEmpty());
    EXPECT_EQ(chat.visibleMessages().first().content, QStringLiteral("Improve this paragraph"));
    // Lets the reply end before going on, so no stream is still running when the test closes down.
    EXPECT_TRUE(waitUntil([&] { return !chat.isLoading(); }, 20000));

    // The question mark opens the workspace guide.
    QTest::mouseClick(header.guideButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return header.guidePopover() && header.guidePopover()->isVisible(); }));
    EXPECT_EQ(header.guidePopover()->size(), QSize(360, 480));
    auto *workspaceGuide = header.guidePopover()->findChild<AIWorkspaceGuide *>();
    ASSERT_TRUE(workspaceGuide);
    bool sawUndo = false;
    bool sawPageBreak = false;
    // A fragment is a run of text in one character format. Comparing whole fragments therefore
    // finds the shortcut and the tag only where their format sets them apart from the words around
    // them; the format is then checked for bold or fixed pitch. Only the first block of each label
    // is searched.
    for (InlineMarkdownLabel *label : workspaceGuide->findChildren<InlineMarkdownLabel *>()) {
        const QTextBlock block = label->document()->begin();
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.text() == QStringLiteral("Ctrl+Z"))
                sawUndo = fragment.charFormat().fontWeight() == QFont::Bold;
            if (fragment.text() == QStringLiteral("[pagebreak]"))
                sawPageBreak = fragment.charFormat().fontFixedPitch();
        }
    }
    EXPECT_TRUE(sawUndo);
    EXPECT_TRUE(sawPageBreak);
    // Content taller than the viewport is what gives the guide something to scroll.
    EXPECT_GT(workspaceGuide->widget()->height(), workspaceGuide->viewport()->height()); // it scrolls
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !header.showAIHelp(); }));

    // The vault manager is shared and outlives this test, while the folder is removed when dir
    // goes out of scope, so the vault is closed first.
    vault.closeVault();
}
