/*
 * Drives AIChatViewModel through whole chat turns without a network and checks what reaches the
 * conversation store, the outgoing requests and the editor. ChatFixture holds what the view models
 * share: settings, conversations, the recorded requests and a clock the tests move by hand. A
 * typical test binds a chat to a conversation, sets the input, sends, then plays the server by
 * emitting chunk, finished or failed on the last reply. File reading, vault work and writing into
 * the editor go on after the call returns, so those tests wait for a condition before they check
 * or send.
 */
#include "ai/engine/AIChatViewModel.h"

#include "ChatFixture.h"
#include "ChatTestRecords.h"
#include "QStringPrinter.h"
#include "TestSupport.h"
#include "ai/engine/LLMSettings.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "editor/MarkdownEditorView.h"
#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/embeddings/HashedNgramEmbedder.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "window/EditorChatLink.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AIChatViewModelTest, FlagsStartFromTheStoreAndEveryWriteStoresThem)
{
    QTemporaryDir dir;
    // The ini file lives in the temporary directory, so the directory is declared first and
    // outlives the store and the view models that write to it.
    UserDefaults store(dir.filePath(QStringLiteral("s.ini")));
    {
        AIChatViewModel fresh(store);
        EXPECT_FALSE(fresh.isPanelVisible());
        EXPECT_TRUE(fresh.streamIntoEditor()); // absent key: true
        // Reading the defaults must not write them: the key stays absent until somebody changes
        // the flag.
        EXPECT_FALSE(store.contains(AIChatViewModel::panelVisibleKey));
    }
    AIChatViewModel first(store);
    QSignalSpy panelChanged(&first, &AIChatViewModel::isPanelVisibleChanged);
    first.togglePanel();
    // The fallback passed here is the opposite of the expected value, so the check passes only if
    // the flag was really stored. The stream flag below is read with true for the same reason.
    EXPECT_TRUE(store.boolValue(AIChatViewModel::panelVisibleKey, false));
    first.setStreamIntoEditor(false);
    EXPECT_FALSE(store.boolValue(AIChatViewModel::streamIntoEditorKey, true));
    // One toggle gives one notification; the write to the other flag must not add to it.
    EXPECT_EQ(panelChanged.count(), 1);

    // An unchanged write still stores (another window may have written meanwhile)
    // but does not notify.
    store.setValue(AIChatViewModel::panelVisibleKey, false);
    // The view model still holds true while the store now says false. A setter that returned early
    // on an equal value would leave the false in place, and the next window would start with the
    // panel hidden.
    first.setIsPanelVisible(true);
    EXPECT_TRUE(store.boolValue(AIChatViewModel::panelVisibleKey, false));
    EXPECT_EQ(panelChanged.count(), 1);

    // A new window starts from the last write.
    AIChatViewModel second(store);
    EXPECT_TRUE(second.isPanelVisible());
    EXPECT_FALSE(second.streamIntoEditor());
}

TEST(AIChatViewModelTest, HintAndDocumentNameNotifyOnlyOnChange)
{
    QTemporaryDir dir;
    UserDefaults store(dir.filePath(QStringLiteral("s.ini")));
    AIChatViewModel chat(store);
    QSignalSpy hint(&chat, &AIChatViewModel::previewThemeHintChanged);
    chat.setPreviewThemeHint(QStringLiteral("dark background"));
    chat.setPreviewThemeHint(QStringLiteral("dark background"));
    // Two equal writes, one signal: the repeat is dropped before it notifies.
    EXPECT_EQ(hint.count(), 1);
    EXPECT_FALSE(chat.documentName().has_value());
    chat.updateDocumentName(QStringLiteral("notes"));
    EXPECT_EQ(chat.documentName(), QStringLiteral("notes"));
    // No name is a state of its own, distinct from an empty string, and a window can go back to it
    // after it had a name.
    chat.updateDocumentName(std::nullopt);
    EXPECT_FALSE(chat.documentName().has_value());
}

// Binding, sending and stopping -------------------------------------------


namespace {

// A named predicate, so that std::any_of can check that no system message slipped into the visible
// list.
bool isSystem(const ChatMessage &m)
{
    return m.role == ChatRole::System;
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves only this helper, so the test
// is marked failed but carries on. The file is closed when the local QFile goes, which puts the
// bytes on disk before the caller attaches or scans them.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(AIChatViewModelTest, BindingClaimsEmptyConversationsAndReleasesThemAfterClose)
{
    ChatFixture f;
    // The store starts with one empty conversation; this test makes its own.
    f.conversations.deleteConversation(f.conversations.conversations().first().id);
    // A conversation holding only a system message counts as empty.
    Conversation systemOnly = f.conversations.createConversation();
    f.conversations.appendMessage(chatMessage(ChatRole::System, QStringLiteral("ctx")), systemOnly.id);
    // The user message added next makes this conversation count as talked in, so a new window must
    // not pick it up on its own even though no window holds it yet.
    const QUuid talked = f.conversations.createConversation().id;
    f.conversations.appendMessage(chatMessage(ChatRole::User, QStringLiteral("hi")), talked);
    // Taken before any window opens, so the + 1 below shows that two windows created just one
    // conversation between them.
    const qsizetype before = f.conversations.conversations().size();

    // Two windows opened together: the first takes the empty one, the second
    // makes its own rather than share it.
    auto first = f.chat();
    auto second = f.chat();
    EXPECT_EQ(first->windowConversationID(), systemOnly.id);
    ASSERT_TRUE(second->windowConversationID());
    EXPECT_NE(*second->windowConversationID(), systemOnly.id);
    EXPECT_NE(*second->windowConversationID(), talked);
    EXPECT_EQ(f.conversations.conversations().size(), before + 1);
    // The window bound last also decides the active conversation.
    EXPECT_EQ(f.conversations.activeConversationID(), second->windowConversationID());

    // A handed-over conversation is continued even when claimed and talked in.
    auto relayed = f.chat(talked);
    EXPECT_EQ(relayed->windowConversationID(), talked);
    auto relayedToo = f.chat(talked);
    EXPECT_EQ(relayedToo->windowConversationID(), talked);
    // Two windows hold `talked` at this point. Closing one must give up only its own hold; a claim
    // kept as a plain set entry and erased on the first close would free a conversation still on
    // screen.
    relayedToo.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(AIChatViewModel::claimedConversationIDs().contains(talked)); // still held by `relayed`

    // Closing the first window frees its conversation once the event loop ran.
    first.reset();
    // The claim outlives the view model until events are processed. A check made straight after
    // the reset sees the old state, so the order reset, processEvents, check matters.
    EXPECT_TRUE(AIChatViewModel::claimedConversationIDs().contains(systemOnly.id));
    QCoreApplication::processEvents();
    EXPECT_FALSE(AIChatViewModel::claimedConversationIDs().contains(systemOnly.id));
    // The freed conversation is empty and unclaimed again, so it is reused. The one made for the
    // second window is empty too, but that window still holds it.
    auto third = f.chat();
    EXPECT_EQ(third->windowConversationID(), systemOnly.id);
}

TEST(AIChatViewModelTest, DerivedViewsFollowTheStore)
{
    ChatFixture f;
    auto chat = f.chat();
    QSignalSpy changed(chat.get(), &AIChatViewModel::messagesChanged);
    const QUuid id = *chat->windowConversationID();
    f.conversations.appendMessage(chatMessage(ChatRole::System, QStringLiteral("abc")), id);
    f.conversations.appendMessage(chatMessage(ChatRole::User, QStringLiteral("d")), id);
    f.conversations.appendMessage(chatMessage(ChatRole::Assistant, QStringLiteral("efg")), id);
    // One signal for each append, the system message included, although the visible list leaves
    // that one out.
    EXPECT_EQ(changed.count(), 3);
    // The estimate covers the hidden system message as well: "abc", "d" and "efg" are 3 + 1 + 3
    // characters.
    EXPECT_EQ(chat->estimatedTokenCount(), 1); // 7 characters
    const QList<ChatMessage> visible = chat->visibleMessages();
    EXPECT_EQ(visible.size(), 2);
    EXPECT_FALSE(std::any_of(visible.begin(), visible.end(), isSystem));
    EXPECT_EQ(chat->lastAssistantContent(), QStringLiteral("efg"));
    chat->updateDocumentName(QStringLiteral("draft"));
    // The name is written through to the bound conversation in the store, not just kept in the
    // view model.
    EXPECT_EQ(f.conversations.conversations().first().documentName, QStringLiteral("draft"));

    // Built from the settings alone, without conversations to bind to. The derived views must then
    // give zero, an empty list and no value instead of looking up a conversation.
    AIChatViewModel unbound(f.store);
    EXPECT_EQ(unbound.estimatedTokenCount(), 0);
    EXPECT_TRUE(unbound.visibleMessages().isEmpty());
    EXPECT_FALSE(unbound.lastAssistantContent());
}

TEST(AIChatViewModelTest, SendAssemblesTheTurnAndStreamsTheAnswer)
{
    ChatFixture f;
    // Set before the send because the answer's message is stamped with the model name as soon as
    // it is created, before any text arrives.
    f.store.setValue(LLMSettings::modelNameKey, QStringLiteral("tiny"));
    auto chat = f.chat();
    chat->setInputText(QStringLiteral(" \n "));
    chat->sendMessage();
    EXPECT_TRUE(f.requests.isEmpty()); // only blanks: nothing is sent

    // No context, files, notes or hint: only the user message goes in.
    chat->setInputText(QStringLiteral("  Hello? \n"));
    chat->sendMessage();
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_TRUE(chat->isLoading());
    EXPECT_EQ(chat->inputText(), QString());
    QList<ChatMessage> stored = f.messages(*chat);
    // A send stores two messages at once: the trimmed prompt and an empty assistant message that
    // the reply fills later. The request carries the prompt alone.
    ASSERT_EQ(stored.size(), 2);
    EXPECT_EQ(stored[0].content, QStringLiteral("Hello?"));
    EXPECT_EQ(stored[1].role, ChatRole::Assistant);
    EXPECT_EQ(stored[1].modelName, QStringLiteral("tiny"));
    EXPECT_EQ(f.requests[0].size(), 1); // the empty answer is never sent

    // A second send while the answer comes is refused.
    chat->setInputText(QStringLiteral("again"));
    chat->sendMessage();
    EXPECT_EQ(f.requests.size(), 1);
    // A refused send leaves the input as typed, so the user loses nothing; an accepted one empties
    // it, as checked above.
    EXPECT_EQ(chat->inputText(), QStringLiteral("again"));

    // The clock moves between the send and the first chunk, which makes the time to the first
    // token exactly the 0.5 added here.
    f.now += 0.5;
    Q_EMIT f.lastReply().chunk(QStringLiteral("Hi there"));
    EXPECT_EQ(chat->streamingContent(), QStringLiteral("Hi there"));
    EXPECT_DOUBLE_EQ(*chat->timeToFirstToken(), 0.5);
    // At the end the text moves from the streaming buffer, which empties, into lastResponse and
    // the stored assistant message.
    Q_EMIT f.lastReply().finished();
    EXPECT_FALSE(chat->isLoading());
    EXPECT_EQ(chat->streamingContent(), QString());
    EXPECT_EQ(chat->lastResponse(), QStringLiteral("Hi there"));
    EXPECT_EQ(f.messages(*chat).last().content, QStringLiteral("Hi there"));

    // Context, a file and notes make one system message before the prompt;
    // the context and the file are used up, the notes stay.
    chat->setContextNotes(QStringLiteral("be brief"));
    chat->setPreviewThemeHint(QStringLiteral("light background"));
    writeFile(f.dir.filePath(QStringLiteral("a.txt")), "alpha");
    chat->attachFile(f.dir.filePath(QStringLiteral("a.txt")));
    // attachFile returns before the file is read. Sending without this wait could build the system
    // message without "alpha".
    ASSERT_TRUE(waitUntil([&] { return !chat->isAttaching(); }));
    MarkdownEditorView view(MarkdownEditorView::Configuration{}, {});
    view.setContent(QStringLiteral("Doc text"));
    // Captured explicitly, with no editor set on the chat. Nothing is selected, so the whole text
    // is taken and labelled as the document.
    chat->captureContext(EditorChatLink::of(view.coordinator()));
    chat->setInputText(QStringLiteral("Summarise"));
    chat->sendMessage();
    ASSERT_EQ(f.requests.size(), 2);
    stored = f.messages(*chat);
    // The turn appended three messages: system, prompt and empty answer. The system message is
    // therefore the third from the end, at index 5 - 3 = 2.
    const ChatMessage &system = stored[stored.size() - 3];
    EXPECT_EQ(system.role, ChatRole::System);
    // The order of the parts is fixed: editor context, files, notes, theme, with a rule between
    // each two. Only the start is compared, so the wording of the theme part stays free.
    EXPECT_TRUE(system.content.startsWith(QStringLiteral("Context from current document (document):\n\nDoc text\n\n---\n\n"
                                                         "Attached file \"a.txt\":\n\nalpha\n\n---\n\n"
                                                         "Additional notes:\n\nbe brief\n\n---\n\nCurrent preview theme")));
    EXPECT_FALSE(chat->hasContext());
    EXPECT_TRUE(chat->attachedFiles().isEmpty());
    EXPECT_EQ(chat->contextNotes(), QStringLiteral("be brief"));
    // Five messages are stored by now, and the request takes all but the new empty answer:
    // "Hello?", "Hi there", the system message and "Summarise".
    EXPECT_EQ(f.requests[1].size(), 4); // the first turn, the system message, the prompt
    Q_EMIT f.lastReply().failed(LLMError::of(LLMError::Kind::timeout));
    EXPECT_EQ(chat->errorMessage(), LLMError::of(LLMError::Kind::timeout).description());
}

TEST(AIChatViewModelTest, CaptureTakesTheSelectionUnlessThePromptQuotesIt)
{
    ChatFixture f;
    // The limit of 5 is chosen to sit on the edge: "world" has exactly 5 characters and passes
    // whole, while the 11 of "Hello world" are cut to "Hello".
    f.store.setValue(LLMSettings::contextLimitPresetKey, QStringLiteral("custom"));
    f.store.setValue(LLMSettings::customContextLimitKey, 5);
    auto chat = f.chat();
    MarkdownEditorView view(MarkdownEditorView::Configuration{}, {});
    chat->captureContext(EditorChatLink::of(view.coordinator())); // empty document: nothing
    EXPECT_FALSE(chat->hasContext());
    view.setContent(QStringLiteral("Hello world"));
    // The range is start and length: 5 characters from offset 6 are "world".
    view.coordinator()->setSelectedRange({6, 5});
    chat->captureContext(EditorChatLink::of(view.coordinator()));
    EXPECT_EQ(chat->contextLabel(), QStringLiteral("Selection"));
    EXPECT_EQ(chat->contextText(), QStringLiteral("world"));
    EXPECT_FALSE(chat->isContextTruncated());
    // A range of length zero is a bare cursor and counts as no selection, so the capture falls
    // back to the document.
    view.coordinator()->setSelectedRange({0, 0});
    chat->captureContext(EditorChatLink::of(view.coordinator()));
    EXPECT_EQ(chat->contextLabel(), QStringLiteral("Document"));
    EXPECT_EQ(chat->contextText(), QStringLiteral("Hello"));
    EXPECT_TRUE(chat->isContextTruncated());
    EXPECT_EQ(chat->contextCharacterCount(), 5);
    // Captured context would otherwise go out with the next send and hide whether the send itself
    // looked at the selection.
    chat->clearContext();

    // A send takes the selection along, unless the prompt already holds it.
    chat->setEditor(EditorChatLink::of(view.coordinator()));
    view.coordinator()->setSelectedRange({6, 5});
    chat->setInputText(QStringLiteral("Fix: world"));
    chat->sendMessage();
    // The prompt "Fix: world" already contains the selected text, so no system message comes
    // before it.
    EXPECT_EQ(f.messages(*chat).first().role, ChatRole::User);
    // The reply has to end first, since a send during a running answer is refused.
    Q_EMIT f.lastReply().finished();
    chat->setStreamIntoEditor(false);
    chat->setInputText(QStringLiteral("Explain"));
    chat->sendMessage();
    const QList<ChatMessage> stored = f.messages(*chat);
    // "Explain" does not contain "world", so this turn got a system message, again found ahead of
    // the prompt and the empty answer.
    EXPECT_EQ(stored[stored.size() - 3].content, QStringLiteral("Context from current document (selection):\n\nworld"));
}

TEST(AIChatViewModelTest, StopAndCloseEndTheRunAtOnce)
{
    ChatFixture f;
    MarkdownEditorView view(MarkdownEditorView::Configuration{}, {});
    auto chat = f.chat();
    chat->setEditor(EditorChatLink::of(view.coordinator()));
    QSignalSpy streaming(chat.get(), &AIChatViewModel::isStreamingIntoEditorChanged);
    chat->setInputText(QStringLiteral("Write"));
    chat->sendMessage();
    EXPECT_TRUE(chat->isStreamingIntoEditor());
    // The editor is locked from the send on, before the first chunk, and every way of ending the
    // run below has to release it.
    EXPECT_TRUE(view.textView()->isStreamLocked);
    f.now += 0.2;
    Q_EMIT f.lastReply().chunk(QStringLiteral("Some text"));
    // Stopping may destroy the reply, so it is held by a QPointer, which turns null in that case;
    // the guard further down relies on this.
    QPointer<LLMReply> first = &f.lastReply();
    const auto inNote = [&](const QString &text) { return view.textView()->documentText().contains(text); };
    // A chunk reaches the note only later, while events are processed. Waiting here makes "Some
    // text" the part the user has seen.
    ASSERT_TRUE(waitUntil([&] { return inNote(QStringLiteral("Some text")); }));
    // What arrives after the text the user saw stays out at a Stop.
    Q_EMIT f.lastReply().chunk(QStringLiteral(" unseen"));
    // No events run between the last chunk and this call, so " unseen" is received but not yet in
    // the note. The stop drops it from the note and from the stored message alike.
    chat->stopGenerating();
    EXPECT_FALSE(inNote(QStringLiteral("unseen")));
    EXPECT_FALSE(chat->isLoading());
    EXPECT_FALSE(chat->isStreamingIntoEditor());
    // One change when the send began to stream and one at the stop.
    EXPECT_EQ(streaming.count(), 2);
    EXPECT_FALSE(view.textView()->isStreamLocked);
    // The marker goes into the stored message after a blank line, while lastResponse keeps the
    // bare text.
    EXPECT_EQ(f.messages(*chat).last().content, QStringLiteral("Some text\n\n[Cancelled]"));
    EXPECT_EQ(chat->lastResponse(), QStringLiteral("Some text"));

    // The next request runs; the stopped one's late end touches none of it.
    chat->setInputText(QStringLiteral("More"));
    chat->sendMessage();
    EXPECT_TRUE(chat->isLoading());
    if (first)
        Q_EMIT first->finished();
    // The old reply's end must be matched to its own run. Taken for the current one, it would end
    // the new request and unlock the editor under it.
    EXPECT_TRUE(chat->isLoading());
    EXPECT_TRUE(view.textView()->isStreamLocked);

    // Closing the window mid-reply stops it the same way.
    f.now += 0.2;
    Q_EMIT f.lastReply().chunk(QStringLiteral("Half"));
    ASSERT_TRUE(waitUntil([&] { return inNote(QStringLiteral("Half")); }));
    // Read before the reset, because the view model is gone afterwards and the result can be
    // looked up only in the store.
    const QUuid id = *chat->windowConversationID();
    // Destroying the view model must finish the run by itself: nothing pumps events before the
    // checks, so the unlock and the stored marker have to be in place when reset returns.
    chat.reset();
    EXPECT_FALSE(view.textView()->isStreamLocked);
    EXPECT_EQ(f.conversations.messages(id).last().content, QStringLiteral("Half\n\n[Cancelled]"));
}

// A Stop before the first byte keeps the stopped turn, answered by the
// marker, so the next request never carries two questions in a row.
TEST(AIChatViewModelTest, StopBeforeAnyTextKeepsTheTurnAnsweredByTheMarker)
{
    ChatFixture f;
    auto chat = f.chat();
    chat->setInputText(QStringLiteral("First"));
    chat->sendMessage();
    ASSERT_TRUE(chat->isLoading());
    chat->stopGenerating();
    EXPECT_FALSE(chat->isLoading());
    // The marker is not an answer: with no text received, lastResponse has no value although the
    // stored message has content.
    EXPECT_FALSE(chat->lastResponse());
    const QList<ChatMessage> visible = chat->visibleMessages();
    ASSERT_EQ(visible.size(), 2);
    EXPECT_EQ(visible[1].role, ChatRole::Assistant);
    EXPECT_EQ(visible[1].content, QStringLiteral("[Cancelled]"));

    chat->setInputText(QStringLiteral("Second"));
    chat->sendMessage();
    ASSERT_EQ(f.requests.size(), 2);
    QList<ChatRole> roles;
    for (const ChatMessage &message : f.requests[1])
        roles << message.role;
    // The stopped turn's assistant message would be left out of the request if it were still
    // empty; the marker in it keeps questions and answers alternating.
    EXPECT_EQ(roles, (QList<ChatRole>{ChatRole::User, ChatRole::Assistant, ChatRole::User}));
    EXPECT_EQ(f.requests[1][1].content, QStringLiteral("[Cancelled]"));
}

TEST(AIChatViewModelTest, TwoWindowsOnOneConversationAndADeletedOne)
{
    ChatFixture f;
    auto first = f.chat();
    auto second = f.chat(first->windowConversationID());
    first->setInputText(QStringLiteral("one"));
    first->sendMessage();
    // Kept as a reference because lastReply() moves on to the other window's reply after the next
    // send.
    LLMReply &firstReply = f.lastReply();
    second->setInputText(QStringLiteral("two"));
    // The refusal of a second send holds per window, not per conversation, so this one goes out
    // while the first window still waits.
    second->sendMessage();
    LLMReply &secondReply = f.lastReply();
    f.now += 1;
    Q_EMIT firstReply.chunk(QStringLiteral("answer one"));
    Q_EMIT secondReply.chunk(QStringLiteral("answer two"));
    Q_EMIT firstReply.finished();
    Q_EMIT secondReply.finished();
    QStringList contents;
    for (const ChatMessage &m : f.messages(*first))
        contents << m.content;
    // Each send stores its prompt and empty answer together, which fixes the order one, answer,
    // two, answer. Each reply must then fill its own message: writing to the last one would put
    // both answers under "two".
    EXPECT_EQ(contents, (QStringList{QStringLiteral("one"), QString("answer one"), QStringLiteral("two"),
                                     QStringLiteral("answer two")}));

    // The window's conversation deleted from the history: the next message
    // goes into a new one instead of nowhere.
    const QUuid gone = *first->windowConversationID();
    f.conversations.deleteConversation(gone);
    first->setInputText(QStringLiteral("still here?"));
    first->sendMessage();
    // The new conversation is made during the send, so the window's ID changes there.
    ASSERT_NE(*first->windowConversationID(), gone);
    EXPECT_EQ(f.messages(*first).first().content, QStringLiteral("still here?"));
    // Nothing of the deleted conversation is carried over; the request holds just the new prompt.
    EXPECT_EQ(f.requests.last().size(), 1);
}

TEST(AIChatViewModelTest, AttachmentsKeepTheOrderAskedAndSkipWhatIsNotText)
{
    ChatFixture f;
    auto chat = f.chat();
    // The large file is asked for first and the one-byte file second, so a list filled in order of
    // completion would be likely to come out the wrong way round.
    writeFile(f.dir.filePath(QStringLiteral("b.md")), QByteArray(200000, 'b'));
    writeFile(f.dir.filePath(QStringLiteral("a.txt")), "a");
    writeFile(f.dir.filePath(QStringLiteral("empty.txt")), "");
    // The bytes 0xFF and 0xFE never occur in valid UTF-8, so this file is not text despite its
    // suffix.
    writeFile(f.dir.filePath(QStringLiteral("bad.txt")), "ok \xff\xfe");
    writeFile(f.dir.filePath(QStringLiteral("fake.pdf")), "not a pdf");
    // A directory whose name ends like a text file: the suffix alone must not be enough.
    QDir(f.dir.path()).mkdir(QStringLiteral("folder.txt"));
    QDir(f.dir.path()).mkdir(QStringLiteral("other"));
    writeFile(f.dir.filePath(QStringLiteral("other/a.txt")), "second a");
    for (const char *name : {"b.md", "a.txt", "bad.txt", "fake.pdf", "folder.txt", "other/a.txt", "empty.txt",
                             "missing.txt"})
        chat->attachFile(f.dir.filePath(QString::fromLatin1(name)));
    ASSERT_TRUE(waitUntil([&] { return !chat->isAttaching(); }));
    QStringList names;
    for (const AIChatViewModel::AttachedFile &file : chat->attachedFiles())
        names << file.name;
    // Three of eight remain. An empty file still counts as text, and the second "a.txt" from the
    // other folder is skipped because the name is already taken.
    EXPECT_EQ(names, (QStringList{QStringLiteral("b.md"), QStringLiteral("a.txt"), QStringLiteral("empty.txt")}));
    // The content shows which of the two files won: the one asked for first, not "second a".
    EXPECT_EQ(chat->attachedFiles()[1].content, QStringLiteral("a"));
    chat->removeAttachedFile(QStringLiteral("a.txt"));
    EXPECT_EQ(chat->attachedFiles().size(), 2);
    // Stands in for the file dialog. Removing "a.txt" freed its name, so it can be attached again
    // and now goes to the end of the list.
    chat->setFileChooser([&] { return QStringList{f.dir.filePath(QStringLiteral("a.txt"))}; });
    chat->chooseFilesToAttach();
    ASSERT_TRUE(waitUntil([&] { return !chat->isAttaching(); }));
    EXPECT_EQ(chat->attachedFiles().last().name, QStringLiteral("a.txt"));
}

TEST(AIChatViewModelTest, VaultContextAddsTheOutlineAndPassagesAndNeedsTheWindow)
{
    ChatFixture f;
    QDir(f.dir.path()).mkpath(QStringLiteral("vault/Projects"));
    writeFile(f.dir.filePath(QStringLiteral("vault/Projects/Garden.md")),
              "# Garden\n\nThe vegetable garden needs compost, seedlings, watering and a fence against rabbits.\n");
    writeFile(f.dir.filePath(QStringLiteral("vault/Inbox.md")), "# Inbox\n\nCall the plumber about the boiler.\n");
    VaultManager vault(&f.store);
    vault.openVault(QUrl::fromLocalFile(f.dir.filePath(QStringLiteral("vault"))));
    // The scan runs in the background, and the index below is built from the files it found, so it
    // has to be complete first.
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning() && vault.vaultFiles().size() == 2; }, 20000));
    VaultEmbeddingsService embeddings(std::make_shared<HashedNgramEmbedder>());
    embeddings.setVault(f.dir.filePath(QStringLiteral("vault")));
    ASSERT_TRUE(waitUntil([&] { return !embeddings.isLoading(); }, 20000));
    embeddings.rebuildIndex(vault.vaultFiles());
    ASSERT_TRUE(waitUntil([&] { return !embeddings.isBuilding() && embeddings.index(); }, 30000));
    f.store.setValue(AIChatViewModel::sendVaultStructureKey, true);

    AIChatViewModel::Services services = f.services();
    // The services hold plain pointers to these locals. Both chats are declared later and so are
    // destroyed before the vault and the embeddings.
    services.vault = &vault;
    services.embeddings = &embeddings;
    {
        // A window closed while the vault is searched sends nothing.
        AIChatViewModel closing(f.store, services);
        closing.setUseVaultContextOverride(true);
        closing.setInputText(QStringLiteral("garden compost"));
        closing.sendMessage();
    }
    // Gives a late search result the chance to arrive after its window is gone. Had it caused a
    // send, the count of one request below would fail.
    QCoreApplication::processEvents();

    AIChatViewModel chat(f.store, services);
    chat.setInputText(QStringLiteral("garden compost"));
    // No wait follows, so the check also proves that this send did not go through the search.
    chat.sendMessage(); // vault context off by default: no search, sent at once
    ASSERT_EQ(f.requests.size(), 1);
    Q_EMIT f.lastReply().finished();

    chat.setUseVaultContextOverride(true);
    chat.setInputText(QStringLiteral("garden compost fence"));
    chat.sendMessage();
    // With vault context on, the request goes out only once the search has returned, hence the
    // wait for the second one.
    ASSERT_TRUE(waitUntil([&] { return f.requests.size() == 2; }, 20000));
    // The prompt is the last message of the request, as the empty answer is not sent, so the
    // system message is second from the end.
    const QString system = f.requests.last().at(f.requests.last().size() - 2).content;
    EXPECT_TRUE(system.startsWith(QStringLiteral("Vault structure (2 markdown files):\n- Inbox.md\n- Projects/Garden.md"
                                                 "\n\n---\n\n## Relevant from your vault")))
        << system.toStdString();
    // "garden", "compost" and "fence" all occur in Garden.md and none of them in Inbox.md, so a
    // passage from the garden note has to be among the results.
    EXPECT_TRUE(system.contains(QStringLiteral("### [[Projects/Garden.md]]")));
}

TEST(AIChatViewModelTest, PDFsGiveTheTextOfTheirPages)
{
    ChatFixture f;
    const auto writePDF = [&](const QString &name, const QStringList &pages) {
        QPdfWriter writer(f.dir.filePath(name));
        // Declared after the writer so that it is destroyed first: the painter has to end its work
        // while the writer still exists, and that completes the file before the lambda returns.
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        for (qsizetype i = 0; i < pages.size(); ++i) {
            // A QPdfWriter starts with its first page open. Calling newPage for that one too would
            // put a blank page in front.
            if (i > 0)
                writer.newPage();
            if (!pages[i].isEmpty())
                painter.drawText(QPointF(500, 1000), pages[i]);
        }
    };
    // The upper-case suffix is deliberate: it must be recognised as a PDF like the lower-case one.
    writePDF(QStringLiteral("two.PDF"), {QStringLiteral("Alpha"), QStringLiteral("Beta")});
    writePDF(QStringLiteral("blank.pdf"), {QString(), QString()});
    auto chat = f.chat();
    chat->attachFile(f.dir.filePath(QStringLiteral("blank.pdf")));
    chat->attachFile(f.dir.filePath(QStringLiteral("two.PDF")));
    ASSERT_TRUE(waitUntil([&] { return !chat->isAttaching(); }));
    // A PDF without any text on its pages is skipped, unlike an empty text file, which is kept.
    ASSERT_EQ(chat->attachedFiles().size(), 1);
    EXPECT_EQ(chat->attachedFiles()[0].name, QStringLiteral("two.PDF"));
    // The text of the pages is joined in page order, with a rule between them.
    EXPECT_EQ(chat->attachedFiles()[0].content, QStringLiteral("Alpha\n\n---\n\nBeta"));
}

TEST(AIChatViewModelTest, AQuickActionThatAppendsKeepsTheSelectionAndIsOneUndoStep)
{
    ChatFixture f;
    MarkdownEditorView view(MarkdownEditorView::Configuration{}, {});
    view.setContent(QStringLiteral("Keep this. Rest."));
    // The first 10 characters are "Keep this." with its full stop; the space after it stays
    // outside the selection.
    view.coordinator()->setSelectedRange({0, 10});
    auto chat = f.chat();
    chat->setEditor(EditorChatLink::of(view.coordinator()));
    // The second argument asks for the answer to be added after the selection instead of replacing
    // it.
    chat->runQuickAction(QStringLiteral("Continue after: Keep this."), true);
    EXPECT_TRUE(chat->isPanelVisible());
    EXPECT_EQ(f.conversations.activeConversationID(), chat->windowConversationID());
    EXPECT_EQ(f.messages(*chat).first().role, ChatRole::User); // the prompt quotes the selection
    f.now += 0.2;
    Q_EMIT f.lastReply().chunk(QStringLiteral(" More"));
    Q_EMIT f.lastReply().chunk(QStringLiteral(" words."));
    Q_EMIT f.lastReply().finished();
    // The end of the reply is not yet the end of the run: with an editor attached, loading lasts
    // until the text has been written into the note.
    ASSERT_TRUE(waitUntil([&] { return !chat->isLoading(); }));
    // The answer lands after the selection on lines of its own.
    EXPECT_EQ(view.textView()->documentText(), QStringLiteral("Keep this.\n\nMore words.\n\nRest."));
    // A single undo has to take back both chunks and the added line breaks, and also restore the
    // space before "Rest." that the insertion replaced.
    view.textView()->undo();
    EXPECT_EQ(view.textView()->documentText(), QStringLiteral("Keep this. Rest."));
}
