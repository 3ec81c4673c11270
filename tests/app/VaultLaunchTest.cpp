#include "app/Application.h"
#include "app/DocumentWindow.h"

#include "platform/UserDefaults.h"
#include "preview/PreviewPaneView.h"
#include "preview/WikilinkNavigator.h"
#include "window/MainWindowView.h"
#include "vault/VaultManager.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(VaultLaunchTest, TheStoredVaultOpensAtStartAndAPreviewLinkResolvesIntoIt)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString root = QFileInfo(folder.path()).canonicalFilePath();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("notes")));
    const QString idea = root + QStringLiteral("/notes/Idea.md");
    QFile file(idea);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Idea\n");
    file.close();

    UserDefaults &defaults = UserDefaults::standard();
    defaults.setValue(VaultManager::exampleVaultInstalledKey, true);
    defaults.setValue(VaultManager::bookmarkKey, root.toUtf8());

    VaultManager &vault = VaultManager::shared();
    ASSERT_FALSE(vault.isVaultOpen()); // nothing opens on the manager's first use
    Application::startServices();
    ASSERT_TRUE(vault.isVaultOpen());
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }, 20000));
    EXPECT_EQ(vault.vaultFiles().size(), 1);

    DocumentWindow window;
    window.showUntitled();
    window.show();
    window.currentView()->preview()->wikilinks()->handleWikilinkClick(QStringLiteral("Idea"));
    EXPECT_TRUE(waitUntil([&] { return window.currentView()->filePath() == idea; }));

    vault.closeVault();
    EXPECT_FALSE(defaults.contains(VaultManager::bookmarkKey));
}
