#include "app/AppDelegate.h"
#include "app/DocumentController.h"
#include "app/DocumentWindow.h"

#include "platform/UserDefaults.h"
#include "vault/VaultManager.h"
#include "vault/switcher/QuickSwitcherModel.h"
#include "vault/switcher/QuickSwitcherTextField.h"
#include "vault/switcher/QuickSwitcherView.h"
#include "window/MainWindowView.h"
#include "window/QuickSwitcherHost.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

bool writeNote(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The shared vault over a fixture folder, closed again (and forgotten) at
// the end, since every window's switcher lists the shared vault.
struct FixtureVault
{
    QTemporaryDir folder;
    QString root;

    FixtureVault()
    {
        root = QFileInfo(folder.path()).canonicalFilePath();
        for (const char *name : {"Alpha.md", "Projects/Budget plan.md", "Projects/Roadmap.md", "Zeta.md"})
            EXPECT_TRUE(writeNote(root + QLatin1Char('/') + QLatin1String(name), "# note\n"));
        VaultManager::shared().openVault(QUrl::fromLocalFile(root));
        EXPECT_TRUE(waitUntil([] { return !VaultManager::shared().isScanning(); }, 20000));
    }
    ~FixtureVault()
    {
        VaultManager::shared().closeVault();
        UserDefaults::standard().remove(VaultManager::bookmarkKey);
        UserDefaults::standard().remove(VaultManager::historyKey);
    }
};

QuickSwitcherView *shownSwitcher(MainWindowView *view)
{
    return view->quickSwitcher()->view();
}

void pressCtrlP(MainWindowView *view)
{
    QWidget *target = QApplication::focusWidget() ? QApplication::focusWidget() : view;
    QTest::keyClick(target, Qt::Key_P, Qt::ControlModifier);
}

} // namespace

TEST(QuickSwitcherWiringTest, CtrlPOpensTheSwitcherAndReturnOpensTheNote)
{
    FixtureVault vault;
    UserDefaults defaults(vault.folder.filePath(QStringLiteral("settings.ini")));
    {
        AppDelegate delegate(defaults);
        delegate.setErrorHandler([](const QString &message, const QString &) { ADD_FAILURE() << message.toStdString(); });
        MainWindowView *view = delegate.openUntitled();
        DocumentWindow *window = delegate.windows().first();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));

        // Ctrl+P shows the switcher with the focus in its field; Ctrl+P again closes it.
        pressCtrlP(view);
        ASSERT_NE(shownSwitcher(view), nullptr);
        EXPECT_TRUE(view->state()->showQuickSwitcher());
        QuickSwitcherTextField *field = shownSwitcher(view)->searchField();
        ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
        pressCtrlP(view);
        EXPECT_EQ(shownSwitcher(view), nullptr);
        EXPECT_FALSE(view->state()->showQuickSwitcher());
        ASSERT_TRUE(waitUntil([&] { return view->centreOverlay() == nullptr; }));

        // Escape and a click on the backdrop close it without opening anything.
        pressCtrlP(view);
        ASSERT_TRUE(waitUntil([&] { return shownSwitcher(view) && shownSwitcher(view)->searchField()->hasFocus(); }));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(view->state()->showQuickSwitcher());
        pressCtrlP(view);
        ASSERT_NE(shownSwitcher(view), nullptr);
        QTest::mouseClick(shownSwitcher(view), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(view->state()->showQuickSwitcher());
        EXPECT_EQ(delegate.documents().documents().size(), 1);

        // Another overlay taking the window's centre removes the switcher, and
        // its flag follows: the next Ctrl+P after that overlay shows it again.
        pressCtrlP(view);
        ASSERT_NE(shownSwitcher(view), nullptr);
        view->setCentreOverlay(new QWidget);
        EXPECT_FALSE(view->state()->showQuickSwitcher());
        view->setCentreOverlay(nullptr);
        pressCtrlP(view);
        EXPECT_NE(shownSwitcher(view), nullptr);
        pressCtrlP(view);
        ASSERT_TRUE(waitUntil([&] { return view->centreOverlay() == nullptr; }));

        // A fresh switcher each time: empty text, first row; Up and Down stop at the ends.
        pressCtrlP(view);
        QuickSwitcherView *switcher = shownSwitcher(view);
        ASSERT_NE(switcher, nullptr);
        ASSERT_TRUE(waitUntil([&] { return switcher->searchField()->hasFocus(); }));
        EXPECT_TRUE(switcher->searchField()->text().isEmpty());
        EXPECT_EQ(switcher->model()->rowCount(), 4);
        QTest::keyClick(switcher->searchField(), Qt::Key_Up);
        EXPECT_EQ(switcher->model()->selectedIndex(), 0);
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(switcher->searchField(), Qt::Key_Down);
        EXPECT_EQ(switcher->model()->selectedIndex(), 3);

        // Typing the start of a name and Return open that note as a tab and close the switcher.
        QTest::keyClicks(switcher->searchField(), QStringLiteral("budg"));
        EXPECT_EQ(switcher->model()->selectedIndex(), 0);
        QTest::keyClick(switcher->searchField(), Qt::Key_Return);
        EXPECT_FALSE(view->state()->showQuickSwitcher());
        const QString budget = vault.root + QStringLiteral("/Projects/Budget plan.md");
        MainWindowView *opened = delegate.documents().documentForPath(budget);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(opened->text(), QStringLiteral("# note\n"));
        EXPECT_EQ(window->currentView(), opened);
        ASSERT_TRUE(waitUntil([&] { return view->centreOverlay() == nullptr; }));

        // A click on a row opens it; an open note only comes forward.
        window->tabs()->setCurrentWidget(view);
        pressCtrlP(view);
        switcher = shownSwitcher(view);
        ASSERT_NE(switcher, nullptr);
        QTest::keyClicks(switcher->searchField(), QStringLiteral("budget"));
        QListView *list = switcher->list();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(switcher->model()->index(0)).center());
        EXPECT_FALSE(view->state()->showQuickSwitcher());
        EXPECT_EQ(delegate.documents().documents().size(), 2);
        EXPECT_EQ(window->currentView(), opened);

        for (MainWindowView *document : delegate.documents().documents())
            document->state()->setHasUnsavedChanges(false);
    }
}
