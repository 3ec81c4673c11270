/*
 * Checks that writing into a vault picks a free name and leaves existing files as they were.
 * Tables of cases set up the names already taken, call VaultWriter, then compare the chosen name
 * and the contents of both new and old files. The later tests repeat some of this through
 * VaultManager, where a copy also starts a rescan and a failed new vault must not replace the open
 * one.
 */
#include "vault/VaultManager.h"
#include "vault/VaultWriter.h"

#include "VaultTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The marker keeps a file that cannot be opened apart from one that is empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Makes each "name" (a folder when it ends in "/", a dangling link when it
// starts with "@") in the vault.
void makeEntries(const TempVault &temp, const QStringList &entries)
{
    // The first character or the last decides the kind, and "@" is cut off before the link is
    // made. Nothing creates "nowhere", so such a link has no target: a plain existence check,
    // which follows links, would call its name free.
    for (const QString &entry : entries) {
        if (entry.endsWith(QLatin1Char('/')))
            ASSERT_TRUE(QDir().mkpath(temp.path(entry)));
        else if (entry.startsWith(QLatin1Char('@')))
            ASSERT_TRUE(QFile::link(temp.path("nowhere"), temp.path(entry.mid(1))));
        else
            ASSERT_TRUE(temp.write(entry, "taken"));
    }
}

// Gives "-" for no path, so a failed creation shows up as a name mismatch instead of reading an
// empty optional.
QString nameOf(const std::optional<QString> &path)
{
    return path ? QFileInfo(*path).fileName() : QStringLiteral("-");
}

} // namespace

TEST(VaultWriterTest, NewNotesTakeTheFirstFreeName)
{
    const struct
    {
        QStringList existing;
        QString raceFor; // a file made just before this name is created
        const char *expected;
    } cases[] = {
        {{}, {}, "Untitled.md"},
        {{"Untitled.md", "Untitled 1.md"}, {}, "Untitled 2.md"},
        {{"Untitled 1.md"}, {}, "Untitled.md"},
        {{"Untitled.md/"}, {}, "Untitled 1.md"}, // a folder with the name counts as taken
        {{"@Untitled.md"}, {}, "Untitled 1.md"}, // so does a link to nothing
        {{}, "Untitled.md", "Untitled 1.md"},    // made between the check and the write
    };
    for (const auto &c : cases) {
        TempVault temp;
        makeEntries(temp, c.existing);
        // The hook is set on VaultWriter as a whole and captures this round's locals by reference,
        // so it has to be cleared before the round ends. In the last case it makes Untitled.md
        // just as that name is about to be created; the writer must notice and move on to Untitled
        // 1.md, for which the hook does nothing.
        VaultWriter::setBeforeCreateHookForTests([&](const QString &path) {
            if (!c.raceFor.isEmpty() && QFileInfo(path).fileName() == c.raceFor)
                temp.write(c.raceFor, "made meanwhile");
        });
        const std::optional<QString> note = VaultWriter::createNewNote(temp.root());
        VaultWriter::setBeforeCreateHookForTests({});
        // This has to be an ASSERT, because the lines below dereference the optional.
        ASSERT_EQ(nameOf(note), c.expected) << c.existing.join(',').toStdString();
        const QString name = QFileInfo(*note).completeBaseName();
        // The heading follows the name finally chosen, so Untitled 2.md starts with "# Untitled
        // 2".
        EXPECT_EQ(readAll(*note), "# " + name.toUtf8() + "\n\n");
        if (!c.raceFor.isEmpty())
            EXPECT_EQ(readAll(temp.path(c.raceFor)), "made meanwhile");
    }
    EXPECT_FALSE(VaultWriter::createNewNote(QStringLiteral("/no/such/vault")));
}

// Numbering starts at 2 here, whereas new notes go from Untitled to Untitled 1. The number goes
// before the last dot, which is why notes.tar.gz becomes notes.tar 2.gz.
TEST(VaultWriterTest, CopiesTakeTheFirstFreeNumberedName)
{
    QTemporaryDir outside;
    const struct
    {
        const char *source;
        QStringList existing;
        const char *expected;
    } cases[] = {
        {"Plan.md", {}, "Plan.md"},
        {"Plan.md", {"Plan.md", "Plan 2.md"}, "Plan 3.md"},
        {"Plan.md", {"Plan.md/"}, "Plan 2.md"},
        {"README", {"README"}, "README 2"}, // no dot is added without an extension
        {"notes.tar.gz", {"notes.tar.gz"}, "notes.tar 2.gz"},
    };
    for (const auto &c : cases) {
        TempVault temp;
        makeEntries(temp, c.existing);
        const QString source = outside.filePath(QString::fromUtf8(c.source));
        QFile file(source);
        // The source folder is shared by all cases and Plan.md comes up three times, so the file
        // is truncated and written anew.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("source text");
        file.close();
        const VaultWriter::CopyResult result = VaultWriter::copyIntoFolder(temp.root(), source);
        EXPECT_EQ(result.status, VaultWriter::CopyResult::copied) << c.source;
        EXPECT_EQ(QFileInfo(result.path).fileName(), c.expected) << c.source;
        EXPECT_EQ(readAll(result.path), "source text");
        // Taken names must keep their old content. Folders are skipped, having no bytes to read.
        for (const QString &entry : c.existing) {
            if (!entry.endsWith('/'))
                EXPECT_EQ(readAll(temp.path(entry)), "taken");
        }
    }
}

TEST(VaultWriterTest, CopyRefusals)
{
    TempVault temp;
    ASSERT_TRUE(temp.write("inside/a.md", "x"));
    QTemporaryDir outside;
    // This path begins with the same characters as the vault's but lies beside it, so a bare
    // string prefix test would take it for a file already in the vault.
    const QString sibling = temp.root() + QStringLiteral(" Archive");
    ASSERT_TRUE(QDir().mkpath(sibling));
    QFile siblingFile(sibling + QStringLiteral("/b.md"));
    ASSERT_TRUE(siblingFile.open(QIODevice::WriteOnly));
    siblingFile.write("sibling");
    siblingFile.close();
    const QString fifo = outside.filePath("pipe.md");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // A line break is a legal character in a Linux file name, so the source exists and can be
    // read; the copy is refused because of its name.
    const QString control = outside.filePath("bad\nname.md");
    QFile controlFile(control);
    ASSERT_TRUE(controlFile.open(QIODevice::WriteOnly));
    controlFile.close();

    using R = VaultWriter::CopyResult;
    const struct
    {
        QString vault;
        QString source;
        R::Status expected;
    } cases[] = {
        {temp.root(), temp.path("inside/a.md"), R::alreadyInVault},
        {temp.root(), temp.root(), R::alreadyInVault},
        {temp.root(), sibling + "/b.md", R::copied}, // a folder whose name starts with the vault's
        {temp.root(), fifo, R::failed},              // only regular files are copied (and nothing blocks)
        {temp.root(), outside.filePath("missing.md"), R::failed},
        {temp.root(), control, R::failed},
        {temp.path("missing"), sibling + "/b.md", R::noVault},
    };
    // The cases share one vault, and the third leaves b.md in it, which the copy through the
    // manager further down relies on.
    for (const auto &c : cases)
        EXPECT_EQ(VaultWriter::copyIntoFolder(c.vault, c.source).status, c.expected) << c.source.toStdString();

    // Through the manager: no vault, then a copy that is rescanned.
    VaultManager vault(temp.defaults.get());
    EXPECT_EQ(vault.copyIntoVault(QUrl::fromLocalFile(sibling + "/b.md")).status, R::noVault);
    vault.openVault(temp.url());
    // The opening scan must be over first, or isScanning after the copy would say nothing about a
    // rescan started by the copy.
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }));
    const R copied = vault.copyIntoVault(QUrl::fromLocalFile(sibling + "/b.md"));
    EXPECT_EQ(copied.status, R::copied);
    EXPECT_TRUE(vault.isScanning());
    ASSERT_TRUE(waitUntil([&] { return !vault.isScanning(); }));
    // b.md is already there from the table, so this copy became "b 2.md". Its name resolves once
    // the rescan has added it to the index.
    EXPECT_EQ(vault.resolveWikilink("b 2"), QUrl::fromLocalFile(copied.path));
}

TEST(VaultWriterTest, NewVaultKeepsAWelcomeNoteThatIsThere)
{
    TempVault temp;
    const QString fresh = temp.path("My Vault");
    ASSERT_TRUE(VaultWriter::prepareNewVault(fresh));
    EXPECT_EQ(QDir(fresh).entryList(QDir::Files), QStringList{"Welcome.md"});
    const QByteArray welcome = readAll(fresh + "/Welcome.md");
    // The byte count pins the whole welcome text, so any change to its wording has to be made here
    // too.
    EXPECT_EQ(welcome.size(), 126);
    EXPECT_TRUE(welcome.startsWith("# Welcome to your vault\n\n"));

    ASSERT_TRUE(temp.write("Mine/Welcome.md", "my own welcome"));
    VaultManager vault(temp.defaults.get());
    // The folder already exists and has a note of that name. Creating the vault still succeeds,
    // opens it and leaves the note's text alone.
    ASSERT_TRUE(vault.createNewVault(QUrl::fromLocalFile(temp.path("Mine"))));
    EXPECT_EQ(readAll(temp.path("Mine/Welcome.md")), "my own welcome");
    EXPECT_EQ(vault.displayName(), "Mine");

    // A vault that cannot be made leaves the open one open.
    ASSERT_TRUE(temp.write("file", "x"));
    // "file" is a regular file, so no folder can be made below it.
    EXPECT_FALSE(vault.createNewVault(QUrl::fromLocalFile(temp.path("file/sub"))));
    EXPECT_EQ(vault.displayName(), "Mine");
}
