/*
 * Runs the two saving commands of VaultSaving on real files in temporary folders: copying a
 * window's text into the open vault and storing it as a template. Tests that need a vault build an
 * OpenVault, which opens a folder on the shared VaultManager and closes it at scope end. They then
 * check both the returned notice and the bytes on disk. Failing writes come from a static hook in
 * AtomicFileWrite that returns an errno value, so a test that sets the hook has to clear it before
 * any write that should succeed.
 */
#include "window/VaultSaving.h"

#include "document/templates/UserTemplateManager.h"
#include "platform/AtomicFileWrite.h"
#include "vault/VaultManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    // QFile does not create missing folders, so the parents are made first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray read(const QString &path)
{
    QFile file(path);
    // An existing empty file reads as an empty array, so the marker keeps it apart from a file
    // that cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The vault is a subfolder, which leaves room beside it for files outside the vault. dir must stay
// declared before vault, whose initializer uses it. The destructor closes the vault before dir
// removes the folder.
struct OpenVault
{
    QTemporaryDir dir;
    QString vault = dir.filePath(QStringLiteral("Notes"));
    OpenVault()
    {
        QDir().mkpath(vault);
        VaultManager::shared().openVault(QUrl::fromLocalFile(vault));
    }
    ~OpenVault() { VaultManager::shared().closeVault(); }
};

} // namespace

TEST(VaultSavingTest, SaveToVaultCases)
{
    VaultManager &vault = VaultManager::shared();
    vault.closeVault();
    EXPECT_EQ(VaultSaving::saveToVault(vault, QStringLiteral("/tmp/a.md"), QStringLiteral("x")).message, "No vault open");
    // A missing vault is reported ahead of a missing path: the same call answers "Save this
    // document first" once a vault is open.
    EXPECT_EQ(VaultSaving::saveToVault(vault, QString(), QStringLiteral("x")).message, "No vault open");

    OpenVault open;
    const QString outside = open.dir.filePath(QStringLiteral("Notes2/Plan.md")); // a sibling whose name starts alike
    ASSERT_TRUE(write(outside, "on disk"));
    // With Plan.md and Plan 2.md both taken, the copy of Notes2/Plan.md has to become Plan 3.md.
    ASSERT_TRUE(write(open.vault + "/Plan.md", "taken"));
    ASSERT_TRUE(write(open.vault + "/Plan 2.md", "taken"));
    ASSERT_TRUE(write(open.vault + "/sub/inside.md", "inside"));
    const QString readme = open.dir.filePath(QStringLiteral("elsewhere/README"));
    ASSERT_TRUE(write(readme, "readme"));
    ASSERT_TRUE(write(open.vault + "/README", "taken"));

    EXPECT_EQ(VaultSaving::saveToVault(vault, QString(), QStringLiteral("x")).message, "Save this document first");
    EXPECT_EQ(VaultSaving::saveToVault(vault, open.vault + "/sub/inside.md", QStringLiteral("x")).message, "Already in vault");
    EXPECT_EQ(VaultSaving::saveToVault(vault, open.vault + "/Plan.md", QStringLiteral("x")).message, "Already in vault");

    // The copy holds the window's text, unsaved edits included, under the next free name.
    EXPECT_EQ(VaultSaving::saveToVault(vault, outside, QStringLiteral("edited, not saved")).message, "Saved to vault");
    EXPECT_EQ(read(open.vault + "/Plan 3.md"), "edited, not saved");
    EXPECT_EQ(read(open.vault + "/Plan.md"), "taken");
    EXPECT_EQ(VaultSaving::saveToVault(vault, readme, QStringLiteral("readme")).message, "Saved to vault");
    EXPECT_EQ(read(open.vault + "/README 2"), "readme");
    // A name without an extension gets its number at the end and no dot after it.
    EXPECT_FALSE(QFile::exists(open.vault + "/README 2."));
}

TEST(VaultSavingTest, SaveAsTemplateReportsWhatHappened)
{
    QTemporaryDir dir;
    UserTemplateManager templates(dir.filePath(QStringLiteral("Templates")));
    // Text of nothing but whitespace gives no notice at all, neither success nor failure.
    EXPECT_EQ(VaultSaving::saveAsTemplate(templates, QStringLiteral("  \n\t ")), std::nullopt);
    // The heading becomes the template's name. The file this leaves behind is why the full-disk
    // case below reports "Weekly Review 2.md".
    EXPECT_EQ(VaultSaving::saveAsTemplate(templates, QStringLiteral("# Weekly Review\n\nText")),
              VaultSaving::Notice{QStringLiteral("Saved template: Weekly Review")});

    // A templates folder that cannot be made (a file is in its place).
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    ASSERT_TRUE(write(blocked, "a file"));
    // The folder's parent is a regular file, so the system's error is ENOTDIR, whose text the
    // message has to carry.
    UserTemplateManager broken(blocked + QStringLiteral("/Templates"));
    EXPECT_EQ(VaultSaving::saveAsTemplate(broken, QStringLiteral("# Anything")),
              (VaultSaving::Notice{QStringLiteral("Could not save template: “Anything.md” could not be written: ")
                                       + QString::fromLocal8Bit(std::strerror(ENOTDIR)) + QLatin1Char('.'),
                                   true}));

    // A full disk is named as such.
    AtomicFileWrite::setBeforeWriteHookForTests([](const QString &) { return ENOSPC; });
    EXPECT_EQ(VaultSaving::saveAsTemplate(templates, QStringLiteral("# Weekly Review\n\nText")),
              (VaultSaving::Notice{QStringLiteral("Could not save template: Insufficient disk space: “Weekly Review "
                                                  "2.md” could not be written."),
                                   true}));
    AtomicFileWrite::setBeforeWriteHookForTests({});
}

// A copy that dies half-way (the write fails, as a kill or a full disk
// leaves it) never leaves an empty or cut note in the vault, nor a temporary
// file; a full disk is named in the message.
TEST(VaultSavingTest, AFailedCopyLeavesNothingInTheVault)
{
    OpenVault open;
    const QString source = open.dir.filePath(QStringLiteral("elsewhere/Plan.md"));
    ASSERT_TRUE(write(source, "on disk"));
    // EIO stands for a failure without special wording; ENOSPC is the one that adds the disk space
    // text.
    for (const int error : {EIO, ENOSPC}) {
        AtomicFileWrite::setBeforeWriteHookForTests([error](const QString &) { return error; });
        const VaultSaving::Notice notice = VaultSaving::saveToVault(VaultManager::shared(), source, QStringLiteral("mine"));
        AtomicFileWrite::setBeforeWriteHookForTests({});
        // A failure stays shown until dismissed.
        EXPECT_TRUE(notice.failed);
        const QString message = notice.message;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Copy failed"))) << message.toStdString();
        EXPECT_EQ(message.contains(QStringLiteral("Insufficient disk space")), error == ENOSPC) << message.toStdString();
        // Hidden files are listed too, since a temporary file may have a name starting with a dot.
        EXPECT_EQ(QDir(open.vault).entryList(QDir::Files | QDir::Hidden), QStringList()) << error;
    }
    // With the hook cleared the same call succeeds under the plain name, so the failed tries used
    // up no name.
    EXPECT_EQ(VaultSaving::saveToVault(VaultManager::shared(), source, QStringLiteral("mine")).message, "Saved to vault");
    EXPECT_EQ(read(open.vault + "/Plan.md"), QByteArray("mine"));
}
