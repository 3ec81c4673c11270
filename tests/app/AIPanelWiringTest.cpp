// The AI panel in a freshly made window, driven by keys and clicks: the
// shortcut opens it with the focus in the prompt, Enter sends to the server,
// Escape stops, the side switch moves the column and close hides it; a note
// dragged from the Files tab onto the prompt is attached and sent.
#include "ai/engine/AIChatViewModel.h"
#include "ai/engine/LLMSettings.h"
#include "ai/panel/AIPanelHeader.h"
#include "ai/panel/AIPanelView.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "style/PaneToolbarButton.h"
#include "vault/VaultFile.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"

#include "LoopbackHttpServer.h"
#include "SharedVaultClosedAtEnd.h"
#include "VaultRows.h"
#include "ShownDocumentWindow.h"

#include <QDrag>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include <memory>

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

namespace {

bool writeNote(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// What dragging `row` of the sidebar's list carries, dragged as a user does:
// pressed, then moved past the drag distance.
std::unique_ptr<QMimeData> dragFrom(VaultFileListView *list, const QModelIndex &row)
{
    auto carried = std::make_unique<QMimeData>();
    QWidget *viewport = list->viewport();
    const QPoint at = list->visualRect(row).center();
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, at);
    const QPoint away = at + QPoint(QApplication::startDragDistance() + 8, 3);
    QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    if (const QDrag *drag = list->findChild<QDrag *>()) {
        for (const QString &format : drag->mimeData()->formats())
            carried->setData(format, drag->mimeData()->data(format));
    }
    // The drag takes the release where the drop is, never on the row (a
    // release there would be a click, which opens the note).
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(at.x(), viewport->height() - 2));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return carried;
}

// A drag over the window as the windowing system hands it over: the window
// finds the widget under each point.
struct WindowDrag
{
    QWindow *handle;
    QWidget *window;
    const QMimeData *data;

    static QPoint centreOf(QWidget *window, QWidget *widget)
    {
        return widget->mapTo(window, widget->rect().center());
    }
    bool enter(QWidget *over) const
    {
        QDragEnterEvent event(centreOf(window, over), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
        return event.isAccepted();
    }
    bool move(QWidget *over) const
    {
        QDragMoveEvent event(centreOf(window, over), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
        return event.isAccepted();
    }
    bool drop(QWidget *over) const
    {
        QDropEvent event(QPointF(centreOf(window, over)), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
        return event.isAccepted();
    }
};

} // namespace

// A note dragged from the Files tab, rested on the AI tab and dropped on the
// prompt is attached as a file dropped from outside is (a chip, and its text
// goes with the next question) instead of typing its wikilink; a drag naming
// a file outside the vault attaches nothing.
TEST(AIPanelWiringTest, ANoteDraggedFromTheFilesTabOntoThePromptIsAttached)
{
    SharedVaultClosedAtEnd vaultClosed;
    LoopbackHttpServer server;
    LoopbackHttpServer::Script answers;
    answers.headers = {{"Content-Type", "text/event-stream"}};
    answers.pieces = {"data: {\"choices\":[{\"delta\":{\"content\":\"Read it.\"}}]}\n\n", "data: [DONE]\n\n"};
    server.route("/v1/chat/completions", answers);
    LLMSettings(UserDefaults::standard()).setBaseURL(server.origin() + QStringLiteral("/v1"));
    UserDefaults::standard().setValue(LLMSettings::modelNameKey, QStringLiteral("loopback-model"));

    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Notes");
    ASSERT_TRUE(writeNote(root + QStringLiteral("/Projects/v3.md"), "# Third\n\nThe beds face south-west.\n"));
    ASSERT_TRUE(writeNote(root + QStringLiteral("/v1.md"), "# First\n"));
    ASSERT_TRUE(writeNote(dir.filePath(QStringLiteral("secret.md")), "Never sent.\n"));
    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(root));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning() && vault.vaultFiles().size() == 2; }, 20000));

    ShownDocumentWindow w;
    w.view->sideColumn()->showSideColumn(SideColumnController::filesTab);
    auto *sidebar = qobject_cast<VaultSidebarView *>(w.view->sideColumnView()->filesContent()->content());
    ASSERT_TRUE(sidebar);
    VaultFileListView *list = sidebar->fileList();
    ASSERT_TRUE(waitUntil([&] {
        return list->isVisible() && findRow(list->listModel(), QStringLiteral("v3")).isValid();
    }, 20000));
    const QModelIndex row = findRow(list->listModel(), QStringLiteral("v3"));
    list->scrollTo(row);
    const std::unique_ptr<QMimeData> carried = dragFrom(list, row);
    ASSERT_EQ(carried->text(), QStringLiteral("[[v3]]"));
    ASSERT_EQ(w.window->views().size(), 1);

    auto *panel = qobject_cast<AIPanelView *>(w.view->sideColumnView()->aiContent()->content());
    ASSERT_TRUE(panel);
    const WindowDrag drag{w.window->windowHandle(), w.window, carried.get()};
    ASSERT_TRUE(drag.handle);
    QWidget *aiTab = w.view->sideColumnView()->aiButton();
    ASSERT_TRUE(waitUntil([&] { return aiTab->isVisible(); }));
    drag.enter(aiTab);
    drag.move(aiTab);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    ChatPromptEditor *prompt = panel->inputBar()->prompt();
    EXPECT_TRUE(drag.move(prompt->viewport()));
    EXPECT_TRUE(drag.drop(prompt->viewport()));

    AIChatViewModel &chat = *w.view->chat();
    ASSERT_TRUE(waitUntil([&] { return chat.attachedFiles().size() == 1; }, 20000));
    EXPECT_EQ(chat.attachedFiles().first().name, QStringLiteral("v3.md"));
    EXPECT_TRUE(prompt->toPlainText().isEmpty());
    QAbstractButton *chip = nullptr;
    for (auto *button : panel->inputBar()->fileChips()->findChildren<QAbstractButton *>())
        if (button->accessibleName() == QStringLiteral("Remove v3.md"))
            chip = button;
    ASSERT_TRUE(chip);
    EXPECT_TRUE(waitUntil([&] { return chip->isVisible(); }));

    // A drag that names a file outside the vault is not an attachment.
    QMimeData forged;
    forged.setData(vaultFileMimeType, "../secret.md");
    const WindowDrag outside{drag.handle, w.window, &forged};
    outside.enter(prompt->viewport());
    EXPECT_FALSE(outside.drop(prompt->viewport()));
    EXPECT_FALSE(chat.isAttaching());
    EXPECT_EQ(chat.attachedFiles().size(), 1);

    prompt->setFocus();
    QTest::keyClicks(prompt, QStringLiteral("What does it say?"));
    QTest::keyClick(prompt, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }, 20000));
    const QByteArray body = server.requests().first().body;
    EXPECT_TRUE(body.contains("The beds face south-west.")) << body.constData();
    EXPECT_FALSE(body.contains("Never sent."));
    EXPECT_TRUE(waitUntil([&] { return !chat.isLoading(); }, 20000));
}
