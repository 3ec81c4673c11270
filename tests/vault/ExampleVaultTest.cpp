/*
 * Checks how the example vault gets from its source folder into the data folder: once at the first
 * launch, and again whenever it is restored. The fixture keeps folders and defaults in a temporary
 * place, and a second manager made from the same fixture acts as the next launch, since the stored
 * defaults outlive the first. Scanning goes on after a vault is opened, so tests wait for it
 * before they count files or end. Folder expansion is static and kept in the standard user
 * defaults, outside the fixture.
 */
#include "vault/VaultManager.h"

#include "VaultTestSupport.h"

#include <gtest/gtest.h>

namespace {

// An example vault source and a data folder, both temporary.
struct ExampleFixture
{
    // Must stay the first member: the paths below are built from it, and members are initialised
    // in the order of their declaration.
    TempVault temp;
    QString source = temp.dir.filePath("ExampleSource");
    QString data = temp.dir.filePath("data");
    QString destination = data + "/tallowPress Example Vault";

    ExampleFixture()
    {
        // Four files that belong in the copy and two .DS_Store files, one at the top and one in a
        // subfolder, that must be left out.
        for (const char *file : {"Start.md", "audio/memo.wav", "images/plan.png", "embeds/Table.md", ".DS_Store",
                                 "images/.DS_Store"})
            write(source + "/" + file, "example");
    }

    static void write(const QString &path, const QByteArray &bytes)
    {
        // QFile creates no folders, so the parents have to exist before the file is opened.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // Managers from one fixture share its defaults and folders. They hold a plain pointer to the
    // defaults, so they must not outlive the fixture. The locations are set here, before a test
    // can launch or restore anything.
    std::unique_ptr<VaultManager> manager()
    {
        auto vault = std::make_unique<VaultManager>(temp.defaults.get());
        vault->setExampleVaultLocations(source, data);
        return vault;
    }
};

// Keeps the order of the history, in which the vault opened last comes first.
QStringList historyNames(const VaultManager &vault)
{
    QStringList names;
    for (const auto &entry : vault.vaultHistory())
        names << entry.name;
    return names;
}

} // namespace

TEST(ExampleVaultTest, FirstLaunchCopiesAndOpensItSecondLaunchCopiesNothing)
{
    ExampleFixture fixture;
    {
        // The inner block ends this manager before the next one starts, as quitting the program
        // would.
        auto vault = fixture.manager();
        vault->restoreVaultAtLaunch();
        EXPECT_TRUE(fixture.temp.defaults->boolValue(VaultManager::exampleVaultInstalledKey, false));
        ASSERT_TRUE(vault->isVaultOpen());
        EXPECT_EQ(vault->vaultURL().toLocalFile(), fixture.destination);
        EXPECT_EQ(historyNames(*vault), QStringList{"tallowPress Example Vault"});
        EXPECT_TRUE(QFileInfo::exists(fixture.destination + "/audio/memo.wav"));
        EXPECT_FALSE(QFileInfo::exists(fixture.destination + "/.DS_Store"));
        EXPECT_FALSE(QFileInfo::exists(fixture.destination + "/images/.DS_Store"));
        // A folder counts as expanded unless stored as collapsed, so this shows that the
        // installation collapsed the example's folders.
        for (const char *key : {"/audio", "/embeds", "/images"})
            EXPECT_FALSE(VaultManager::isFolderExpanded(key)) << key;
        ASSERT_TRUE(waitUntil([&] { return !vault->isScanning(); }));
        EXPECT_EQ(vault->vaultFiles().size(), 4);
    }
    // With the copy gone, a second installation would show as a new folder. The stored flag has to
    // prevent it, not the presence of the folder.
    ASSERT_TRUE(QDir(fixture.destination).removeRecursively());
    {
        auto vault = fixture.manager();
        vault->restoreVaultAtLaunch();
        EXPECT_FALSE(QFileInfo::exists(fixture.destination));
    }
}

TEST(ExampleVaultTest, FirstLaunchWithAStoredVaultOnlyListsTheExample)
{
    ExampleFixture fixture;
    ASSERT_TRUE(fixture.temp.write("Idea.md", "x"));
    // The stored vault is the UTF-8 bytes of its path.
    fixture.temp.defaults->setValue(VaultManager::bookmarkKey, fixture.temp.root().toUtf8());
    auto vault = fixture.manager();
    vault->restoreVaultAtLaunch();
    EXPECT_TRUE(QFileInfo::exists(fixture.destination + "/Start.md"));
    EXPECT_EQ(vault->vaultURL(), fixture.temp.url());
    // Opening the stored vault at launch adds no entry, so the example is alone in the list.
    EXPECT_EQ(historyNames(*vault), QStringList{"tallowPress Example Vault"});
    ASSERT_TRUE(waitUntil([&] { return !vault->isScanning(); }));
}

TEST(ExampleVaultTest, RestoreReplacesTheCopyEvenOverALinkAndSwitchesToIt)
{
    ExampleFixture fixture;
    auto vault = fixture.manager();
    vault->openVault(fixture.temp.url());
    // The destination is a link to a folder of the user's: the link goes, the folder stays.
    QTemporaryDir elsewhere;
    ExampleFixture::write(elsewhere.filePath("keep.md"), "keep me");
    // The link can only be made once the folder that holds it exists.
    ASSERT_TRUE(QDir().mkpath(fixture.data));
    ASSERT_TRUE(QFile::link(elsewhere.path(), fixture.destination));

    vault->restoreExampleVault();
    EXPECT_FALSE(QFileInfo(fixture.destination).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(fixture.destination + "/Start.md"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("keep.md")));
    // Had the copy gone through the link, Start.md would have landed in the user's folder.
    EXPECT_FALSE(QFileInfo::exists(elsewhere.filePath("Start.md")));
    EXPECT_EQ(vault->vaultURL().toLocalFile(), fixture.destination);
    EXPECT_EQ(historyNames(*vault), (QStringList{"tallowPress Example Vault", "vault"}));

    // A note added there is gone after the next restore.
    ExampleFixture::write(fixture.destination + "/Mine.md", "mine");
    vault->restoreExampleVault();
    EXPECT_FALSE(QFileInfo::exists(fixture.destination + "/Mine.md"));
    ASSERT_TRUE(waitUntil([&] { return !vault->isScanning(); }));

    // Without a usable data location nothing is deleted or copied.
    vault->setExampleVaultLocations(fixture.source, QString("relative/data"));
    // A relative data folder gives an empty destination.
    EXPECT_TRUE(vault->exampleVaultDestination().isEmpty());
}

TEST(ExampleVaultTest, TogglingAFolderTwiceLeavesItExpandedAndUnstored)
{
    // The standard defaults are shared between processes, so the process id keeps test runs at the
    // same time off each other's key.
    const QString key = QStringLiteral("/notes/toggle-%1").arg(QCoreApplication::applicationPid());
    EXPECT_TRUE(VaultManager::isFolderExpanded(key));
    VaultManager::toggleFolderExpanded(key);
    EXPECT_FALSE(VaultManager::isFolderExpanded(key));
    // Only collapsed folders are stored. Expanding one again must therefore remove its key.
    EXPECT_TRUE(UserDefaults::standard().stringListValue(VaultManager::collapsedFolderPathsKey).contains(key));
    VaultManager::toggleFolderExpanded(key);
    EXPECT_TRUE(VaultManager::isFolderExpanded(key));
    EXPECT_FALSE(UserDefaults::standard().stringListValue(VaultManager::collapsedFolderPathsKey).contains(key));
}
