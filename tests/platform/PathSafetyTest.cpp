#include "platform/PathSafety.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

TEST(PathSafetyTest, CanonicalInsideKeepsPathsInTheirFolder)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString base = QDir(temp.path()).canonicalPath();
    QDir(base).mkpath(QStringLiteral("root/sub"));
    QDir(base).mkpath(QStringLiteral("rootless"));
    for (const char *file : {"root/sub/a.txt", "outside.txt", "rootless/b.txt"}) {
        QFile f(base + QLatin1Char('/') + QLatin1String(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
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
