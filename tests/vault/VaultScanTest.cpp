/*
 * Builds small vault folders on disk, lets a VaultManager scan them, and compares the file list,
 * tree, link maps and tag maps with hand-written values or with a second manager's scan. A scan
 * finishes some time after openVault or scan returns, so the tests wait for isScanning to turn off
 * before they read results. The rescan tests depend on file ages: notes written with an old
 * modification time may be kept from the last scan, while fresh ones have to be read again. The
 * permission test calls scanFolder directly, because it drops capabilities for its own thread.
 */
#include "vault/VaultManager.h"
#include "vault/VaultNoteOrder.h"

#include "VaultTestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

bool scanned(VaultManager &vault)
{
    // The result is false when the time runs out. Callers put it in ASSERT_TRUE, so a scan that
    // hangs ends the test before an incomplete index is compared.
    return waitUntil([&] { return !vault.isScanning(); }, 20000);
}

QStringList relativePaths(const QList<VaultFile> &files)
{
    QStringList paths;
    for (const VaultFile &file : files)
        paths << file.relativePath;
    return paths;
}

// A QSet has no fixed iteration order, so its values are sorted before they are compared with a
// list.
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

TEST(VaultScanTest, IndexEdgeCases)
{
    TempVault temp;
    // The first link loses its alias, heading, folder and extension and is lowercased to "note",
    // which the second link repeats. [[#Part]] has no name before the heading and leaves "". So
    // a.md has two link targets, not three. Of the three tags, the two made of hex digits alone,
    // cafe and fff, are not indexed; cafes is.
    ASSERT_TRUE(temp.write("a.md", "[[Folder/Note.md#Part|Alias]] [[note]] [[#Part]] #cafe #fff #cafes\n"));
    // Front matter tags may be bare, double-quoted or single-quoted, and are lowercased. The embed
    // counts as a link like [[a]] does, but its key keeps the extension: "pic.png".
    ASSERT_TRUE(temp.write("B/c.md", "---\ntags: [Ideas, \"Work\", 'later']\n---\n![[pic.png]] [[a]]\n"));
    ASSERT_TRUE(temp.write("d.md", "[[a]] [[d]] #Work\n"));
    ASSERT_TRUE(temp.write("x/Plan.md", "[[first]]\n"));
    ASSERT_TRUE(temp.write("y/plan.md", "[[second]]\n"));
    ASSERT_TRUE(temp.write("t.txt", "[[fromtext]] #texttag\n"));
    ASSERT_TRUE(temp.write("pic.png", "png"));
    ASSERT_TRUE(temp.write("Docs/report.docx", "docx"));
    ASSERT_TRUE(temp.write("node_modules/pkg.md", "[[pkg]]"));
    ASSERT_TRUE(temp.write(".hidden/secret.md", "[[secret]]"));

    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));

    // The order ignores case, which puts B/c.md between a.md and d.md. The docx file is not
    // listed, so its folder Docs drops out of the tree as well.
    EXPECT_EQ(relativePaths(vault.vaultFiles()),
              (QStringList{"a.md", "B/c.md", "d.md", "pic.png", "t.txt", "x/Plan.md", "y/plan.md"}));
    QStringList folders;
    for (const VaultFolder &folder : vault.vaultTree().subfolders)
        folders << folder.name;
    EXPECT_EQ(folders, (QStringList{"B", "x", "y"})); // no Docs, node_modules or .hidden
    // The count includes files in subfolders: four at the top level and one each in B, x and y.
    EXPECT_EQ(vault.vaultTree().totalFileCount(), 7);

    EXPECT_EQ(sorted(vault.forwardLinks().value("a")), (QStringList{"", "note"}));
    // Notes with the same name share one key, and the later note's links replace the earlier one's
    // instead of joining them: "first" is gone.
    EXPECT_EQ(sorted(vault.forwardLinks().value("plan")), QStringList{"second"}); // the later Plan wins
    EXPECT_FALSE(vault.forwardLinks().contains("t"));                            // text notes are not read
    EXPECT_EQ(relativePaths(vault.backlinks().value("a")), (QStringList{"B/c.md", "d.md"}));
    EXPECT_EQ(relativePaths(vault.backlinks().value("d")), QStringList{"d.md"}); // a self-link counts
    EXPECT_EQ(relativePaths(vault.backlinks().value("")), QStringList{"a.md"});
    EXPECT_EQ(relativePaths(vault.backlinks().value("pic.png")), QStringList{"B/c.md"});
    EXPECT_FALSE(vault.backlinks().contains("pkg"));
    EXPECT_FALSE(vault.backlinks().contains("secret"));

    EXPECT_EQ(vault.allTags(), (QStringList{"cafes", "ideas", "later", "work"}));
    EXPECT_EQ(relativePaths(vault.tagIndex().value("work")), (QStringList{"B/c.md", "d.md"}));
    // This map is keyed by relative path with its case kept, whereas forwardLinks is keyed by the
    // lowercased note name.
    EXPECT_EQ(sorted(vault.fileTags().value("B/c.md")), (QStringList{"ideas", "later", "work"}));
    EXPECT_FALSE(vault.fileTags().contains("t.txt"));
}

TEST(VaultScanTest, EmptyVaultAndAFolderPathRepeatedInsideTheVault)
{
    TempVault temp;
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));
    EXPECT_TRUE(vault.vaultFiles().isEmpty());
    EXPECT_TRUE(vault.vaultTree().subfolders.isEmpty());
    // Even with nothing in it, the tree's root carries the vault's URL.
    EXPECT_EQ(vault.vaultTree().url, temp.url());
    EXPECT_TRUE(vault.backlinks().isEmpty());
    EXPECT_TRUE(vault.allTags().isEmpty());

    // The vault's own path inside the vault stays part of the names below it.
    const QString inner = temp.root().mid(1) + QStringLiteral("/a.md");
    // With a root of /tmp/q/vault the note lies at /tmp/q/vault/tmp/q/vault/a.md. The root may be
    // cut off once, at the front; removing every occurrence would leave just a.md and an empty
    // folder.
    ASSERT_TRUE(temp.write(inner, "#x"));
    vault.scan();
    ASSERT_TRUE(scanned(vault));
    ASSERT_EQ(vault.vaultFiles().size(), 1);
    EXPECT_EQ(vault.vaultFiles().first().relativePath, inner);
    EXPECT_EQ(vault.vaultFiles().first().folder, temp.root().mid(1));
}

// Every rescan's index must equal a scan from scratch of the same folder.
void expectSameAsFreshScan(const TempVault &temp, const VaultManager &vault)
{
    // The new manager has no earlier scan to reuse, so its results come from reading every note.
    // Any difference means a rescan kept something stale or merged it in the wrong order.
    VaultManager fresh(temp.defaults.get());
    fresh.openVault(temp.url());
    // A failed ASSERT returns from this helper alone; the calling test carries on.
    ASSERT_TRUE(scanned(fresh));
    EXPECT_EQ(vault.vaultFiles(), fresh.vaultFiles());
    EXPECT_EQ(vault.vaultTree(), fresh.vaultTree());
    EXPECT_EQ(vault.forwardLinks(), fresh.forwardLinks());
    EXPECT_EQ(vault.backlinks(), fresh.backlinks());
    EXPECT_EQ(vault.tagIndex(), fresh.tagIndex());
    EXPECT_EQ(vault.fileTags(), fresh.fileTags());
    EXPECT_EQ(vault.allTags(), fresh.allTags());
    // The tests' vault has two notes of this name in different folders, so the choice between them
    // must also survive a rescan.
    EXPECT_EQ(vault.resolveWikilink("keep"), fresh.resolveWikilink("keep"));
    // The notes in the outline's order come with the scan, kept or made anew.
    ASSERT_TRUE(vault.index()->markdownPathsInCodePointOrder.has_value());
    EXPECT_EQ(*vault.index()->markdownPathsInCodePointOrder,
              VaultNoteOrder::markdownPathsInCodePointOrder(fresh.vaultFiles()));
}

TEST(VaultScanTest, RescanReadsOnlyChangedNotesAndEqualsAScanFromScratch)
{
    TempVault temp;
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(temp.write(QStringLiteral("n/%1.md").arg(i), QStringLiteral("[[n%1]] [[shared]] #t%1\n").arg(i).toUtf8()));
    ASSERT_TRUE(temp.write("keep.md", "[[k]] #keep"));
    ASSERT_TRUE(temp.write("gone.md", "[[gone-target]] #gone"));
    ASSERT_TRUE(temp.write("same-size.md", "[[aaa]] #x1"));
    ASSERT_TRUE(temp.write("n/Keep.md", "[[other]]"));

    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));
    // Twenty numbered notes plus keep, gone, same-size and n/Keep.
    EXPECT_EQ(vault.lastScanNotesRead(), 24);

    vault.scan();
    ASSERT_TRUE(scanned(vault));
    // The notes were written with the default age of 60 seconds, old enough for their unchanged
    // size and time to be trusted.
    EXPECT_EQ(vault.lastScanNotesRead(), 0);

    // Edits only (the file list stays): same size with other links and tags, a
    // note that loses its links to a same-named note later in file order, and
    // one that gains a link into the middle of a list.
    ASSERT_TRUE(temp.write("same-size.md", "[[bbb]] #x2", 30));
    // Age 30 instead of the first write's 60 gives each edited note a new modification time. For
    // same-size.md that is the visible difference, as both versions are 11 bytes long.
    ASSERT_TRUE(temp.write("n/Keep.md", "no links", 30));
    ASSERT_TRUE(temp.write("n/10.md", "[[n10]] [[shared]] [[k]] #t10 #keep", 30));
    ASSERT_TRUE(temp.write("n/5.md", "nothing", 30));
    vault.scan();
    ASSERT_TRUE(scanned(vault));
    EXPECT_EQ(vault.lastScanNotesRead(), 4);
    expectSameAsFreshScan(temp, vault);
    EXPECT_TRUE(vault.backlinks().contains("bbb"));
    // keep.md and n/Keep.md share this key. Once n/Keep.md has lost its link, the key must still
    // be there; the comparison above checks which links it holds.
    EXPECT_TRUE(vault.forwardLinks().contains("keep"));

    // A new note, a removed one, a moved folder.
    ASSERT_TRUE(temp.write("new.md", "[[keep]] #fresh"));
    ASSERT_TRUE(QFile::remove(temp.path("gone.md")));
    ASSERT_TRUE(QDir().rename(temp.path("n"), temp.path("m")));
    vault.scan();
    ASSERT_TRUE(scanned(vault));
    // Moving the folder changes neither content nor times, but the 21 notes in it have new paths
    // and are read as new ones. With new.md that makes 22, while keep.md and same-size.md are
    // kept.
    EXPECT_EQ(vault.lastScanNotesRead(), 22); // the moved notes and new.md
    expectSameAsFreshScan(temp, vault);
    EXPECT_FALSE(vault.backlinks().contains("gone-target"));
}

TEST(VaultScanTest, ANoteRewrittenWithinOneTimestampTickIsStillReadAgain)
{
    TempVault temp;
    // Age 0 leaves the note as recent as the scan itself, unlike the back-dated notes of the other
    // tests.
    ASSERT_TRUE(temp.write("quick.md", "[[one]]", 0));
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));
    const QDateTime stamp = QFileInfo(temp.path("quick.md")).lastModified();

    // Same size and, after putting the time back, the same modification time.
    ASSERT_TRUE(temp.write("quick.md", "[[two]]", 0));
    // The time is put back after the write, since writing sets it anew, and before the scan looks
    // at the file.
    QFile file(temp.path("quick.md"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(stamp, QFileDevice::FileModificationTime));
    file.close();
    vault.scan();
    ASSERT_TRUE(scanned(vault));
    // Size (7 bytes) and modification time both match what the first scan saw, so a check of those
    // two values alone would have kept [[one]].
    EXPECT_TRUE(vault.backlinks().contains("two"));
    EXPECT_FALSE(vault.backlinks().contains("one"));
}

TEST(VaultScanTest, AsksDuringAScanRunAsOneScanAfterIt)
{
    TempVault temp;
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(temp.write(QStringLiteral("%1.md").arg(i), "[[x]]"));
    VaultManager vault(temp.defaults.get());
    // Both spies are attached before the vault is opened, so they also count the signals of the
    // first scan.
    QSignalSpy applied(&vault, &VaultManager::filesChanged);
    QSignalSpy scanning(&vault, &VaultManager::isScanningChanged);
    vault.openVault(temp.url());
    // There is no wait between openVault and these calls, so all five arrive while the first scan
    // is under way and must merge into a single further scan.
    for (int i = 0; i < 5; ++i)
        vault.scan();
    ASSERT_TRUE(scanned(vault));
    // The second walk found the notes as the first read them: it read none
    // and changed no list.
    EXPECT_EQ(applied.count(), 1);
    EXPECT_EQ(vault.lastScanNotesRead(), 0);
    EXPECT_EQ(scanning.count(), 2); // on once, off once: no flicker between the two
    EXPECT_EQ(vault.vaultFiles().size(), 50);
}

TEST(VaultScanTest, ClosingDuringAScanLeavesTheStateEmpty)
{
    TempVault temp;
    ASSERT_TRUE(temp.write("a.md", "[[b]] #t"));
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    // The scan has just begun. Whatever it still delivers belongs to a closed vault and must not
    // fill the lists again.
    vault.closeVault();
    ASSERT_TRUE(scanned(vault));
    EXPECT_TRUE(vault.vaultFiles().isEmpty());
    EXPECT_TRUE(vault.backlinks().isEmpty());
    EXPECT_TRUE(vault.allTags().isEmpty());
    // With no vault open, the tree's URL falls back to the file system root.
    EXPECT_EQ(vault.vaultTree().url, QUrl::fromLocalFile("/"));
}

TEST(VaultScanTest, OnlyRegularFilesInsideTheVaultAreRead)
{
    TempVault temp;
    QTemporaryDir outside;
    QFile secret(outside.filePath("secret.md"));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("[[outside-link]] #outside-tag");
    secret.close();
    QDir().mkpath(outside.filePath("folder"));
    QFile inner(outside.filePath("folder/inner.md"));
    ASSERT_TRUE(inner.open(QIODevice::WriteOnly));
    inner.write("[[inner-link]]");
    inner.close();

    ASSERT_TRUE(temp.write("real.md", "[[inside]]"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.path("pipe.md")).constData(), 0600), 0);
    // QFile::link makes symbolic links here. The four cover a note outside, a note inside, a
    // folder outside and the vault itself; walking into the last one would lead round in circles.
    ASSERT_TRUE(QFile::link(outside.filePath("secret.md"), temp.path("out.md")));
    ASSERT_TRUE(QFile::link(temp.path("real.md"), temp.path("in.md")));
    ASSERT_TRUE(QFile::link(outside.filePath("folder"), temp.path("linked")));
    ASSERT_TRUE(QFile::link(temp.root(), temp.path("loop")));

    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault)); // a FIFO opened for reading would block here

    // Listed, as the tree shows them; never read.
    EXPECT_EQ(relativePaths(vault.vaultFiles()), (QStringList{"in.md", "out.md", "pipe.md", "real.md"}));
    // in.md is the exception among the special entries: its target lies inside the vault, so
    // real.md's text is read through it and indexed under the link's own name.
    EXPECT_EQ(sorted(vault.forwardLinks().value("in")), QStringList{"inside"});
    EXPECT_FALSE(vault.forwardLinks().contains("out"));
    EXPECT_FALSE(vault.backlinks().contains("outside-link"));
    // The file list above has no entry below linked or loop, so links to folders are not walked,
    // and inner.md stays unknown.
    EXPECT_FALSE(vault.backlinks().contains("inner-link"));
    EXPECT_TRUE(vault.allTags().isEmpty());
}

// Extensions without a symbol of their own, such as docx or none at all, fall back to "doc".
TEST(VaultScanTest, FileSymbols)
{
    const struct
    {
        const char *ext;
        const char *icon;
    } cases[] = {{"md", "doc.text"},     {"rtf", "doc.text"},      {"txt", "doc.plaintext"}, {"heic", "photo"},
                 {"flac", "waveform"},   {"webm", "film"},         {"pdf", "doc.richtext"},  {"tsv", "tablecells"},
                 {"docx", "doc"},        {"", "doc"}};
    for (const auto &c : cases) {
        VaultFile file;
        file.ext = QString::fromLatin1(c.ext);
        EXPECT_EQ(file.iconName(), c.icon) << c.ext;
    }
    VaultFile a{QUrl::fromLocalFile("/v/a.md"), "a.md", "a", "", "md"};
    VaultFile b = a;
    // Equal values must hash alike, or a QSet or QHash keyed by files would hold the same file
    // twice.
    EXPECT_EQ(qHash(a), qHash(b));
}

namespace {

// File permissions as an ordinary user meets them, on this thread only: root
// reads every folder otherwise.
class PermissionsEnforced
{
public:
    PermissionsEnforced()
    {
        ::syscall(SYS_capget, &m_header, m_saved);
        // Version 3 of the capability interface splits the 64 bits over two structs. Both
        // capabilities cleared below have numbers under 32, so they sit in the first.
        __user_cap_data_struct limited[2] = {m_saved[0], m_saved[1]};
        // Only the effective set is reduced. The permitted set keeps both bits, which is what lets
        // the destructor raise them again.
        limited[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &m_header, limited);
    }
    ~PermissionsEnforced() { ::syscall(SYS_capset, &m_header, m_saved); }

private:
    // A process id of 0 means the calling thread, so the object must be destroyed on the thread
    // that created it.
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2]{};
};

} // namespace

TEST(VaultScanTest, AFolderThatCannotBeReadStaysInTheTreeMarkedSo)
{
    TempVault temp;
    ASSERT_TRUE(temp.write("Open/a.md", "# A\n"));
    ASSERT_TRUE(temp.write("Locked/b.md", "# B\n"));
    ASSERT_TRUE(temp.write("Locked/Deeper/c.md", "# C\n"));
    ASSERT_EQ(::chmod(QFile::encodeName(temp.path("Locked")).constData(), 0), 0);
    // Declared outside the block so that the result outlives the guard. The folder's mode is
    // restored before the first check that can end the test, so the temporary folder can be
    // deleted even after a failure.
    VaultManager::ScanResult scan;
    {
        PermissionsEnforced enforced;
        // Called directly so that the walk runs on this thread, the one that has lost its
        // capabilities.
        scan = VaultManager::scanFolder(temp.url(), temp.url());
    }
    ::chmod(QFile::encodeName(temp.path("Locked")).constData(), 0755);

    EXPECT_EQ(relativePaths(scan.files), QStringList{"Open/a.md"});
    ASSERT_EQ(scan.tree.subfolders.size(), 2);
    const VaultFolder &locked = scan.tree.subfolders.at(0);
    EXPECT_EQ(locked.name, QStringLiteral("Locked"));
    EXPECT_FALSE(locked.readable);
    EXPECT_TRUE(locked.files.isEmpty());
    // The mark stays on the locked folder: neither its sibling nor the root above it becomes
    // unreadable.
    EXPECT_TRUE(scan.tree.subfolders.at(1).readable);
    EXPECT_TRUE(scan.tree.readable);
}
