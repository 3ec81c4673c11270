/*
 * Checks what the program's start does with vaults, on real folders and the shared settings. A
 * stored vault is opened first and a link followed into it; then the settings are cleared so that
 * the next start copies the example vault, and a separate manager shows that a later start does
 * not copy it again. Last, the restore question is declined and accepted. The order matters, as
 * each part builds on the settings and files the one before it left.
 */
#include "app/Application.h"
#include "app/AppDelegate.h"
#include "app/DocumentWindow.h"

#include "app/ExampleVaultConfirmation.h"
#include "platform/UserDefaults.h"
#include "preview/PreviewPaneView.h"
#include "preview/WikilinkNavigator.h"
#include "vault/VaultManager.h"
#include "window/MainWindowView.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Makes missing parent folders first, and returns true only when every byte was taken.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Answers the next modal question with the button labelled `answer`.
void answerNextQuestion(const QString &answer)
{
    // Must be called before the question is asked: a modal box holds up its caller, so the click
    // has to come from a timer running in the box's own event loop. Polling goes on until a
    // message box with a matching button is up.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        for (QAbstractButton *button : box->buttons()) {
            if (button->text() == answer) {
                // Deletion is deferred because this code runs inside the timer's own signal.
                poll->deleteLater();
                button->click();
                return;
            }
        }
    });
    poll->start(10);
}

// Paths are relative to the vault's root, so a file in a subfolder is listed with its folder, as
// in "images/garden-plan.png".
QStringList fileNames(const VaultManager &vault)
{
    QStringList names;
    for (const VaultFile &file : vault.vaultFiles())
        names << file.relativePath;
    return names;
}

} // namespace

// One test, as both halves use the process's shared settings (test mode).
TEST(VaultLaunchTest, TheStartOpensTheStoredVaultOrTheExampleVault)
{
    UserDefaults &defaults = UserDefaults::standard();
    VaultManager &vault = VaultManager::shared();

    // A stored vault opens at the start, and a preview link resolves into it.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The temporary folder may be reached through a symbolic link; the resolved path keeps the
    // later comparison with the opened file's path exact.
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    const QString idea = root + QStringLiteral("/notes/Idea.md");
    ASSERT_TRUE(writeFile(idea, "# Idea\n"));
    defaults.setValue(VaultManager::exampleVaultInstalledKey, true);
    defaults.setValue(VaultManager::bookmarkKey, root.toUtf8());
    ASSERT_FALSE(vault.isVaultOpen()); // nothing opens on the manager's first use
    Application::startServices();
    ASSERT_TRUE(vault.isVaultOpen());
    // The vault counts as open before its scan is over, so the file list is read only afterwards.
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }, 20000));
    EXPECT_EQ(vault.vaultFiles().size(), 1);
    {
        AppDelegate delegate(defaults);
        MainWindowView *view = delegate.openUntitled();
        view->preview()->wikilinks()->handleWikilinkClick(QStringLiteral("Idea"));
        EXPECT_TRUE(waitUntil([&] { return delegate.keyWindow()->currentView()->filePath() == idea; }));
        // The windows are deleted while the delegate still exists; it goes at the end of this
        // block.
        for (DocumentWindow *window : delegate.windows())
            delete window;
    }
    vault.closeVault();
    // Closing also forgets the stored vault, which the first start below relies on.
    EXPECT_FALSE(defaults.contains(VaultManager::bookmarkKey));

    // A first start copies, opens and lists the example vault with three folders collapsed.
    const QString destination = vault.exampleVaultDestination();
    // Checked before the recursive delete below, so that nothing outside the data location is
    // removed.
    ASSERT_TRUE(destination.startsWith(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    QDir(destination).removeRecursively();
    defaults.remove(VaultManager::exampleVaultInstalledKey);
    defaults.remove(VaultManager::collapsedFolderPathsKey);
    Application::startServices();
    ASSERT_TRUE(vault.isVaultOpen());
    EXPECT_EQ(vault.vaultURL().toLocalFile(), destination);
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }, 20000));
    EXPECT_TRUE(fileNames(vault).contains("tallowPress Guide.md"));
    EXPECT_TRUE(fileNames(vault).contains("images/garden-plan.png"));
    for (const char *key : {"/audio", "/embeds", "/images"})
        EXPECT_FALSE(VaultManager::isFolderExpanded(key)) << key;
    EXPECT_EQ(vault.vaultHistory().first().name, "tallowPress Example Vault");

    // A second start copies nothing.
    ASSERT_TRUE(QDir(destination).removeRecursively());
    {
        // A fresh manager on the same settings plays the second start. The folder was deleted just
        // before, so any copying would bring it back and show.
        VaultManager second(&defaults);
        second.restoreVaultAtLaunch();
        EXPECT_FALSE(QFileInfo::exists(destination));
    }

    // The menu's restore asks first; declining leaves the vault's files alone.
    vault.restoreExampleVault();
    // This file is not part of the example vault, so it tells the outcomes apart: it survives a
    // declined restore and is gone after an accepted one.
    ASSERT_TRUE(writeFile(destination + QStringLiteral("/Mine.md"), "mine"));
    answerNextQuestion(QStringLiteral("Cancel"));
    if (confirmRestoreExampleVault(nullptr))
        vault.restoreExampleVault();
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/Mine.md")));
    answerNextQuestion(QStringLiteral("Restore"));
    if (confirmRestoreExampleVault(nullptr))
        vault.restoreExampleVault();
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/Mine.md")));
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/Start Here.md")));
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }, 20000));
    vault.closeVault();
}
