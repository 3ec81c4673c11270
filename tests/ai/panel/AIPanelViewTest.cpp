/*
 * Runs the real panel widget over a chat model, a settings store and an embeddings service, and
 * checks that clicks, typing, drops and stored values reach the right one and come back as visible
 * state. Each test builds its own PanelFixture, which shows the panel so that visibility can be
 * asked for. Checks made straight after an action require the panel to react within that call;
 * those inside waitUntil allow for work that finishes later through the event loop. ASSERT guards
 * the premises without which the later checks would prove nothing or dereference null.
 */
#include "ai/panel/AIPanelHeader.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/AnchoredPopover.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatMessageListView.h"
#include "ai/panel/ChatPromptEditor.h"
#include "ai/panel/ContextViewer.h"
#include "ai/panel/VaultContextPill.h"
#include "ai/engine/ConversationFile.h"
#include "ai/engine/LLMError.h"
#include "ai/engine/LLMSettings.h"
#include "platform/Debouncer.h"
#include "platform/ElidingLabel.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"
#include "platform/OutsideText.h"
#include "style/PaneToolbarButton.h"
#include "vault/embeddings/HashedNgramEmbedder.h"
#include "vault/embeddings/VaultEmbeddingIndex.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include "ChatFixture.h"
#include "FullDisk.h"
#include "RepaintProbe.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QUrl>

#include <gtest/gtest.h>


namespace {

// A window's panel over a chat model whose replies the test drives.
struct PanelFixture : ChatFixture
{
    VaultEmbeddingsService embeddings{std::make_shared<HashedNgramEmbedder>()};
    // The ChatFixture base is complete before this member's initialiser runs, so chat() can be
    // called here.
    std::unique_ptr<AIChatViewModel> model = chat();
    int settingsOpened = 0;
    int closed = 0;
    // Declared last and so destroyed first: the panel goes before the model it is attached to and
    // the embeddings service it was built with.
    std::unique_ptr<AIPanelView> panel;

    explicit PanelFixture(bool withClose = true)
    {
        // Stays an empty std::function when withClose is false, which is how a test asks for a
        // panel without the window's close callback.
        std::function<void()> close;
        if (withClose)
            close = [this] { ++closed; };
        panel = std::make_unique<AIPanelView>(store, embeddings, [this] { ++settingsOpened; }, close);
        panel->attachToChat(*model);
        panel->resize(400, 700);
        // isVisible() is true only for a widget whose ancestors are shown too, so without this
        // call the visibility checks on child widgets would all read false.
        panel->show();
    }
    ChatInputBar &bar() const { return *panel->inputBar(); }
    AIPanelHeader &header() const { return *panel->header(); }

    // Puts an index file with the given number of chunks in the fixture's vault folder. Call it
    // before setVault on that folder, so the file is there when the service is pointed at it. A
    // failed ASSERT leaves just this helper, not the test that called it.
    void writeIndex(int chunks)
    {
        VaultEmbeddingIndex index;
        // Identifier and dimension come from the same embedder class the fixture's service uses,
        // so the file describes vectors of that embedder's kind, and every chunk's vector gets
        // that length below.
        index.modelIdentifier = HashedNgramEmbedder::identifier();
        index.dimension = HashedNgramEmbedder::Dimension;
        for (int i = 0; i < chunks; ++i) {
            VaultChunk chunk;
            chunk.id = QUuid::createUuid();
            chunk.fileRelativePath = QStringLiteral("note.md");
            chunk.modifiedAt = QDateTime::currentDateTimeUtc();
            chunk.text = QStringLiteral("passage %1").arg(i);
            chunk.vector = QList<float>(index.dimension, 0.1f);
            index.chunks << chunk;
        }
        const QString folder = dir.filePath(QStringLiteral("vault"));
        QDir().mkpath(folder);
        QFile file(VaultEmbeddingIndexFile::pathIn(folder));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(*VaultEmbeddingIndexFile::encode(index));
    }
};

} // namespace

TEST(AIPanelViewTest, NotConfiguredNoticeFollowsTheModelNameAndOpensTheAITab)
{
    PanelFixture f;
    EXPECT_TRUE(f.panel->notConfiguredNotice()->isVisible());
    EXPECT_EQ(f.bar().prompt()->placeholderText(), QStringLiteral("Connect a model in AI Settings"));
    // Another tab is stored first, so finding "ai" afterwards proves that the click wrote it.
    f.store.setValue(QStringLiteral("settingsSelectedTab"), QStringLiteral("themes"));
    auto *open = f.panel->notConfiguredNotice()->findChild<QAbstractButton *>();
    ASSERT_TRUE(open);
    EXPECT_EQ(open->text(), QStringLiteral("Open AI Settings"));
    open->click();
    EXPECT_EQ(f.store.stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("ai"));
    EXPECT_EQ(f.settingsOpened, 1);

    f.store.setValue(LLMSettings::modelNameKey, QStringLiteral("llama3"));
    EXPECT_FALSE(f.panel->notConfiguredNotice()->isVisible());
    EXPECT_EQ(f.bar().prompt()->placeholderText(), QStringLiteral("Ask llama3..."));
    // The empty prompt shows a new model's name at once, not at its next click.
    settleRepaints();
    // Installed after pending repaints have settled, so what it records comes from the model name
    // change below. It watches the viewport because that is the widget a QPlainTextEdit paints its
    // text and placeholder on.
    RepaintedRegion painted;
    f.bar().prompt()->viewport()->installEventFilter(&painted);
    f.store.setValue(LLMSettings::modelNameKey, QStringLiteral("mistral"));
    settleRepaints();
    EXPECT_FALSE(painted.region.isEmpty());

    // An on-device model would replace the notice; Linux has none.
    f.store.setValue(LLMSettings::modelNameKey, QString());
    // Availability is passed in as a function, so the on-device case can be tested on any machine.
    // The name was emptied just before, since a configured model would hide the notice by itself.
    f.panel->setOnDeviceAvailability([] { return true; });
    EXPECT_FALSE(f.panel->notConfiguredNotice()->isVisible());
}

TEST(AIPanelViewTest, HeaderActionsWriteTheirKeys)
{
    PanelFixture f;
    AIPanelHeader &h = f.header();
    EXPECT_EQ(h.renderToggle()->toolTip(), QStringLiteral("Rendered markdown (click for raw)"));
    EXPECT_TRUE(h.renderToggle()->isChecked());
    h.renderToggle()->click();
    // The fallback is true, so this passes only if the click really stored false; a key that was
    // never written would fail the check.
    EXPECT_FALSE(f.store.boolValue(QStringLiteral("aiChatRenderMarkdown"), true));
    EXPECT_EQ(h.renderToggle()->iconName(), QStringLiteral("text.alignleft"));
    EXPECT_FALSE(h.renderToggle()->isChecked());

    // The name tells where a click would move the panel, not where it is. It starts as "Move to
    // right side", and once false is stored it offers the left.
    EXPECT_EQ(h.sideSwitch()->accessibleName(), QStringLiteral("Move to right side"));
    h.sideSwitch()->click();
    EXPECT_FALSE(f.store.boolValue(QStringLiteral("aiPanelSide"), true));
    EXPECT_EQ(h.sideSwitch()->accessibleName(), QStringLiteral("Move to left side"));

    h.settingsButton()->click();
    EXPECT_EQ(f.store.stringValue(QStringLiteral("settingsSelectedTab")), QStringLiteral("ai"));
    EXPECT_EQ(f.settingsOpened, 1);

    h.closeButton()->click();
    EXPECT_EQ(f.closed, 1);

    // Without the window's callback, close flips the chat model's flag.
    PanelFixture bare(false);
    // Compared with the flag's value before the click, so the test does not depend on whether a
    // new model starts with its panel visible.
    const bool visible = bare.model->isPanelVisible();
    bare.header().closeButton()->click();
    EXPECT_NE(bare.model->isPanelVisible(), visible);

    // History and guide open their popovers; Escape closes and clears.
    h.historyButton()->click();
    // The flag is set within the click, but the popup may take a turn of the event loop to become
    // active. The key goes to the active popup itself, and the wait below checks that closing by
    // Escape also resets the flag, not just the widget.
    ASSERT_TRUE(h.showChatHistory());
    EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget(); }));
    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return !h.showChatHistory(); }));
}

TEST(AIPanelViewTest, NewConversationAndBannerFollowTheConversation)
{
    PanelFixture f;
    EXPECT_EQ(f.header().newConversationButton()->iconName(), QStringLiteral("plus.message"));
    EXPECT_FALSE(f.panel->contextSizeBanner()->isVisible());
    ChatMessage big;
    // The estimate is four characters to a token: 32000 / 4 = 8000, the lowest count at which the
    // banner shows without hovering.
    big.content = QString(32000, QLatin1Char('x')); // 8000 estimated tokens
    // Added to the conversation store directly and not sent through the prompt, so no request
    // starts and the model has to notice the change by itself.
    f.conversations.appendMessage(big, *f.model->windowConversationID());
    ASSERT_TRUE(waitUntil([&] { return f.model->estimatedTokenCount() == 8000; }));
    EXPECT_TRUE(waitUntil([&] { return f.panel->contextSizeBanner()->isVisible(); }));
    EXPECT_EQ(f.header().newConversationButton()->iconName(), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(f.header().newConversationButton()->accessibleName(), QStringLiteral("Context large — new conversation"));
    auto *startNew = f.panel->contextSizeBanner()->findChild<QAbstractButton *>(QStringLiteral("startNewChat"));
    ASSERT_TRUE(startNew && startNew->isVisible());
    // Kept to show that the banner's button moves the window to another conversation, rather than
    // emptying the current one under the same ID.
    const auto before = f.model->windowConversationID();
    startNew->click();
    EXPECT_NE(f.model->windowConversationID(), before);
    EXPECT_TRUE(waitUntil([&] { return !f.panel->contextSizeBanner()->isVisible(); }));
    EXPECT_EQ(f.header().newConversationButton()->iconName(), QStringLiteral("plus.message"));
}

TEST(AIPanelViewTest, EmptyIdleConversationShowsTheEmptyStatePage)
{
    PanelFixture f;
    QWidget *empty = f.panel->emptyStatePage();
    ASSERT_TRUE(empty && empty->layout());
    EXPECT_EQ(f.panel->messagePages()->currentWidget(), empty);
    // The banner's parent also contains the page stack, so the banner sits outside the pages and
    // is not hidden when the stack switches between them.
    EXPECT_TRUE(f.panel->contextSizeBanner()->parentWidget()->isAncestorOf(f.panel->messagePages()));

    // Sending shows the messages at once; stopping an answer that never came
    // leaves the question, so they stay.
    QTest::keyClicks(f.bar().prompt(), QStringLiteral("Hello"));
    f.bar().sendButton()->click();
    // Checked without waiting: the page has to change within the click, before any part of an
    // answer has arrived.
    EXPECT_NE(f.panel->messagePages()->currentWidget(), empty);
    f.bar().stopButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !f.model->isLoading(); }));
    EXPECT_NE(f.panel->messagePages()->currentWidget(), empty);

    // A new conversation is empty again.
    f.model->newConversation();
    EXPECT_TRUE(waitUntil([&] { return f.panel->messagePages()->currentWidget() == empty; }));
}

TEST(AIPanelViewTest, SwitchingToAConversationOfTheSameLengthShowsItsEnd)
{
    PanelFixture f;
    const QUuid first = *f.model->windowConversationID();
    f.model->newConversation();
    const QUuid second = *f.model->windowConversationID();
    // Both conversations get six messages with the same roles and text, so neither count nor
    // height tells them apart. A view that scrolled only when its length changed would miss the
    // switch.
    for (const QUuid &id : {first, second}) {
        for (int i = 0; i < 6; ++i) {
            ChatMessage m;
            m.role = i % 2 ? ChatRole::Assistant : ChatRole::User;
            // Every "w" becomes "word ", so a message has 600 * 5 = 3000 characters, with spaces
            // to wrap at. Six of them are meant to overflow the view.
            m.content = QString(600, QLatin1Char('w')).replace(QLatin1Char('w'), QStringLiteral("word "));
            f.conversations.appendMessage(m, id);
        }
    }
    ChatMessageListView *list = f.panel->messageArea();
    f.model->switchToConversation(first);
    // The maximum must be above zero first: a list that fits its view has nothing to scroll, and
    // being at the end would then mean little.
    ASSERT_TRUE(waitUntil([&] { return list->verticalScrollBar()->maximum() > 0 && list->isAtEnd(); }));
    // Leaves the first conversation at its top, so that reaching the end after the switch cannot
    // be a leftover of the old scroll position.
    list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_FALSE(list->isAtEnd());
    f.model->switchToConversation(second);
    EXPECT_TRUE(list->isAtEnd());
}

TEST(AIPanelViewTest, StreamNotificationTakesTheStoredChoice)
{
    PanelFixture f;
    // Makes the window's flag and the store disagree: the flag is false, while the removed key
    // reads as true. The notification then has something to change.
    f.model->setStreamIntoEditor(false);
    f.store.remove(AIChatViewModel::streamIntoEditorKey);
    // Created after the setup, so the count starts at zero and covers just the changes caused by
    // the notifications and not the setter call above.
    QSignalSpy changes(f.model.get(), &AIChatViewModel::streamIntoEditorChanged);
    NotificationCenter::defaultCenter().post(Notifications::aiStreamIntoEditorChanged);
    EXPECT_TRUE(f.model->streamIntoEditor()); // absent reads as true
    EXPECT_EQ(changes.count(), 1);
    NotificationCenter::defaultCenter().post(Notifications::aiStreamIntoEditorChanged);
    EXPECT_EQ(changes.count(), 1); // equal: nothing

    // The toolbar's toggle flips the window's flag and stores it.
    f.bar().streamToggle()->click();
    EXPECT_FALSE(f.model->streamIntoEditor());
    EXPECT_FALSE(f.store.boolValue(AIChatViewModel::streamIntoEditorKey, true));
    EXPECT_EQ(f.bar().streamToggle()->accessibleName(), QStringLiteral("Stream responses into editor (click to enable)"));
}

TEST(AIPanelViewTest, DroppedFilesAreAttachedOnePerFileInOrder)
{
    // The message area, the input box's button row and its text area.
    for (const int onInputBox : {0, 1, 2}) {
        PanelFixture f;
        QStringList paths;
        // The names are in reverse alphabetical order on purpose: if the files were sorted, or
        // attached in the order their reading finished, the checks on [0] and [1] could catch it.
        for (const char *name : {"b-notes.md", "a-plan.md"}) {
            const QString path = f.dir.filePath(QString::fromLatin1(name));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("# Heading\n\nSome text.\n");
            paths << path;
        }
        // Three URLs but two attachments: the web address is not a local file, so it must be
        // skipped without spoiling the drop of the other two.
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(paths[0]), QUrl::fromLocalFile(paths[1]),
                      QUrl(QStringLiteral("https://example.com/x.md"))});
        // For the text area the events go to the viewport, because a scroll area receives its drag
        // and drop events there and not on its frame.
        QWidget *target = onInputBox == 0 ? f.panel->messageArea()
                          : onInputBox == 1 ? f.bar().prompt()->parentWidget()
                                            : f.bar().prompt()->viewport();
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        EXPECT_TRUE(enter.isAccepted()) << onInputBox;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        EXPECT_TRUE(drop.isAccepted()) << onInputBox;
        // The attachments appear after the drop event has returned, hence the wait. It is an
        // ASSERT because the checks below index both entries.
        ASSERT_TRUE(waitUntil([&] { return f.model->attachedFiles().size() == 2; }, 20000)) << onInputBox;
        // A text edit would by default insert dropped content as text. An empty prompt shows that
        // the files became attachments and not pasted paths, which matters most for the third
        // target.
        EXPECT_TRUE(f.bar().prompt()->toPlainText().isEmpty()) << onInputBox;
        EXPECT_EQ(f.model->attachedFiles()[0].name, QStringLiteral("b-notes.md"));
        EXPECT_EQ(f.model->attachedFiles()[1].name, QStringLiteral("a-plan.md"));

        // Each chip removes its own file.
        QAbstractButton *remove = nullptr;
        // The chip is found by its accessible name, which contains the file name. The second file
        // is removed, so a button that merely dropped the first entry would at least have to be
        // told apart by name here.
        for (auto *button : f.bar().fileChips()->findChildren<QAbstractButton *>())
            if (button->accessibleName() == QStringLiteral("Remove a-plan.md"))
                remove = button;
        ASSERT_TRUE(remove);
        remove->click();
        EXPECT_TRUE(waitUntil([&] { return f.model->attachedFiles().size() == 1; }));

        // A drag without files is not an attachment; only the text area
        // takes it, as text (a wikilink dragged from the vault).
        QMimeData text;
        text.setText(QStringLiteral("plain words"));
        QDragEnterEvent refused(at, Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
        // Gives the event a known refused state, so an accepted one afterwards can come only from
        // the target or a filter on it.
        refused.ignore();
        QCoreApplication::sendEvent(target, &refused);
        EXPECT_EQ(refused.isAccepted(), onInputBox == 2);
    }
}

TEST(AIPanelViewTest, ContextChipOpensTheViewerWhoseEditorsWriteTheModel)
{
    PanelFixture f;
    EXPECT_FALSE(f.bar().contextChip()->isVisible());
    f.model->setContextNotes(QStringLiteral("   "));
    EXPECT_FALSE(f.bar().contextChip()->isVisible());
    f.model->setContextNotes(QStringLiteral("Use British spelling"));
    ASSERT_TRUE(f.bar().contextChip()->isVisible());
    EXPECT_EQ(f.bar().contextChip()->text(), QStringLiteral("+Notes"));
    // The button for clearing the context stays hidden when there are notes but no captured
    // context.
    EXPECT_FALSE(f.bar().clearContextButton()->isVisible());

    f.bar().contextChip()->click();
    ASSERT_TRUE(f.bar().showContextViewer());
    auto *viewer = f.bar().contextViewerPopover()->findChild<ContextViewer *>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->notesEditor()->toPlainText(), QStringLiteral("Use British spelling"));
    // Each edit must reach the model at once: the next line reads it back without closing the
    // viewer or pressing Done.
    viewer->notesEditor()->setPlainText(QStringLiteral("Short answers"));
    EXPECT_EQ(f.model->contextNotes(), QStringLiteral("Short answers"));
    // Had typing counted as a capture, the chip would read "+Context 23 +notes", as the text has
    // 23 characters.
    viewer->contextEditor()->setPlainText(QStringLiteral("typed without a capture"));
    EXPECT_EQ(f.bar().contextChip()->text(), QStringLiteral("+Notes")); // not attached by typing
    // The copy button takes the context editor's text, not the notes, which hold "Short answers"
    // at this point.
    viewer->copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("typed without a capture"));
    viewer->doneButton()->click();
    EXPECT_TRUE(waitUntil([&] { return !f.bar().showContextViewer(); }));
}

TEST(AIPanelViewTest, VaultPillFollowsIndexSettingAndOverride)
{
    PanelFixture f;
    VaultContextPill &pill = *f.bar().vaultPill();
    EXPECT_FALSE(pill.isEnabled());
    EXPECT_EQ(pill.caption(), QStringLiteral("Vault"));
    EXPECT_EQ(pill.toolTip(), QStringLiteral("Build vault embeddings in AI Settings to enable"));

    // The file is written before the service gets the folder. The index loads later, so the pill's
    // becoming enabled is the sign that it has been read.
    f.writeIndex(3);
    f.embeddings.setVault(f.dir.filePath(QStringLiteral("vault")));
    ASSERT_TRUE(waitUntil([&] { return pill.isEnabled(); }, 20000));
    EXPECT_FALSE(pill.isActive());
    // A second window without an override follows the setting.
    auto other = f.chat();
    // Has a chat model of its own but shares the embeddings service and the store, as a second
    // window would. It is the control: what happens to it comes from the shared setting, not from
    // the first pill's override.
    VaultContextPill second(*other, f.embeddings, f.store);
    f.store.setValue(AIChatViewModel::useVaultContextKey, true);
    EXPECT_TRUE(pill.isActive());
    EXPECT_EQ(pill.caption(), QStringLiteral("Vault \u00b7 3"));
    EXPECT_TRUE(second.isActive());

    // A click sets this window's override only.
    pill.click();
    // The pill was active through the setting, so the click stores the opposite, false, as this
    // model's override. The shared setting stays true.
    EXPECT_EQ(f.model->useVaultContextOverride(), std::optional<bool>(false));
    EXPECT_TRUE(f.store.boolValue(AIChatViewModel::useVaultContextKey, false));
    EXPECT_FALSE(pill.isActive());
    // Off and on again makes the store report real changes. The first pill must ignore both
    // because of its override, while the second follows them back to active.
    f.store.setValue(AIChatViewModel::useVaultContextKey, false);
    f.store.setValue(AIChatViewModel::useVaultContextKey, true);
    EXPECT_FALSE(pill.isActive());
    EXPECT_TRUE(second.isActive());
    pill.click();
    EXPECT_TRUE(pill.isActive());

    // Deleted, the index disables the pill; rebuilt (empty), it is active again.
    f.embeddings.deleteIndex();
    EXPECT_FALSE(pill.isEnabled());
    EXPECT_FALSE(pill.isActive());
    // Rebuilding from an empty list still produces an index, with zero chunks, and that is enough
    // to enable the pill. The override of true from the last click outlived the deletion, so the
    // pill comes back active without another click.
    f.embeddings.rebuildIndex({});
    ASSERT_TRUE(waitUntil([&] { return pill.isEnabled(); }, 20000));
    EXPECT_TRUE(pill.isActive());
    EXPECT_EQ(pill.caption(), QStringLiteral("Vault \u00b7 0"));
    EXPECT_EQ(f.model->useVaultContextOverride(), std::optional<bool>(true));
}

TEST(AIPanelViewTest, PromptSendsAndEveryControlIsNamed)
{
    PanelFixture f;
    ChatPromptEditor &prompt = *f.bar().prompt();
    EXPECT_FALSE(f.bar().sendButton()->isEnabled());
    // A lone space is not a message, so the button must stay disabled until there is some other
    // text.
    QTest::keyClicks(&prompt, QStringLiteral(" "));
    EXPECT_FALSE(f.bar().sendButton()->isEnabled());
    QTest::keyClicks(&prompt, QStringLiteral("Summarise"));
    EXPECT_TRUE(f.bar().sendButton()->isEnabled());
    f.bar().sendButton()->click();
    ASSERT_EQ(f.requests.size(), 1);
    EXPECT_TRUE(prompt.toPlainText().isEmpty());
    EXPECT_TRUE(f.bar().stopButton()->isVisible());
    EXPECT_FALSE(f.bar().sendButton()->isVisible());
    f.bar().stopButton()->click();
    EXPECT_FALSE(f.model->isLoading());

    // Makes the context chip visible, so that the sweep over the buttons below includes it.
    f.model->setContextNotes(QStringLiteral("notes"));
    for (QAbstractButton *button : f.panel->findChildren<QAbstractButton *>()) {
        // Asks whether the button would show within the panel, leaving out those its current state
        // hides, such as the stop button now that nothing is loading.
        if (!button->isVisibleTo(f.panel.get()))
            continue;
        EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty()) << button->metaObject()->className();
        // Exactly TabFocus: the keyboard can reach the button, but a mouse click does not take the
        // focus away from the prompt.
        EXPECT_EQ(button->focusPolicy(), Qt::TabFocus) << button->accessibleName().toStdString();
    }
    EXPECT_TRUE(f.header().renderToggle()->isCheckable());
    EXPECT_TRUE(f.bar().streamToggle()->isCheckable());
    EXPECT_TRUE(f.bar().vaultPill()->isCheckable());
    EXPECT_EQ(f.bar().sendButton()->accessibleName(), QStringLiteral("Send message"));
    EXPECT_EQ(f.bar().stopButton()->accessibleName(), QStringLiteral("Stop generating"));
}

// The history popover is wider than the header's left corner leaves room
// for: it opens against the window's left edge, not past it.
TEST(AIPanelViewTest, TheHistoryPopoverStaysInsideTheWindow)
{
    PanelFixture f;
    // The window starts 200 pixels from the screen's left edge, so a popover sticking out of it
    // would still fit on the screen. Clamping to the screen alone would therefore not pass.
    f.panel->setGeometry(200, 100, 320, 700);
    QCoreApplication::processEvents();
    f.header().historyButton()->click();
    ASSERT_TRUE(f.header().historyPopover());
    ASSERT_TRUE(waitUntil([&] { return f.header().historyPopover()->isVisible(); }));
    const QRect window = f.panel->window()->geometry();
    const QRect popover = f.header().historyPopover()->geometry();
    ASSERT_LT(popover.width(), window.width());
    const QRect anchor(f.header().historyButton()->mapToGlobal(QPoint(0, 0)), f.header().historyButton()->size());
    // Confirms that the case is a real one. For example, with the anchor's centre at x = 220, a
    // popover 300 wide would start at 70 if centred, well left of the window's 200.
    ASSERT_LT(anchor.center().x() - popover.width() / 2, window.left()) << "centred, it would stick out";
    EXPECT_GE(popover.left(), window.left());
    EXPECT_LE(popover.right(), window.right());
    f.header().historyPopover()->close();
}

// An error longer than its room keeps its start and ends in "…"; the tooltip
// holds it whole.
TEST(AIPanelViewTest, ALongErrorIsCutAtItsEndWithTheWholeTextInTheTooltip)
{
    PanelFixture f;
    // The narrowest width the panel asks for leaves the error line the least room, so the message
    // has to be cut.
    f.panel->resize(f.panel->minimumSizeHint().width(), 700);
    QTest::keyClicks(f.bar().prompt(), QStringLiteral("Hello"));
    f.bar().sendButton()->click();
    ASSERT_EQ(f.replies.size(), 1);
    // The test plays the server: emitting the reply's failure by hand takes the model through its
    // error path without any network.
    Q_EMIT f.lastReply().failed(LLMError::of(LLMError::Kind::connectionFailed,
                                             QStringLiteral("the server closed the connection before sending a reply")));
    QCoreApplication::processEvents();
    const QString full = f.model->errorMessage().value_or(QString());
    const QLabel *error = f.bar().errorLabel();
    ASSERT_TRUE(error->isVisible());
    ASSERT_LT(error->width(), error->fontMetrics().horizontalAdvance(full)) << "the error must not fit";
    EXPECT_TRUE(error->text().endsWith(QStringLiteral("…"))) << error->text().toStdString();
    // With the one-character ellipsis taken off, what is left must be the beginning of the full
    // message, so nothing was dropped from its start or middle.
    EXPECT_TRUE(full.startsWith(error->text().chopped(1))) << error->text().toStdString();
    EXPECT_EQ(error->toolTip(), plainToolTip(full));
}

// A sent message that cannot be written (a full disk) is told on the
// panel's notice line with the cause, until a later write succeeds.
TEST(AIPanelViewTest, AHistoryThatCannotBeSavedIsToldOnTheNoticeLine)
{
    PanelFixture f;
    // Forces a complete save: flush starts the delayed write now, waitForFinished blocks until the
    // worker is done, and processEvents delivers what was queued for the main thread. In another
    // order the wait could end before the write had begun.
    const auto settle = [&] {
        f.conversations.saveDebouncer().flush();
        f.conversations.runningSave().waitForFinished();
        QCoreApplication::processEvents();
    };
    // Finishes any save left from setting up the fixture, so it cannot run into the full disk
    // below and be taken for the failure under test.
    settle();
    QLabel *notice = f.bar().saveProblemLabel();
    EXPECT_FALSE(notice->isVisible());
    {
        // The disk counts as full until this scope ends. settle() is called inside it, so the
        // write is tried, and fails, while the condition still holds.
        const FullDisk full;
        QTest::keyClicks(f.bar().prompt(), QStringLiteral("Remember this"));
        f.bar().sendButton()->click();
        settle();
    }
    // The worker's report reaches the main thread a moment after the write.
    ASSERT_TRUE(waitUntil([&] { return notice->isVisible(); }, 60000));
    // Whole, on as many lines as the panel's width needs: the cause is the point.
    EXPECT_EQ(notice->text(), QStringLiteral("The conversation could not be saved. Insufficient disk space: "
                                             "“conversations.json” could not be written."));
    EXPECT_TRUE(notice->wordWrap());
    // The layout needs some event loop turns to give a wrapping label its full height. Until then
    // the last lines would be cut off.
    ASSERT_TRUE(waitUntil([&] { return notice->height() >= notice->heightForWidth(notice->width()); }));
    EXPECT_GE(notice->height(), 2 * notice->fontMetrics().height()) << "longer than the panel is wide: it wraps";
    EXPECT_FALSE(f.bar().errorLabel()->isVisible());

    // The next change writes everything, and the line clears.
    f.bar().stopButton()->click();
    QTest::keyClicks(f.bar().prompt(), QStringLiteral("And this"));
    f.bar().sendButton()->click();
    settle();
    EXPECT_TRUE(waitUntil([&] { return !notice->isVisible(); }, 60000)) << notice->text().toStdString();
    // Reads the file back from disk: it must hold the same messages as the model, including the
    // one whose own save failed, so a cleared notice really means nothing was lost.
    EXPECT_EQ(ConversationFile::load(f.dir.filePath(QStringLiteral("data"))).conversations.first().messages,
              f.messages(*f.model));
}
