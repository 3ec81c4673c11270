#include "vault/VaultManager.h"

#include "platform/Debouncer.h"
#include "platform/NotificationCenter.h"
#include "platform/NotificationNames.h"

#include "VaultTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

bool scanned(VaultManager &vault)
{
    return waitUntil([&] { return !vault.isScanning(); }, 20000);
}

QStringList historyNames(const VaultManager &vault)
{
    QStringList names;
    for (const auto &entry : vault.vaultHistory())
        names << entry.name;
    return names;
}

} // namespace

TEST(VaultManagerTest, HistoryKeepsTheTenNewestByName)
{
    TempVault temp;
    VaultManager vault(temp.defaults.get());
    EXPECT_TRUE(vault.vaultHistory().isEmpty());
    for (int i = 1; i <= 11; ++i)
        vault.addHistoryEntry(QStringLiteral("V%1").arg(i), QByteArray("/v") + QByteArray::number(i));
    EXPECT_EQ(historyNames(vault), (QStringList{"V11", "V10", "V9", "V8", "V7", "V6", "V5", "V4", "V3", "V2"}));

    vault.addHistoryEntry("V5", "/elsewhere/V5"); // same name, other folder: replaces and moves to the front
    EXPECT_EQ(vault.vaultHistory().first(), (VaultManager::VaultHistoryEntry{"V5", "/elsewhere/V5"}));
    EXPECT_EQ(vault.vaultHistory().size(), 10);
    vault.removeHistoryEntry("v11"); // case-sensitive
    EXPECT_EQ(vault.vaultHistory().size(), 10);
    vault.removeHistoryEntry("V11");
    EXPECT_FALSE(historyNames(vault).contains("V11"));

    // Stored as compact JSON with the bookmark in Base64.
    const QByteArray stored = temp.defaults->value(VaultManager::historyKey).toByteArray();
    EXPECT_TRUE(stored.startsWith(R"([{"bookmark":"L2Vsc2V3aGVyZS9WNQ==","name":"V5"})")) << stored.constData();

    for (const char *corrupt : {"not json", "{}", R"([{"name":"x"}])", R"([{"name":"x","bookmark":"@@"}])"}) {
        temp.defaults->setValue(VaultManager::historyKey, QByteArray(corrupt));
        EXPECT_TRUE(vault.vaultHistory().isEmpty()) << corrupt;
    }
    vault.addHistoryEntry("After", "/after");
    EXPECT_EQ(historyNames(vault), QStringList{"After"});
}

TEST(VaultManagerTest, OpenCloseAndLaunchRestore)
{
    TempVault temp;
    ASSERT_TRUE(temp.write("Idea.md", "# Idea"));
    temp.defaults->setValue(VaultManager::exampleVaultInstalledKey, true); // its own test
    {
        VaultManager vault(temp.defaults.get());
        EXPECT_EQ(vault.displayName(), "No Vault");
        EXPECT_FALSE(vault.isVaultOpen());
        vault.openVault(temp.url());
        EXPECT_EQ(vault.displayName(), "vault");
        EXPECT_EQ(temp.defaults->value(VaultManager::bookmarkKey).toByteArray(),
                  QFileInfo(temp.root()).canonicalFilePath().toUtf8());
        // Opening the open folder again reopens it; the history keeps one entry.
        vault.openVault(temp.url());
        EXPECT_EQ(historyNames(vault), QStringList{"vault"});
        ASSERT_TRUE(scanned(vault));
    }
    {
        // Quitting with a vault open reopens it at the next launch, without a new history entry.
        temp.defaults->setValue(VaultManager::historyKey, QByteArray("[]"));
        VaultManager vault(temp.defaults.get());
        vault.restoreVaultAtLaunch();
        ASSERT_TRUE(vault.isVaultOpen());
        ASSERT_TRUE(scanned(vault));
        EXPECT_EQ(vault.vaultFiles().size(), 1);
        EXPECT_TRUE(vault.vaultHistory().isEmpty());
        vault.closeVault();
        EXPECT_FALSE(temp.defaults->contains(VaultManager::bookmarkKey));
    }
    {
        VaultManager vault(temp.defaults.get());
        vault.restoreVaultAtLaunch();
        EXPECT_FALSE(vault.isVaultOpen());
        // A stored folder that is gone opens nothing and stays stored.
        temp.defaults->setValue(VaultManager::bookmarkKey, QByteArray("/no/such/folder"));
        vault.restoreVaultAtLaunch();
        EXPECT_FALSE(vault.isVaultOpen());
        EXPECT_TRUE(temp.defaults->contains(VaultManager::bookmarkKey));
    }
}

TEST(VaultManagerTest, AFolderWithoutAccessLeavesNoVaultOpen)
{
    TempVault temp;
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(vault.isVaultOpen());
    const QString file = temp.path("plain.md");
    ASSERT_TRUE(temp.write("plain.md", "x"));
    for (const QUrl &url : {QUrl::fromLocalFile(temp.path("missing")), QUrl::fromLocalFile(file),
                            QUrl("https://example.com/vault"), QUrl()}) {
        vault.openVault(temp.url());
        vault.openVault(url);
        EXPECT_FALSE(vault.isVaultOpen()) << url.toString().toStdString();
    }
    EXPECT_EQ(historyNames(vault), QStringList{"vault"});
}

TEST(VaultManagerTest, EditedFilesChangeOnlyWhenTheSetDoes)
{
    TempVault temp;
    VaultManager vault(temp.defaults.get());
    QSignalSpy changed(&vault, &VaultManager::editedFileURLsChanged);
    const QUrl file = QUrl::fromLocalFile("/notes/a.md");
    vault.markFileEdited(file);
    vault.markFileEdited(file);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(vault.editedFileURLs().contains(file));
    vault.unmarkFileEdited(file);
    vault.unmarkFileEdited(file);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(vault.editedFileURLs().isEmpty());
}

TEST(VaultManagerTest, FolderEventsAndSavesRescanOnceAfterTheDelay)
{
    TempVault temp;
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));
    QSignalSpy applied(&vault, &VaultManager::filesChanged);
    vault.scheduleRescan();
    vault.rescanDebouncer()->cancel();
    EXPECT_EQ(vault.rescanDebouncer()->delay(), 500);
    // The test decides when the wait ends, however slow the machine.
    vault.rescanDebouncer()->setDelay(3600 * 1000);

    // New files in the vault folder: the watch sees them, one rescan follows.
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(temp.write(QStringLiteral("new%1.md").arg(i), "x"));
    ASSERT_TRUE(waitUntil([&] { return vault.rescanDebouncer()->isPending(); }));
    vault.rescanDebouncer()->flush();
    ASSERT_TRUE(scanned(vault));
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(vault.vaultFiles().size(), 10);

    // A document saved by one of our windows under a name the vault does not
    // list yet asks for the same rescan; one saved outside the vault for none.
    vault.rescanDebouncer()->cancel();
    NotificationCenter::defaultCenter().post(Notifications::documentDidSave, QStringList{temp.path("sub/later.md")});
    EXPECT_TRUE(vault.rescanDebouncer()->isPending());
    vault.rescanDebouncer()->cancel();
    NotificationCenter::defaultCenter().post(Notifications::documentDidSave,
                                             QStringList{temp.dir.filePath(QStringLiteral("outside.md"))});
    EXPECT_FALSE(vault.rescanDebouncer()->isPending());
    EXPECT_FALSE(vault.isScanning());

    // Closing during the wait cancels it.
    vault.closeVault();
    EXPECT_FALSE(vault.rescanDebouncer()->isPending());
    NotificationCenter::defaultCenter().post(Notifications::documentDidSave, QStringList{temp.path("sub/later.md")});
    EXPECT_FALSE(vault.rescanDebouncer()->isPending());
}

TEST(VaultManagerTest, UnknownEmbedsAreWalkedForOncePerScan)
{
    TempVault temp;
    ASSERT_TRUE(temp.write("files/data.zip", "zip"));
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));
    EXPECT_EQ(vault.resolveEmbed("data.zip"), QUrl::fromLocalFile(temp.path("files/data.zip")));
    EXPECT_FALSE(vault.resolveEmbed("later.zip"));

    // Until the next applied scan the walk's answers stand.
    ASSERT_TRUE(temp.write("files/later.zip", "zip"));
    EXPECT_FALSE(vault.resolveEmbed("later.zip"));
    vault.scan();
    ASSERT_TRUE(scanned(vault));
    EXPECT_EQ(vault.resolveEmbed("LATER.zip"), QUrl::fromLocalFile(temp.path("files/later.zip")));
}

// A note of the vault saved by one of our windows is read again alone: no
// walk of the vault. Its links and tags change the vault's lists; a change of
// its text alone changes none of them and says only that texts changed.
TEST(VaultManagerTest, ASavedNoteIsReadAgainAloneWithoutAWalk)
{
    TempVault temp;
    ASSERT_TRUE(temp.write("deep/folder/Note.md", "# Note\nplain text\n"));
    ASSERT_TRUE(temp.write("Other.md", "other"));
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));
    QSignalSpy files(&vault, &VaultManager::filesChanged);
    QSignalSpy texts(&vault, &VaultManager::notesChanged);
    QSignalSpy scanning(&vault, &VaultManager::isScanningChanged);
    const auto save = [&](const QByteArray &content) {
        EXPECT_TRUE(temp.write("deep/folder/Note.md", content, 0));
        NotificationCenter::defaultCenter().post(Notifications::documentDidSave,
                                                 QStringList{temp.path("deep/folder/Note.md")});
    };
    const auto text = [&] { return vault.index()->notes.value(QStringLiteral("deep/folder/Note.md")).text; };

    save("# Note\nnow links [[Other]] with #tag\n");
    ASSERT_TRUE(waitUntil([&] { return files.count() == 1; }));
    EXPECT_EQ(vault.backlinks().value(QStringLiteral("other")).size(), 1);
    EXPECT_EQ(vault.tagIndex().value(QStringLiteral("tag")).size(), 1);
    EXPECT_EQ(vault.lastScanNotesRead(), 1);
    EXPECT_EQ(texts.count(), 0);

    save("# Note\nnow links [[Other]] with #tag, and more words\n");
    ASSERT_TRUE(waitUntil([&] { return texts.count() == 1; }));
    EXPECT_EQ(text(), QStringLiteral("# Note\nnow links [[Other]] with #tag, and more words\n"));
    EXPECT_EQ(files.count(), 1) << "the same links and tags: the lists stay";
    EXPECT_EQ(vault.backlinks().value(QStringLiteral("other")).size(), 1);
    EXPECT_EQ(scanning.count(), 0) << "no walk of the vault";
    EXPECT_FALSE(vault.rescanDebouncer() && vault.rescanDebouncer()->isPending());

    // A rescan that finds nothing else changed keeps the lists as well.
    vault.scan();
    ASSERT_TRUE(scanned(vault));
    EXPECT_EQ(files.count(), 1);

    // A note that became a folder is for a walk to find.
    ASSERT_TRUE(QFile::remove(temp.path("deep/folder/Note.md")));
    ASSERT_TRUE(QDir().mkpath(temp.path("deep/folder/Note.md")));
    NotificationCenter::defaultCenter().post(Notifications::documentDidSave, QStringList{temp.path("deep/folder/Note.md")});
    ASSERT_TRUE(waitUntil([&] { return files.count() == 2; }));
    ASSERT_TRUE(scanned(vault));
    EXPECT_TRUE(vault.backlinks().value(QStringLiteral("other")).isEmpty());
}
