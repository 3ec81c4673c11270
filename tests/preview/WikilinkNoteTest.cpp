/*
 * Checks how a wikilink's target becomes a note's name, then a path in the vault, then a file.
 * noteName only strips the target, while newNoteName also trims blanks and cuts the heading;
 * newNotePath judges the result against the folders on disk, and create writes the file. A refusal
 * shows as an empty path, and from create with an error text as well.
 */
#include "preview/WikilinkNote.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// The suffix is matched by case and wherever it stands: "My.md.Note.md" loses both and gives
// "My.Note", while "Note.MD" stays whole. A leading "./" goes in the rows with a colon or a second
// slash, but "./Note.md" keeps it.
TEST(WikilinkNoteTest, NoteNameDropsEveryMdAndNewNoteNameItsHeading)
{
    const struct
    {
        const char *target;
        const char *noteName;
        const char *newNoteName;
    } cases[] = {
        {"Note", "Note", "Note"},
        {"Note.md", "Note", "Note"},
        {"My.md.Note.md", "My.Note", "My.Note"},
        {"Note.MD", "Note.MD", "Note.MD"},
        {"Note#Sec", "Note#Sec", "Note"},
        {"  Note#Sec  ", "  Note#Sec  ", "Note"},
        {"\tsub/Idea \t", "\tsub/Idea \t", "sub/Idea"},
        {"#only-heading", "#only-heading", ""},
        // Targets the page writes as relative paths.
        {"./Meeting: 9.md", "Meeting: 9", "Meeting: 9"},
        {".//etc/x.md", "/etc/x", "/etc/x"},
        {"./Note.md", "./Note", "./Note"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(WikilinkNote::noteName(QString::fromUtf8(c.target)), QString::fromUtf8(c.noteName)) << c.target;
        EXPECT_EQ(WikilinkNote::newNoteName(QString::fromUtf8(c.target)), QString::fromUtf8(c.newNoteName)) << c.target;
    }
}

class WikilinkNoteFilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(outside.isValid() && vaultDir.isValid());
        root = QDir(vaultDir.path()).canonicalPath();
        ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("sub/deeper")));
        // The path text of this link lies below root while its target does not, so comparing text
        // alone would let "escape/Note" through.
        ASSERT_TRUE(QFile::link(outside.path(), root + QStringLiteral("/escape")));
    }

    QTemporaryDir outside;
    QTemporaryDir vaultDir;
    QString root;
};

// Dot and empty parts are refused, not tidied up: "sub/../Note" would end inside the vault and
// still gives no path.
TEST_F(WikilinkNoteFilesTest, NewNotePathStaysInsideTheVault)
{
    const struct
    {
        const char *target;
        const char *expected; // below the vault, "-" for refused
    } cases[] = {
        {"Note", "Note.md"},
        {"[[x]] name", "[[x]] name.md"},
        {"Note#Sec", "Note.md"},
        {"sub/Idea", "sub/Idea.md"},
        {"sub/deeper/Idea.md", "sub/deeper/Idea.md"},
        {"../x", "-"},
        {"sub/../../x", "-"},
        {"sub/../Note", "-"},
        {"/etc/passwd", "-"},
        {"./Note", "-"},
        {"sub//Note", "-"},
        {"missing/Note", "-"},  // the folder is not made
        {"escape/Note", "-"},   // a link out of the vault
        {"", "-"},
        {"#Sec", "-"},
    };
    for (const auto &c : cases) {
        const QString path = WikilinkNote::newNotePath(root, WikilinkNote::newNoteName(QString::fromUtf8(c.target)));
        const QString below = path.isEmpty() ? QStringLiteral("-") : QDir(root).relativeFilePath(path);
        EXPECT_EQ(below, QString::fromUtf8(c.expected)) << c.target;
    }
}

TEST_F(WikilinkNoteFilesTest, CreateWritesTheHeadingAndNeverOverwrites)
{
    const WikilinkNote::Creation created = WikilinkNote::create(root, QStringLiteral("sub/Fresh"));
    ASSERT_TRUE(created.error.isEmpty()) << created.error.toStdString();
    EXPECT_EQ(created.path, root + QStringLiteral("/sub/Fresh.md"));
    QFile made(created.path);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    // The heading carries the whole name, folder included.
    EXPECT_EQ(made.readAll(), QByteArray("# sub/Fresh\n\n"));

    QFile existing(root + QStringLiteral("/Kept.md"));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("my text");
    // Closing puts the text on disk before create meets the file, and lets the same object be
    // opened again for reading.
    existing.close();
    const WikilinkNote::Creation again = WikilinkNote::create(root, QStringLiteral("Kept"));
    EXPECT_TRUE(again.path.isEmpty());
    EXPECT_FALSE(again.error.isEmpty());
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("my text"));

    const WikilinkNote::Creation refused = WikilinkNote::create(root, QStringLiteral("../Out"));
    EXPECT_TRUE(refused.path.isEmpty());
    EXPECT_FALSE(refused.error.isEmpty());
    // Looks in the vault's parent folder, where "../Out" would have landed.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(root).dir().filePath(QStringLiteral("Out.md"))));
}
