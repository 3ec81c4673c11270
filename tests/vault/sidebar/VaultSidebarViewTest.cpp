/*
 * Drives the whole sidebar as a user would, on vault folders in a temporary directory, and reads
 * back what it shows and what it asks to have opened. Rows are found by name, then activated or
 * dragged, and opening goes to callbacks that only record the paths and URLs. A sidebar follows
 * the VaultManager it was given, so tests change files, then rescan or close the vault, and look
 * for the result in the sidebar. The menu, the help text and the list model are also called on
 * their own.
 */
#include "vault/sidebar/VaultSidebarView.h"

#include "vault/sidebar/VaultFileListView.h"
#include "vault/sidebar/VaultHeaderBar.h"
#include "vault/sidebar/VaultListModel.h"
#include "vault/sidebar/VaultNoVaultView.h"
#include "vault/sidebar/VaultSyntaxHelp.h"
#include "platform/ElidingLabel.h"
#include "platform/OutsideText.h"

#include "QStringPrinter.h"
#include "SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include <fcntl.h>
#include <unistd.h>


TEST(VaultSidebarViewTest, TreeListsFoldersThenFilesWithCountsAndStatus)
{
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    sidebar.resize(280, 600);
    sidebar.show();
    ASSERT_TRUE(sidebar.isShowingVault());
    EXPECT_EQ(sidebar.statusLine()->text(), QStringLiteral("5 files"));

    const VaultListModel *model = sidebar.fileList()->listModel();
    // Files sort without regard to case: by character code "Inbox" would stand before "cat.png".
    EXPECT_EQ(topLevel(model), (QStringList{"Daily", "Projects", "cat.png", "Inbox"}));
    const QModelIndex projects = f.find(sidebar, QStringLiteral("Projects"));
    // The count takes in the whole subtree: Plan.md and Archive/Old.md.
    EXPECT_EQ(model->rowAt(projects)->fileCount, 2);
    EXPECT_EQ(model->rowAt(f.find(sidebar, QStringLiteral("Archive")))->fileCount, 1);
    // Subfolders come before the folder's own files.
    EXPECT_EQ(model->index(0, 0, projects).data().toString(), QStringLiteral("Archive"));
    EXPECT_EQ(model->index(1, 0, projects).data().toString(), QStringLiteral("Plan"));
    // Nothing has folded this folder, so it starts out expanded.
    EXPECT_TRUE(sidebar.fileList()->isExpanded(projects));

    // A drag carries the wikilink as text and nothing a file drop would take.
    std::unique_ptr<QMimeData> mime(model->mimeData({f.find(sidebar, QStringLiteral("Plan"))}));
    EXPECT_EQ(mime->text(), QStringLiteral("[[Plan]]"));
    EXPECT_FALSE(mime->hasUrls());

    QObject owner;
    QStringList texts;
    for (QAction *action : sidebar.fileList()->contextActions(f.find(sidebar, QStringLiteral("Plan")), &owner))
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"Reveal in File Manager", "-", "Copy Path", "Copy Wikilink"}));
    // A folder row offers no actions, not even the copying of its path.
    EXPECT_TRUE(sidebar.fileList()->contextActions(projects, &owner).isEmpty());
}

TEST(VaultSidebarViewTest, DraggingARowCarriesTheRowUnderThePointer)
{
    // The list keeps no selection: a drag must start from the pressed row.
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    sidebar.resize(280, 600);
    sidebar.show();
    VaultFileListView *list = sidebar.fileList();
    const struct
    {
        QString row;
        QString text; // none: no drag
    } cases[] = {
        {QStringLiteral("Plan"), QStringLiteral("[[Plan]]")},
        {QStringLiteral("cat.png"), QStringLiteral("![[cat.png]]")},
        {QStringLiteral("Daily"), QString()},
    };
    for (const auto &c : cases) {
        // A row inside a folded folder has no visible rectangle, so this also needs Projects to be
        // expanded.
        const QRect rect = list->visualRect(f.find(sidebar, c.row));
        ASSERT_TRUE(rect.isValid()) << c.row.toStdString();
        QWidget *viewport = list->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, rect.center());
        // Goes past startDragDistance(), because the view takes a shorter move for an unsteady
        // click and starts no drag.
        const QPoint away = rect.center() + QPoint(QApplication::startDragDistance() + 8, 3);
        // Built by hand so that buttons() reports the left button as held; without it the view
        // sees the pointer only hovering.
        QMouseEvent move(QEvent::MouseMove, away, viewport->mapToGlobal(away), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        // The finished drag waits to be deleted until the event loop runs.
        const QDrag *drag = list->findChild<QDrag *>();
        // A folder has no wikilink, so pressing and moving on it must leave no drag object at all.
        if (c.text.isEmpty()) {
            EXPECT_FALSE(drag) << c.row.toStdString();
        } else {
            ASSERT_TRUE(drag) << c.row.toStdString();
            EXPECT_EQ(drag->mimeData()->text(), c.text);
            EXPECT_FALSE(drag->mimeData()->hasUrls());
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, away);
        // No event loop runs here, so the deferred deletion is asked for by its event type. A drag
        // left over would be found again in the next case and make the folder row fail.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(list->findChild<QDrag *>());
    }
}

TEST(VaultSidebarViewTest, ClicksOpenNotesImagesAndFoldTheTree)
{
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    QStringList opened;
    QList<QUrl> external;
    sidebar.setDocumentOpener([&](const QString &path) { opened << path; });
    sidebar.setExternalOpener([&](const QUrl &url) { external << url; });
    // The window names no document, so the active file below can only come from the click.
    sidebar.setWindowDocumentLookup([] { return QString(); });
    sidebar.show();

    sidebar.fileList()->activateRow(f.find(sidebar, QStringLiteral("Plan")));
    EXPECT_EQ(opened, QStringList{f.temp.path(QStringLiteral("Projects/Plan.md"))});
    ASSERT_TRUE(waitUntil([&] { return !sidebar.activeFileURL().isEmpty(); }));
    EXPECT_EQ(sidebar.activeFileURL(), QUrl::fromLocalFile(f.temp.path(QStringLiteral("Projects/Plan.md"))));
    EXPECT_TRUE(sidebar.isActiveFileInVault());
    EXPECT_TRUE(sidebar.fileList()->listModel()->isActive(
        *sidebar.fileList()->listModel()->rowAt(f.find(sidebar, QStringLiteral("Plan")))));

    // Images go to the desktop's viewer, never to a document window.
    sidebar.fileList()->activateRow(f.find(sidebar, QStringLiteral("cat.png")));
    EXPECT_EQ(external, QList<QUrl>{QUrl::fromLocalFile(f.temp.path(QStringLiteral("cat.png")))});
    // Still only Plan.md: the image did not reach the document opener as well.
    EXPECT_EQ(opened.size(), 1);

    // A folder click folds it and flips its stored key.
    const QModelIndex archive = f.find(sidebar, QStringLiteral("Archive"));
    // The key is the folder's path within the vault, and the state is read through a static
    // method, so it does not belong to this manager.
    ASSERT_TRUE(VaultManager::isFolderExpanded(QStringLiteral("/Projects/Archive")));
    sidebar.fileList()->activateRow(archive);
    EXPECT_FALSE(sidebar.fileList()->isExpanded(archive));
    EXPECT_FALSE(VaultManager::isFolderExpanded(QStringLiteral("/Projects/Archive")));
    // A rescan's new rows come back folded the same way.
    f.temp.write(QStringLiteral("Daily/Tomorrow.md"), "# Tomorrow\n");
    f.manager.scan();
    ASSERT_TRUE(waitUntil([&] { return f.manager.vaultFiles().size() == 6 && !f.manager.isScanning(); }, 20000));
    // The rescan brings new rows, so the index from before is not used again and each folder is
    // looked up by name.
    EXPECT_FALSE(sidebar.fileList()->isExpanded(f.find(sidebar, QStringLiteral("Archive"))));
    EXPECT_TRUE(sidebar.fileList()->isExpanded(f.find(sidebar, QStringLiteral("Projects"))));
    // The folded state outlives the fixture, so it is flipped back; otherwise a later test in the
    // same run could start with Archive folded.
    VaultManager::toggleFolderExpanded(QStringLiteral("/Projects/Archive"));
}

TEST(VaultSidebarViewTest, ActiveFileFollowsTheWindowDocumentWithRetries)
{
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    int asked = 0;
    const QString outside = f.temp.dir.filePath(QStringLiteral("vault Archive/a.md"));
    // Gives no path on the first two calls and the outside one from the third on, as with a window
    // whose document comes late.
    sidebar.setWindowDocumentLookup([&] { return ++asked < 3 ? QString() : outside; });
    sidebar.show();
    ASSERT_TRUE(waitUntil([&] { return !sidebar.activeFileURL().isEmpty(); }, 10000));
    // Two empty answers and one path: once a path has come, the sidebar stops asking.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(sidebar.activeFileURL(), QUrl::fromLocalFile(outside));
    // "vault Archive" only begins with the vault's name.
    EXPECT_FALSE(sidebar.isActiveFileInVault());
}

TEST(VaultSidebarViewTest, ClosingTheVaultSwitchesEverySidebarAndRescanShowsScanning)
{
    SidebarFixture f;
    VaultSidebarView first(f.manager), second(f.manager);
    first.show();
    second.show();
    ASSERT_TRUE(first.isShowingVault() && second.isShowingVault());

    first.rescanVault();
    EXPECT_EQ(first.graphResetTrigger(), 1);
    // Read at once, without a wait: the start of the scan has to reach the second sidebar, which
    // did not ask for it, before rescanVault() returns.
    EXPECT_EQ(second.statusLine()->text(), QStringLiteral("Scanning..."));
    ASSERT_TRUE(waitUntil([&] { return !f.manager.isScanning(); }, 20000));
    EXPECT_EQ(second.statusLine()->text(), QStringLiteral("5 files"));

    f.manager.closeVault();
    // Closing shows just as directly, in both sidebars by the time closeVault() returns.
    EXPECT_FALSE(first.isShowingVault());
    EXPECT_FALSE(second.isShowingVault());
    // The closed vault stays in the history the no-vault view lists.
    ASSERT_EQ(first.noVaultView()->historyButtons().size(), 1);
    EXPECT_EQ(first.noVaultView()->historyButtons().constFirst()->text(), QStringLiteral("vault"));
}

TEST(VaultSidebarViewTest, VaultMenuWithEmptyAndFilledHistory)
{
    QMenu menu;
    // With an empty history the separator and the heading are left out too, although a current
    // name is given.
    fillVaultMenu(&menu, {}, QStringLiteral("Notes"));
    QStringList texts;
    for (QAction *action : menu.actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"Open Vault Folder...", "Create New Vault..."}));

    // The same menu is filled a second time and its old entries have to go first: six are
    // expected, not two and six.
    fillVaultMenu(&menu, {{QStringLiteral("Notes"), "/a/Notes"}, {QStringLiteral("R&D"), "/b/R&D"}},
                  QStringLiteral("Notes"));
    texts.clear();
    QList<bool> checked;
    for (QAction *action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        // The current vault is marked by an icon and not by a check state, so this records which
        // entries have one.
        checked << !action->icon().isNull();
    }
    // A single & in an action's text marks its shortcut letter and is not shown, so the one in
    // "R&D" has to be doubled.
    EXPECT_EQ(texts, (QStringList{"Open Vault Folder...", "Create New Vault...", "-", "Recent Vaults", "Notes",
                                  "R&&D"}));
    EXPECT_EQ(checked, (QList<bool>{false, false, false, false, true, false}));
    // Entry 3 is the "Recent Vaults" heading, which is there to be read and not to be chosen.
    EXPECT_FALSE(menu.actions().at(3)->isEnabled());
}

TEST(VaultSidebarViewTest, AHistoryEntryWhoseFolderIsGoneIsForgotten)
{
    TempVault temp;
    VaultManager manager(temp.defaults.get());
    const QString gone = temp.dir.filePath(QStringLiteral("gone"));
    // The folder is never created, so the entry points at nothing from the start.
    manager.addHistoryEntry(QStringLiteral("gone"), gone.toUtf8());
    VaultSidebarView sidebar(manager);
    sidebar.show();
    ASSERT_EQ(sidebar.noVaultView()->historyButtons().size(), 1);

    sidebar.noVaultView()->historyButtons().constFirst()->click();
    EXPECT_TRUE(manager.vaultHistory().isEmpty());
    EXPECT_FALSE(manager.isVaultOpen());
    // The manager's history is changed by the time click() returns, but the buttons may be rebuilt
    // later, so they are waited for.
    EXPECT_TRUE(waitUntil([&] { return sidebar.noVaultView()->historyButtons().isEmpty(); }));
}

TEST(VaultSidebarViewTest, NewNoteTakesTheNextFreeNameAndOpens)
{
    SidebarFixture f;
    // Written after the fixture's scan, so the manager's list does not hold it yet and the name
    // has to be found taken on disk.
    f.temp.write(QStringLiteral("Untitled.md"), "taken");
    VaultSidebarView sidebar(f.manager);
    QStringList opened;
    sidebar.setDocumentOpener([&](const QString &path) { opened << path; });
    sidebar.createNewNote();
    ASSERT_EQ(opened, QStringList{f.temp.path(QStringLiteral("Untitled 1.md"))});
    QFile note(opened.constFirst());
    ASSERT_TRUE(note.open(QIODevice::ReadOnly));
    // The heading repeats the name that was chosen, number included.
    EXPECT_EQ(note.readAll(), QByteArray("# Untitled 1\n\n"));
}

TEST(VaultSidebarViewTest, OutsideNamesStayPlainText)
{
    TempVault temp;
    // Allowed as a folder name, but a label showing rich text would read it as an image tag and
    // not print it.
    const QString root = temp.dir.filePath(QStringLiteral("<img src=x>"));
    QDir().mkpath(root);
    VaultManager manager(temp.defaults.get());
    manager.openVault(QUrl::fromLocalFile(root));
    VaultSidebarView sidebar(manager);
    EXPECT_EQ(sidebar.headerBar()->displayedName(), QStringLiteral("<img src=x>"));
    for (QLabel *label : sidebar.headerBar()->findChildren<QLabel *>())
        EXPECT_NE(label->textFormat(), Qt::RichText);
}

// A name whose bytes are not UTF-8 shows "�" where they stand, and its row
// says why; a name of two lines reads as one.
TEST(VaultSidebarViewTest, NamesThatAreNotOneLineOfUtf8AreExplained)
{
    TempVault temp;
    ASSERT_TRUE(temp.write(QStringLiteral("two\nlines.md"), "# Two\n"));
    // In UTF-8 the byte 0xE9 opens a sequence of three bytes, but a dot follows it, so the name
    // cannot be decoded.
    const QByteArray bad = QFile::encodeName(temp.root()) + "/caf\xe9.md";
    // QFile takes its name as a QString, which cannot carry the lone byte, so the file is made
    // with the system call.
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    // The temporary folder cannot remove a name it cannot decode.
    const std::unique_ptr<const char, void (*)(const char *)> removed(bad.constData(),
                                                                      [](const char *path) { ::unlink(path); });
    // Declared after the guard above, so on every way out, a failed assertion too, the sidebar and
    // the manager go first, then the odd file, and the temporary folder last.
    VaultManager manager(temp.defaults.get());
    manager.openVault(temp.url());
    ASSERT_TRUE(waitUntil([&] { return !manager.isScanning() && manager.vaultFiles().size() == 2; }, 20000));
    VaultSidebarView sidebar(manager);
    const VaultListModel *model = sidebar.fileList()->listModel();
    QStringList tips;
    for (int row = 0; row < model->rowCount(); ++row)
        tips << model->index(row, 0).data(Qt::ToolTipRole).toString();
    // The display role keeps the raw name with its line break, so joining it into one line is not
    // done in the model's data.
    EXPECT_EQ(topLevel(model), (QStringList{QStringLiteral("caf\uFFFD"), QStringLiteral("two\nlines")}));
    EXPECT_TRUE(tips[0].contains(QStringLiteral("not valid UTF-8"))) << tips[0].toStdString();
    EXPECT_TRUE(tips[1].isEmpty());
}

TEST(VaultSidebarViewTest, SyntaxHelpShowsCodeSpansAndEscapesText)
{
    const QString html = VaultSyntaxHelp::itemHtml(QStringLiteral("`[[Page Name|Display Text]]` - link with custom label"));
    // The quote and bracket in front are the end of the span's opening tag, so the match does not
    // depend on the style written in it.
    EXPECT_TRUE(html.contains(QStringLiteral("\">[[Page Name|Display Text]]</span> - link with custom label")));
    EXPECT_FALSE(html.contains(QLatin1Char('`')));
    EXPECT_TRUE(VaultSyntaxHelp::itemHtml(QStringLiteral("`> [!warning] Title`")).contains(QStringLiteral("&gt; [!warning]")));
    EXPECT_EQ(VaultSyntaxHelp::sections().size(), 6);

    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    sidebar.show();
    sidebar.showVaultHelp();
    ASSERT_TRUE(sidebar.helpPopup());
    EXPECT_EQ(sidebar.helpPopup()->size(), QSize(360, 480));
}

TEST(VaultSidebarViewTest, AFolderThatCannotBeReadSaysSo)
{
    // A tree built by hand needs no folder with its permissions taken away, which a run as root
    // could read all the same.
    VaultFolder root;
    root.name = QStringLiteral("vault");
    VaultFolder locked;
    locked.name = QStringLiteral("Private");
    locked.readable = false;
    VaultFolder open;
    open.name = QStringLiteral("Notes");
    // The values go in by position, with the folder before the extension; both are strings, so
    // swapping them would still compile.
    open.files.append(VaultFile{QUrl::fromLocalFile(QStringLiteral("/v/Notes/a.md")), QStringLiteral("Notes/a.md"),
                                QStringLiteral("a"), QStringLiteral("Notes"), QStringLiteral("md")});
    root.subfolders = {locked, open};

    VaultListModel model;
    model.setTree(root, QStringLiteral("/v"));
    // The model keeps the order of the tree it is given; sorted by name, Notes would come first.
    ASSERT_EQ(topLevel(&model), (QStringList{"Private", "Notes"}));
    EXPECT_FALSE(model.rowAt(model.index(0, 0))->readable);
    EXPECT_EQ(model.index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Not readable"));
    // A readable folder gives an invalid variant and not an empty string, so there is no tooltip
    // to show.
    EXPECT_FALSE(model.index(1, 0).data(Qt::ToolTipRole).isValid());
}

// A vault name wider than the header is shortened with "…", whole glyphs
// only, and the whole name is in the tooltip; a wide header shows it all.
TEST(VaultSidebarViewTest, LongVaultNameEndsInAnEllipsisNotACutGlyph)
{
    TempVault temp;
    const QString name = QStringLiteral("tallowPress Example Vault of Many Long Words");
    const QString root = temp.dir.filePath(name);
    QDir().mkpath(root);
    VaultManager manager(temp.defaults.get());
    manager.openVault(QUrl::fromLocalFile(root));
    VaultSidebarView sidebar(manager);
    // One sidebar goes through all the widths, so the label also has to bring back the whole name
    // after it was shortened.
    for (const int width : {280, 320, 1000}) {
        sidebar.resize(width, 600);
        sidebar.show();
        QCoreApplication::processEvents();
        const ElidingLabel *label = sidebar.headerBar()->nameLabel();
        EXPECT_EQ(label->fullText(), name);
        // Measured on the text the label shows, not on the full name, against the room inside its
        // margins.
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width()) << width;
        if (width < 1000) {
            EXPECT_TRUE(label->text().endsWith(QStringLiteral("…"))) << width;
            EXPECT_EQ(label->toolTip(), plainToolTip(name));
        } else {
            EXPECT_EQ(label->text(), name);
        }
    }
}

// A search runs as a job that waits for the notes it searches side by side on
// Qt's shared pool: it ends even when that pool has a single thread.
TEST(VaultSidebarViewTest, ASearchEndsWhenTheSharedPoolHasASingleThread)
{
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    ASSERT_TRUE(waitUntil([&] { return !f.manager.isScanning() && !f.manager.vaultFiles().isEmpty(); }, 20000));
    // Connected before the query is set, so that even an early signal is counted.
    QSignalSpy shown(&sidebar, &VaultSidebarView::searchResultsChanged);
    QThreadPool *shared = QThreadPool::globalInstance();
    const int threads = shared->maxThreadCount();
    // With one thread, a search job that sat on this pool while it waited for tasks in the same
    // pool would hold the only thread they could run on. The scan is waited for beforehand, so it
    // is not part of what is timed.
    shared->setMaxThreadCount(1);
    sidebar.setSearchText(QStringLiteral("plan"));
    // Kept in a variable and asserted only after the thread count is back: a failed ASSERT leaves
    // the test at once, and the pool is shared by the whole process.
    const bool ended = waitUntil([&] { return shown.count() > 0; }, 60000);
    // Given back in any case, so that a job that waited forever ends now.
    shared->setMaxThreadCount(threads);
    ASSERT_TRUE(ended);
    QStringList found;
    for (const VaultSearchResult &result : sidebar.searchResults())
        found << result.file.relativePath;
    // The query is in lower case, yet the note named Plan is found and comes first.
    EXPECT_EQ(found, (QStringList{QStringLiteral("Projects/Plan.md"), QStringLiteral("Daily/Today.md")}));
}
