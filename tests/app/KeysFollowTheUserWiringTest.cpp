// Keys go where the user types: into the document a command just opened,
// and into the editor the user was in while the window's columns give way
// and come back. Keys are typed as the window system delivers them: to the
// window it holds the keyboard for, which hands them to its focus widget.
#include "FirstLaunch.h"
#include "SharedVaultClosedAtEnd.h"
#include "ShownDocumentWindow.h"

#include "ai/panel/ChatEmptyStateGuide.h"
#include "ai/panel/ChatInputBar.h"
#include "ai/panel/ChatPromptEditor.h"
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"
#include "chrome/SpotlightAnchors.h"
#include "chrome/ToolbarView.h"
#include "onboarding/WelcomeView.h"
#include "style/PaneToolbarButton.h"
#include "window/ContentRow.h"
#include "window/DocumentAutoSave.h"
#include "window/EditorPane.h"
#include "window/PaneLayout.h"
#include "window/PreviewPane.h"
#include "window/WelcomeDecision.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QMenuBar>
#include <QTabWidget>
#include <QTest>

namespace {

void typeInto(QWidget *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window->windowHandle(), c.toLatin1());
}

// Keys the window system still delivers to `window` while another is on its
// way to being active: to its focus widget, with no turn of the event loop
// in between (in which the new window would become active).
void typeBeforeActivation(QWidget *window, const QString &text)
{
    QTest::keyClicks(window->focusWidget() ? window->focusWidget() : window, text);
}

QString fileText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString writeNote(const QTemporaryDir &dir, const QString &text)
{
    const QString path = dir.filePath(QStringLiteral("note.md"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) != text.toUtf8().size())
        return {};
    return path;
}

// A click into the editor of `view`, as a user starts typing in a note.
void clickInto(MainWindowView *view)
{
    ASSERT_TRUE(waitUntil([&] { return view->editorCoordinator() && view->editorPane()->isVisible(); }));
    HighlightingTextView *text = view->editorCoordinator()->textView();
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, QPoint(60, 12));
    ASSERT_TRUE(waitUntil([&] { return text->hasFocus(); }));
}

// A window 1200 px wide with the AI column open and the user typing in its
// editor: the column, and the toolbar whose side-column buttons are pressed.
struct AIColumnOpen
{
    ContentRow *row = nullptr;
    AIPanelView *panel = nullptr;
    ToolbarView *toolbar = nullptr;

    PaneToolbarButton *button(const QString &anchor) const
    {
        return qobject_cast<PaneToolbarButton *>(toolbar->anchors().widget(anchor));
    }
};

void openAIColumnWide(ShownDocumentWindow &shown, AIColumnOpen &open)
{
    shown.window->resize(1200, 800);
    open.row = shown.view->contentRow();
    ASSERT_TRUE(waitUntil([&] { return open.row->width() > 1100; }));
    open.panel = shown.openAIPanel();
    ASSERT_NE(open.panel, nullptr);
    open.toolbar = shown.view->findChild<ToolbarView *>();
    ASSERT_TRUE(open.toolbar);
    ASSERT_TRUE(open.button(QStringLiteral("toolbar.vault")) && open.button(QStringLiteral("toolbar.ai")));
    clickInto(shown.view);
}

QAction *windowItem(DocumentWindow *window, const QString &text)
{
    for (QAction *action : window->menuBar()->actions()) {
        if (!action->menu() || action->text() != QStringLiteral("&Window"))
            continue;
        for (QAction *item : action->menu()->actions())
            if (item->text() == text)
                return item;
    }
    return nullptr;
}

} // namespace

// Ctrl+N, as Ctrl+T, opens the new document as a tab of the window the user
// works in; what is typed at once, before the program draws anything, goes
// into it, and the note left behind keeps its text and its file.
TEST(KeysFollowTheUserWiringTest, KeysTypedRightAfterANewDocumentGoIntoIt)
{
    for (const Qt::Key key : {Qt::Key_N, Qt::Key_T}) {
        ShownDocumentWindow shown;
        const QString path = writeNote(shown.dir, QStringLiteral("# Note\n"));
        ASSERT_FALSE(path.isEmpty());
        MainWindowView *note = shown.delegate.openFile(path);
        ASSERT_NE(note, nullptr);
        // The new tab opens with the AI panel the note shows, one turn of
        // the event loop after it appears: the panel must not take the keys.
        ASSERT_TRUE(waitUntil([&] { return note->editorCoordinator() != nullptr; }));
        note->sideColumn()->openAIPanel();
        ASSERT_TRUE(waitUntil([&] { return note->contentRow()->sideColumn()->isVisible(); }));
        clickInto(note);

        QTest::keyClick(shown.window->windowHandle(), key, Qt::ControlModifier);
        typeInto(shown.window, QStringLiteral("typed at once"));

        EXPECT_EQ(shown.delegate.windows().size(), 1) << key;
        EXPECT_EQ(shown.window->tabCount(), 3) << key;
        MainWindowView *made = shown.window->currentView();
        ASSERT_NE(made, note) << key;
        EXPECT_EQ(made->text(), QStringLiteral("typed at once")) << key;
        ASSERT_TRUE(waitUntil([&] { return made->contentRow()->sideColumn()->isVisible(); })) << key;
        typeInto(shown.window, QStringLiteral(" and on"));
        EXPECT_EQ(made->text(), QStringLiteral("typed at once and on")) << key;
        EXPECT_EQ(note->text(), QStringLiteral("# Note\n")) << key;
        EXPECT_FALSE(note->state()->hasUnsavedChanges()) << key;
        EXPECT_EQ(fileText(path), QStringLiteral("# Note\n")) << key;
    }
}

// Where a new window still opens (here a tab moved to a window of its own),
// the window system keeps delivering the keys to the old window until it
// activates the new one: they go to the document that moved, never to the
// one left behind. Once the new window is active, or the user clicks back
// into the old one, each window takes its own keys again.
TEST(KeysFollowTheUserWiringTest, KeysTypedBeforeANewWindowIsActiveGoIntoIt)
{
    ShownDocumentWindow shown;
    const QString path = writeNote(shown.dir, QStringLiteral("# Note\n"));
    ASSERT_FALSE(path.isEmpty());
    MainWindowView *note = shown.delegate.openFile(path);
    ASSERT_NE(note, nullptr);
    shown.window->tabs()->setCurrentWidget(shown.view);
    clickInto(shown.view);
    typeInto(shown.window, QStringLiteral("moving "));
    ASSERT_EQ(shown.view->text(), QStringLiteral("moving "));

    QAction *move = windowItem(shown.window, QStringLiteral("Move Tab to New Window"));
    ASSERT_NE(move, nullptr);
    move->trigger();
    ASSERT_EQ(shown.delegate.windows().size(), 2);
    DocumentWindow *made = shown.delegate.windows().constLast();
    ASSERT_EQ(made->currentView(), shown.view);
    ASSERT_EQ(shown.window->currentView(), note);
    // The window system has not moved the keyboard yet.
    ASSERT_FALSE(made->isActiveWindow());
    ASSERT_TRUE(shown.window->isActiveWindow());
    typeBeforeActivation(shown.window, QStringLiteral("away"));
    ASSERT_FALSE(made->isActiveWindow());
    EXPECT_EQ(shown.view->text(), QStringLiteral("moving away"));
    EXPECT_EQ(note->text(), QStringLiteral("# Note\n"));
    EXPECT_FALSE(note->state()->hasUnsavedChanges());

    // Active, the new window takes its keys itself.
    ASSERT_TRUE(waitUntil([&] { return made->isActiveWindow(); }));
    typeInto(made, QStringLiteral("!"));
    EXPECT_EQ(shown.view->text(), QStringLiteral("moving away!"));

    // Back in the old window, its keys are its own again.
    shown.window->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return shown.window->isActiveWindow(); }));
    clickInto(note);
    typeInto(shown.window, QStringLiteral("x"));
    EXPECT_EQ(note->text().size(), QStringLiteral("# Note\nx").size());
    EXPECT_EQ(shown.view->text(), QStringLiteral("moving away!"));
}

// The user types in the editor while the window narrows until the AI panel
// gives way and widens until it comes back: every key lands in the note, the
// prompt stays empty, and the panel shows again where there is room for it.
TEST(KeysFollowTheUserWiringTest, NarrowingAndWideningLeaveTheKeysInTheEditor)
{
    ShownDocumentWindow shown;
    shown.window->resize(1200, 800);
    AIPanelView *panel = shown.openAIPanel();
    ASSERT_NE(panel, nullptr);
    ChatPromptEditor *prompt = panel->inputBar()->prompt();
    ContentRow *row = shown.view->contentRow();
    clickInto(shown.view);

    QString typed;
    const struct
    {
        int width;
        bool panelShows;
    } steps[] = {{1200, true}, {640, true}, {480, false}, {1200, true}, {480, false}, {1600, true}};
    for (const auto &step : steps) {
        shown.window->resize(step.width, 800);
        ASSERT_TRUE(waitUntil([&] { return row->width() <= step.width && row->width() > step.width - 40; }))
            << step.width << ": " << row->width();
        ASSERT_TRUE(waitUntil([&] { return panel->isVisible() == step.panelShows; })) << step.width;
        const QString word = QStringLiteral("w%1 ").arg(step.width);
        typeInto(shown.window, word);
        typed += word;
        EXPECT_TRUE(shown.view->editorCoordinator()->textView()->hasFocus()) << step.width;
    }
    EXPECT_EQ(shown.view->text(), typed);
    EXPECT_TRUE(prompt->toPlainText().isEmpty()) << prompt->toPlainText().toStdString();

    // A pane maximised and restored brings the panel back the same way.
    shown.view->state()->setIsEditorMaximized(true);
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    shown.view->state()->setIsEditorMaximized(false);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    typeInto(shown.window, QStringLiteral("end"));
    EXPECT_EQ(shown.view->text(), typed + QStringLiteral("end"));
    EXPECT_TRUE(prompt->toPlainText().isEmpty());

    // Asked for by the user, the panel takes the keys.
    shown.view->sideColumn()->hideSideColumn();
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    QTest::keyClick(shown.window->windowHandle(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return prompt->hasFocus(); }));
}

// A column the user asks for shows in a window half a small screen wide:
// the preview gives way for it, and the editor keeps its room beside it.
TEST(KeysFollowTheUserWiringTest, AColumnAskedForShowsIn640Pixels)
{
    for (const int width : {1600, 1200, 960, 640}) {
        ShownDocumentWindow shown;
        shown.window->resize(width, 800);
        ContentRow *row = shown.view->contentRow();
        ASSERT_TRUE(waitUntil([&] { return row->width() <= width && row->width() > width - 40; })) << width;
        AIPanelView *panel = shown.openAIPanel();
        ASSERT_NE(panel, nullptr) << width;
        const QRect side = row->sideColumn()->geometry();
        const QRect editor = shown.view->editorPane()->geometry();
        EXPECT_TRUE(row->sideColumn()->isVisible()) << width;
        EXPECT_TRUE(shown.view->editorPane()->isVisible()) << width;
        EXPECT_FALSE(side.intersects(editor)) << width;
        EXPECT_GE(side.left(), 0) << width;
        EXPECT_LE(qMax(side.right(), editor.right()), row->width()) << width;
        EXPECT_GE(editor.width(), int(PaneLayout::narrowestPaneWidth)) << width;
        EXPECT_GE(side.width(), int(PaneLayout::sidebarMinWidth)) << width;
        // The panel's guide fits the column: nothing of it is cut at the edge.
        for (ChatEmptyStateGuide *guide : panel->findChildren<ChatEmptyStateGuide *>()) {
            if (guide->isVisible())
                EXPECT_LE(guide->widget()->minimumSizeHint().width(), guide->viewport()->width()) << width;
        }
        // The preview shows where the split still fits beside the column.
        EXPECT_EQ(shown.view->previewPane()->isVisible(), width >= 1200) << width;

        // The vault's tab shows the same way.
        shown.view->sideColumn()->toggleVault();
        ASSERT_TRUE(waitUntil([&] { return !panel->isVisible() && row->sideColumn()->isVisible(); })) << width;
    }
}

// Narrower than the side column and the narrowest editor, a column the user
// asks for takes the row, and closed gives it back to the editor; a column
// open as the window narrows gives way instead, leaving the editor and the
// keys where they are.
TEST(KeysFollowTheUserWiringTest, AColumnAskedForInANarrowWindowTakesTheRow)
{
    ShownDocumentWindow shown;
    ContentRow *row = shown.view->contentRow();
    AIPanelView *panel = shown.openAIPanel();
    ASSERT_NE(panel, nullptr);
    clickInto(shown.view);
    shown.window->resize(480, 800);
    ASSERT_TRUE(waitUntil([&] { return row->width() <= 480 && !panel->isVisible(); })) << row->width();
    EXPECT_TRUE(shown.view->editorPane()->isVisible());
    typeInto(shown.window, QStringLiteral("narrow"));
    EXPECT_EQ(shown.view->text(), QStringLiteral("narrow"));

    // Closed and asked for again, at this width.
    shown.view->sideColumn()->hideSideColumn();
    QTest::keyClick(shown.window->windowHandle(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return panel->isVisible(); }));
    EXPECT_FALSE(shown.view->editorPane()->isVisible());
    EXPECT_LE(row->sideColumn()->geometry().right(), row->width());
    EXPECT_GE(row->sideColumn()->width(), row->width() - 20);
    EXPECT_TRUE(waitUntil([&] { return panel->inputBar()->prompt()->hasFocus(); }));

    // Closed with its own button: the editor is back.
    shown.view->sideColumn()->hideSideColumn();
    ASSERT_TRUE(waitUntil([&] { return shown.view->editorPane()->isVisible() && !panel->isVisible(); }));
    clickInto(shown.view);
    typeInto(shown.window, QStringLiteral("!"));
    EXPECT_EQ(shown.view->text().size(), 7);
}

// A column open as the window narrows gives way to the editor, and its
// toolbar button goes dark with it; one press of a column's button (or of
// the AI key) then shows the column asked for, taking the row, lit while it
// shows; the next press closes it and gives the editor back.
TEST(KeysFollowTheUserWiringTest, OnePressShowsAColumnThatGaveWay)
{
    const struct
    {
        const char *press;
        bool vault; // the column asked for shows the vault, else the AI panel
    } cases[] = {{"toolbar.vault", true}, {"toolbar.ai", false}, {"Ctrl+Shift+A", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.press);
        ShownDocumentWindow shown;
        AIColumnOpen open;
        ASSERT_NO_FATAL_FAILURE(openAIColumnWide(shown, open));
        ContentRow *row = open.row;
        AIPanelView *panel = open.panel;
        ToolbarView *toolbar = open.toolbar;
        PaneToolbarButton *vaultButton = open.button(QStringLiteral("toolbar.vault"));
        PaneToolbarButton *aiButton = open.button(QStringLiteral("toolbar.ai"));
        EXPECT_TRUE(aiButton->isActive());

        shown.window->resize(340, 800);
        ASSERT_TRUE(waitUntil([&] { return row->width() <= 340 && !panel->isVisible(); })) << row->width();
        EXPECT_TRUE(shown.view->editorPane()->isVisible());
        EXPECT_TRUE(waitUntil([&] { return !aiButton->isActive() && !vaultButton->isActive(); }));

        const auto press = [&] {
            if (QString::fromLatin1(c.press).startsWith(QStringLiteral("toolbar.")))
                QTest::mouseClick(toolbar->anchors().widget(QString::fromLatin1(c.press)), Qt::LeftButton);
            else
                QTest::keyClick(shown.window->windowHandle(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        };
        SlotHost *column = c.vault ? shown.view->sideColumnView()->filesContent() : shown.view->sideColumnView()->aiContent();
        press();
        ASSERT_TRUE(waitUntil([&] { return row->sideColumn()->isVisible() && column->isVisible(); }));
        EXPECT_FALSE(shown.view->editorPane()->isVisible());
        EXPECT_GE(row->sideColumn()->width(), row->width() - 20);
        EXPECT_EQ(vaultButton->isActive(), c.vault);
        EXPECT_TRUE(aiButton->isActive());

        press();
        ASSERT_TRUE(waitUntil([&] { return !row->sideColumn()->isVisible(); }));
        EXPECT_TRUE(shown.view->editorPane()->isVisible());
        EXPECT_FALSE(vaultButton->isActive());
        EXPECT_FALSE(aiButton->isActive());
    }
}

// Ctrl+Shift+A does what the toolbar's AI button does: over the vault it
// shows the AI tab, on the AI tab it closes the column; in a wide window and
// in one so narrow that the column takes the row.
TEST(KeysFollowTheUserWiringTest, CtrlShiftAShowsTheAITabOverTheVault)
{
    for (const int width : {1200, 340}) {
        SCOPED_TRACE(width);
        ShownDocumentWindow shown;
        AIColumnOpen open;
        ASSERT_NO_FATAL_FAILURE(openAIColumnWide(shown, open));
        ContentRow *row = open.row;
        PaneToolbarButton *aiButton = open.button(QStringLiteral("toolbar.ai"));
        if (width != 1200) {
            shown.window->resize(width, 800);
            ASSERT_TRUE(waitUntil([&] { return row->width() <= width && !open.panel->isVisible(); })) << row->width();
        }

        // Files: the vault shows (in the narrow window it takes the row).
        SlotHost *vault = shown.view->sideColumnView()->filesContent();
        SlotHost *ai = shown.view->sideColumnView()->aiContent();
        QTest::mouseClick(open.button(QStringLiteral("toolbar.vault")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return vault->isVisible() && !ai->isVisible(); }));
        if (width == 1200)
            clickInto(shown.view);

        for (int press = 1; press <= 4; ++press) {
            SCOPED_TRACE(press);
            QTest::keyClick(shown.window->windowHandle(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
            const bool shows = press % 2 == 1;
            ASSERT_TRUE(waitUntil([&] {
                return ai->isVisible() == shows && row->sideColumn()->isVisible() == shows && !vault->isVisible();
            }));
            EXPECT_EQ(shown.view->state()->activeSidebarTabRaw(), SideColumnController::aiTab);
            EXPECT_TRUE(waitUntil([&] { return aiButton->isActive() == shows; }));
            if (!shows) {
                EXPECT_TRUE(shown.view->editorPane()->isVisible());
            }
        }
    }
}

// Right after Get Started on the welcome sheet the user types at once: the
// guide opens a moment later and takes every key typed since the click,
// those typed before it opened included, at the start of its body; the
// untitled document gets none, and the guide's front matter stays as it was
// in its file. An installed guide that cannot be edited leaves them all in
// the untitled document. Never does a key reach a panel out of sight.
TEST(KeysFollowTheUserWiringTest, KeysTypedAfterGetStartedLandInOneDocument)
{
    const QString frontMatter = QStringLiteral("---\ntitle: Guide\n---\n");
    const QString body = QStringLiteral("\n# Guide\n\nRead me.\n");
    for (const bool vaultCopy : {true, false}) {
        SCOPED_TRACE(vaultCopy ? "the vault's guide" : "the installed guide");
        QTemporaryDir vault;
        SharedVaultClosedAtEnd closeVault;
        const QString guidePath = vault.filePath(QStringLiteral("tallowPress Guide.md"));
        if (vaultCopy) {
            QFile file(guidePath);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write((frontMatter + body).toUtf8());
            file.close();
            VaultManager::shared().openVault(QUrl::fromLocalFile(vault.path()));
            ASSERT_TRUE(waitUntil([] { return !VaultManager::shared().isScanning(); }, 20000));
        }
        startAsFirstLaunch();
        WelcomeDecision::thisLaunch() = {};
        ShownDocumentWindow shown;
        WelcomeView *sheet = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (sheet = shown.view->findChild<WelcomeView *>()) && sheet->isVisible(); }));
        // A new user's window opens its AI panel behind the sheet a moment
        // later: the sheet keeps the keys.
        ASSERT_TRUE(waitUntil([&] { return shown.view->contentRow()->sideColumn()->isVisible(); }));
        EXPECT_TRUE(sheet->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == sheet);

        QTest::mouseClick(sheet->footerButton(WelcomeModel::Button::getStarted), Qt::LeftButton);
        typeInto(shown.window, QStringLiteral("First words "));
        MainWindowView *guide = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            guide = shown.window->currentView();
            return guide != shown.view && guide->editorCoordinator();
        }));
        EXPECT_EQ(QApplication::focusWidget(), guide->editorCoordinator()->textView());
        typeInto(shown.window, QStringLiteral("typed at once"));
        if (!vaultCopy) {
            // Space in the read-only guide opens nothing.
            QTest::keyClick(shown.window->windowHandle(), Qt::Key_Space);
            EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
            EXPECT_EQ(QApplication::focusWidget(), guide->editorCoordinator()->textView());
            EXPECT_TRUE(guide->isReadOnly());
            EXPECT_EQ(shown.view->text(), QStringLiteral("First words "));
            continue;
        }
        EXPECT_EQ(shown.view->text(), QString());
        EXPECT_EQ(guide->text(), frontMatter + QStringLiteral("First words typed at once") + body);
        // Saved, its front matter comes first as before.
        guide->autoSave()->saveSoon();
        EXPECT_TRUE(waitUntil([&] { return fileText(guidePath) == guide->text(); }, 60000))
            << fileText(guidePath).toStdString();
    }
}
