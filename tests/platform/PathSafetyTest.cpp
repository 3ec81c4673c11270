/*
 * Checks the rules that keep file access inside a folder. One function resolves links and returns
 * the real path or nothing, one compares paths by whole components, one judges a single name, and
 * one reads contents from regular files only. The tests build real links and a pipe in temporary
 * folders, as these can't be told from a path's text.
 */
#include "platform/PathSafety.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

TEST(PathSafetyTest, CanonicalInsideKeepsPathsInTheirFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The temporary folder may itself be reached through a link; the expected paths have to be in
    // resolved form to match.
    const QString base = QDir(temp.path()).canonicalPath();
    QDir(base).mkpath(QStringLiteral("root/sub"));
    QDir(base).mkpath(QStringLiteral("rootless"));
    for (const char *file : {"root/sub/a.txt", "outside.txt", "rootless/b.txt"}) {
        QFile f(base + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // One link inside the root leads out of it and the other stays within, so being below the root
    // by name decides nothing.
    QFile::link(base + QStringLiteral("/outside.txt"), base + QStringLiteral("/root/out-link.txt"));
    QFile::link(base + QStringLiteral("/root/sub/a.txt"), base + QStringLiteral("/root/in-link.txt"));

    const QString root = base + QStringLiteral("/root");
    const struct
    {
        QString path;
        QString expected;
    } cases[] = {
        {root + "/sub/a.txt", root + "/sub/a.txt"},
        {root + "/sub/../sub/a.txt", root + "/sub/a.txt"},
        {root, root},
        {root + "/in-link.txt", root + "/sub/a.txt"},
        {root + "/out-link.txt", {}},
        {root + "/../outside.txt", {}},
        {base + "/rootless/b.txt", {}}, // shares the root's name as a prefix only
        {root + "/missing.txt", {}},
        {{}, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(canonicalInside(root, c.path), c.expected) << qPrintable(c.path);
    // An empty root contains nothing, even for a file that exists.
    EXPECT_EQ(canonicalInside(QString(), root + "/sub/a.txt"), QString());
}

TEST(PathSafetyTest, SameOrBelowComparesWholeComponents)
{
    const struct
    {
        const char *root;
        const char *path;
        bool expected;
    } cases[] = {
        {"/x/Notes", "/x/Notes", true},
        {"/x/Notes", "/x/Notes/", true},
        {"/x/Notes/", "/x/Notes/a.md", true},
        {"/x/Notes", "/x/Notes/deep/a.md", true},
        {"/x/Notes", "/x/Notes2/a.md", false},
        {"/x/Notes", "/x/Note", false},
        {"/x/Notes", "/x", false},
        {"/", "/anything", true},
        {"", "/x", false},
        {"/x", "", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSameOrBelow(QString::fromUtf8(c.root), QString::fromUtf8(c.path)), c.expected)
            << c.root << " / " << c.path;
}

TEST(PathSafetyTest, SafePathComponents)
{
    const struct
    {
        const char16_t *name;
        bool safe;
    } cases[] = {
        {u"Note", true},   {u"Plan 2.", true}, {u"..hidden", true}, {u"", false},      {u".", false},
        {u"..", false},    {u"a/b", false},    {u"/", false},       {u"a\nb", false},  {u"tab\t", false},
        {u"Ünïcode ✓", true},
    };
    for (const auto &c : cases) {
        const QString name = QString::fromUtf16(c.name);
        EXPECT_EQ(isSafePathComponent(name), c.safe) << name.toStdString();
    }
    // Built from parts because the table's strings are read up to their first zero, which would
    // cut this name to a harmless "nul".
    EXPECT_FALSE(isSafePathComponent(QStringLiteral("nul") + QChar(0) + QStringLiteral("x")));
}

TEST(PathSafetyTest, OnlyRegularFilesAreRead)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QFile file(temp.filePath(QStringLiteral("a.md")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("text");
    file.close();
    ASSERT_TRUE(QFile::link(temp.filePath(QStringLiteral("a.md")), temp.filePath(QStringLiteral("link.md"))));
    // Opening a pipe for plain reading waits for a writer, and there is none here, so the reader
    // has to rule it out without waiting.
    ASSERT_EQ(::mkfifo(QFile::encodeName(temp.filePath(QStringLiteral("pipe.md"))).constData(), 0600), 0);

    EXPECT_EQ(readRegularFile(temp.filePath(QStringLiteral("a.md"))), QByteArray("text"));
    EXPECT_EQ(readRegularFile(temp.filePath(QStringLiteral("link.md"))), QByteArray("text"));
    // Passing false refuses the link itself, although its target is a regular file that reads fine
    // above.
    EXPECT_FALSE(readRegularFile(temp.filePath(QStringLiteral("link.md")), false));
    EXPECT_FALSE(readRegularFile(temp.filePath(QStringLiteral("pipe.md")))); // never blocks
    EXPECT_FALSE(readRegularFile(temp.path()));
    EXPECT_FALSE(readRegularFile(temp.filePath(QStringLiteral("missing"))));
}
