/*
 * Runs the files sidebar and the preview of real document windows against the one vault the
 * process shares. Each test writes notes into a temporary folder, opens or closes that folder
 * through VaultManager::shared(), and then reads what the windows show. The first goes from the
 * sidebar's rows to the tab a click opens, then through a rescan to the closed vault; the second
 * follows one note's rendered page. Scanning and rendering finish later than the calls that start
 * them, so waitUntil polls before such results are read. The vault outlives a single test, so both
 * close it in their last steps.
 */
#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"

#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"
#include "vault/VaultManager.h"
#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/VaultSidebarView.h"
#include "window/MainWindowView.h"
#include "window/SideColumnController.h"
#include "window/SideColumnView.h"
#include "window/SlotHost.h"
#include "window/WindowState.h"

#include "SharedVaultClosedAtEnd.h"
#include "VaultRows.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// True only if the file opened and took every byte. The file is closed on return, so a vault
// opened afterwards reads the whole note.
bool writeNote(const QString &path, const QByteArray &content)
{
    // QFile::open creates a file but not the folders above it; if they can't be made, the open
    // below fails and reports it.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// Null when the slot holds nothing or some other widget, as qobject_cast gives null for both.
VaultSidebarView *sidebarOf(MainWindowView *view)
{
    return qobject_cast<VaultSidebarView *>(view->sideColumnView()->filesContent()->content());
}

} // namespace

// The "Files" tab of every document window holds a sidebar over the one
// shared vault; a note clicked there opens in a tab that shows the vault too.
TEST(VaultSidebarWiringTest, TheFilesTabBrowsesAndOpensTheSharedVault)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    // The canonical path has symbolic links resolved, so later comparisons by path hold. It is
    // taken of the temporary folder because canonicalFilePath() is empty for a path that does not
    // exist yet, as Notes does not.
    const QString root = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Notes");
    ASSERT_TRUE(writeNote(root + QStringLiteral("/Projects/Plan.md"), "# Plan\n[[Inbox]]\n"));
    ASSERT_TRUE(writeNote(root + QStringLiteral("/Inbox.md"), "# Inbox\n"));
    const QString outside = dir.filePath(QStringLiteral("outside.md"));
    ASSERT_TRUE(writeNote(outside, "# Outside\n"));

    VaultManager &vault = VaultManager::shared();
    vault.openVault(QUrl::fromLocalFile(root));
    // The count is asked along with isScanning(), so an idle manager that has no result yet does
    // not pass. The two files are Plan.md and Inbox.md; outside.md lies beside the root, not below
    // it.
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning() && vault.vaultFiles().size() == 2; }, 20000));

    {
        // The vault is open before a window exists, so the sidebar has to pick it up as it is
        // built; the second test takes the opposite order.
        AppDelegate delegate(defaults);
        delegate.setErrorHandler([](const QString &, const QString &) {});
        MainWindowView *first = delegate.openFiles({outside}).first();
        first->sideColumn()->showSideColumn(SideColumnController::filesTab);
        VaultSidebarView *sidebar = sidebarOf(first);
        ASSERT_NE(sidebar, nullptr);
        ASSERT_TRUE(waitUntil([&] { return sidebar->isVisible(); }));
        ASSERT_TRUE(sidebar->isShowingVault());
        EXPECT_EQ(sidebar->statusLine()->text(), QStringLiteral("2 files"));
        const VaultListModel *model = sidebar->fileList()->listModel();
        const QModelIndex projects = findRow(model, QStringLiteral("Projects"));
        ASSERT_TRUE(projects.isValid());
        // Only Plan.md lies in Projects; Inbox.md sits at the root and is not counted here.
        EXPECT_EQ(model->rowAt(projects)->fileCount, 1);

        // The window's own document is the active file; it lies outside the vault.
        ASSERT_TRUE(waitUntil([&] { return !sidebar->activeFileURL().isEmpty(); }));
        EXPECT_EQ(sidebar->activeFileURL(), QUrl::fromLocalFile(outside));
        EXPECT_FALSE(sidebar->isActiveFileInVault());

        // The clicked note is marked at once; the window's own document comes
        // back with the next activation of its window.
        QList<QUrl> marked;
        // Each change is kept in a list, because the mark can go back to the window's own document
        // before a poll looks; asking for the current value could miss it.
        QObject::connect(sidebar, &VaultSidebarView::activeFileURLChanged, sidebar,
                         [&] { marked.append(sidebar->activeFileURL()); });
        sidebar->fileList()->activateRow(findRow(model, QStringLiteral("Plan")));
        // Looked up with no wait between, so activating a row must register the document before it
        // returns.
        MainWindowView *plan = delegate.documents().documentForPath(root + QStringLiteral("/Projects/Plan.md"));
        ASSERT_NE(plan, nullptr);
        ASSERT_TRUE(waitUntil([&] { return plan->state()->showSidebar(); }));
        EXPECT_EQ(plan->state()->activeSidebarTabRaw(), SideColumnController::filesTab);
        EXPECT_TRUE(sidebarOf(plan)->isShowingVault());
        ASSERT_TRUE(waitUntil([&] { return marked.contains(QUrl::fromLocalFile(plan->filePath())); }));

        // Rescan shows its progress in every window until the result comes.
        sidebar->rescanVault();
        // No events are processed since the call, so the text must change within rescanVault(),
        // and in the other tab's sidebar too.
        EXPECT_EQ(sidebarOf(plan)->statusLine()->text(), QStringLiteral("Scanning..."));
        ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }, 20000));
        EXPECT_EQ(sidebarOf(plan)->statusLine()->text(), QStringLiteral("2 files"));

        vault.closeVault();
        // Read at once as well: both sidebars must have let go of the vault when closeVault()
        // returns.
        EXPECT_FALSE(sidebar->isShowingVault());
        EXPECT_FALSE(sidebarOf(plan)->isShowingVault());
        // No view goes into the delegate's teardown marked as unsaved.
        for (DocumentWindow *window : delegate.windows()) {
            for (MainWindowView *view : window->views())
                view->state()->setHasUnsavedChanges(false);
        }
    }
}

// An open note's embeds are resolved in the vault: opening one shows them
// without a refresh by hand, closing it shows them missing again.
TEST(VaultSidebarWiringTest, AnOpenNotesEmbedsFollowTheVaultOpeningAndClosing)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    const QString root = QFileInfo(dir.path()).canonicalFilePath() + QStringLiteral("/Notes");
    ASSERT_TRUE(writeNote(root + QStringLiteral("/Inbox.md"), "# Inbox\n\nEmbedded words\n"));
    const QString outside = dir.filePath(QStringLiteral("outside.md"));
    ASSERT_TRUE(writeNote(outside, "# Outside\n\n![[Inbox]]\n"));
    // Declared before the delegate, so it is destroyed after it.
    SharedVaultClosedAtEnd closedAtEnd;
    VaultManager &vault = VaultManager::shared();
    // The page has to start with no vault, whatever ran before in this process.
    vault.closeVault();

    AppDelegate delegate(defaults);
    delegate.setErrorHandler([](const QString &, const QString &) {});
    MainWindowView *view = delegate.openFiles({outside}).first();
    const auto page = [view] { return view->viewModel()->renderedHTML(); };
    // The missing state is waited for first; otherwise the checks below could not tell a change
    // from a page not yet rendered.
    ASSERT_TRUE(waitUntil([&] { return page().contains(QStringLiteral("(not found)")); }, 20000));

    vault.openVault(QUrl::fromLocalFile(root));
    EXPECT_TRUE(waitUntil([&] { return page().contains(QStringLiteral("Embedded words")); }, 20000));
    EXPECT_FALSE(page().contains(QStringLiteral("(not found)")));

    vault.closeVault();
    EXPECT_TRUE(waitUntil([&] { return page().contains(QStringLiteral("(not found)")); }, 20000));
    view->state()->setHasUnsavedChanges(false);
}
