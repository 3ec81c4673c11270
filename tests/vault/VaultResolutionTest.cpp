#include "vault/VaultManager.h"

#include "platform/UserDefaults.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

// The fixture vault (tests/vault/data/vault) lies beside a folder "outside" that
// links and paths try to reach: link-out.md and linkdir are symbolic links into
// it, link-in.md links to a note inside the vault.
class VaultResolutionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        vault.openVault(QUrl::fromLocalFile(root()));
        ASSERT_TRUE(waitUntil([this] { return !vault.isScanning(); }));
    }

    static QString root() { return QDir(testDataPath(QStringLiteral("vault"))).absolutePath(); }

    // The found file's path below the vault, "-" when nothing was found.
    static QString relative(const std::optional<QUrl> &url)
    {
        if (!url)
            return QStringLiteral("-");
        return QDir(root()).relativeFilePath(url->toLocalFile());
    }

    QTemporaryDir settings;
    UserDefaults defaults{settings.filePath(QStringLiteral("settings.ini"))};
    VaultManager vault{&defaults};
};

TEST_F(VaultResolutionTest, ScanListsVisibleFilesInSortedTreeOrder)
{
    QStringList paths;
    for (const VaultFile &file : vault.vaultFiles())
        paths << file.relativePath;
    // Hidden folders, node_modules, unlisted extensions and the linked folder are
    // left out; links named like a listed file are listed.
    EXPECT_EQ(paths, (QStringList{"a.md", "Archive/index.md", "diagram.png", "link-in.md", "link-out.md",
                                  "notes/Idea.md", "Project/Project.md", "zeta/Idea.md"}));
    const VaultFile &idea = vault.vaultFiles().at(5);
    EXPECT_EQ(idea.name, "Idea");
    EXPECT_EQ(idea.folder, "notes");
    EXPECT_EQ(idea.ext, "md");
    EXPECT_EQ(vault.vaultFiles().at(2).name, "diagram.png");
    EXPECT_EQ(vault.vaultTree().totalFileCount(), 8);
}

TEST_F(VaultResolutionTest, WikilinkTargets)
{
    const struct
    {
        const char *target;
        const char *expected;
    } cases[] = {
        {"idea", "notes/Idea.md"},          // first in file order wins over zeta/Idea.md
        {"  Idea\t", "notes/Idea.md"},
        {"notes/Idea", "notes/Idea.md"},
        {"Notes/IDEA.md", "notes/Idea.md"},
        {"Idea#Section", "notes/Idea.md"},
        {"Idea.md#Section", "-"},           // ".md" is dropped before the "#" part
        {"zeta/Idea", "zeta/Idea.md"},
        {"Project", "Project/Project.md"},  // folder note
        {"Archive", "Archive/index.md"},    // folder index
        {"Empty", "-"},
        {"diagram.png", "diagram.png"},
        {"link-in", "link-in.md"},
        {"link-out", "-"},                  // a listed link that leaves the vault
        {"../outside/other", "-"},
        {"../outside", "-"},
        {"../../vault/notes/Idea", "-"},
        {"/etc/passwd", "-"},
        {"secret", "-"},
        {"missing", "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relative(vault.resolveWikilink(QString::fromUtf8(c.target))), c.expected) << c.target;
}

TEST_F(VaultResolutionTest, EmbedNames)
{
    const QString outsideSecret = QDir(testDataPath(QStringLiteral("outside/secret.txt"))).absolutePath();
    const struct
    {
        QString name;
        const char *expected;
    } cases[] = {
        {"diagram.png", "diagram.png"},
        {" Idea#Section ", "notes/Idea.md"},
        {"assets/unlisted.zip", "assets/unlisted.zip"}, // by path
        {"unlisted.zip", "assets/unlisted.zip"},        // by the walk
        {"UNLISTED.ZIP", "assets/unlisted.zip"},
        {"Empty", "Empty"},                             // the walk finds folders too
        {"secret.md", "-"},                             // inside a hidden folder
        {"pkg.md", "node_modules/pkg.md"},              // not scanned, but the walk reaches it
        {"../outside/secret.txt", "-"},
        {"../../.ssh/id_rsa", "-"},
        {outsideSecret, "-"},
        {"linkdir/inner/inside.txt", "-"},
        {"inside.txt", "-"},                            // the walk does not enter linked folders
        {"link-out.md", "-"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(relative(vault.resolveEmbed(c.name)), c.expected) << qPrintable(c.name);
}

TEST(VaultResolutionNoVaultTest, NothingResolvesWithoutAVault)
{
    QTemporaryDir settings;
    UserDefaults defaults(settings.filePath(QStringLiteral("settings.ini")));
    VaultManager vault(&defaults);
    EXPECT_FALSE(vault.isVaultOpen());
    EXPECT_FALSE(vault.resolveEmbed(QStringLiteral("diagram.png")));
    EXPECT_FALSE(vault.resolveWikilink(QStringLiteral("Idea")));
}
