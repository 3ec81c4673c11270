/*
 * Checks how a document path is cut into a breadcrumb trail. The trail starts at the vault when
 * the document lies inside it, else at the home folder, else at the top folder of the path. Most
 * tests pass the home folder and the folder flag in, so they need no real files; the last one
 * leaves both out and lets the disk decide.
 */
#include "chrome/PathBreadcrumb.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A trail written as "name:kind" items, kind h = home root, f = file, d = folder.
QStringList describe(const QList<PathComponent> &trail)
{
    QStringList items;
    // Home is tested before file, so a component with both flags would be written as h.
    for (int i = 0; i < trail.size(); ++i)
        items << trail[i].name + QLatin1Char(':') + (trail[i].isHome ? 'h' : trail[i].isFile ? 'f' : 'd');
    return items;
}

QStringList split(const char *text)
{
    // A space parts the items, so names in the table must not contain one.
    return QString::fromUtf8(text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
}

} // namespace

TEST(PathBreadcrumbTest, TrailsFromVaultHomeOrRoot)
{
    // Only a lower-case ".md" is cut from the file's name: "plan.md" shows as "plan", while
    // "notes.MD" and "a.markdown" stay whole, and ".md" leaves an empty name, written ":f".
    const struct
    {
        const char *document;
        bool isFolder;
        const char *vault;
        const char *full;
        const char *shown; // the last three
    } cases[] = {
        {"/home/ann/Notes/plan.md", false, "", "~:h Notes:d plan:f", "~:h Notes:d plan:f"},
        {"/home/ann/Documents/Work/2024/plan.md", false, "", "~:h Documents:d Work:d 2024:d plan:f",
         "Work:d 2024:d plan:f"},
        {"/home/ann/plan.md", false, "", "~:h plan:f", "~:h plan:f"},
        {"/Volumes/Data/a.markdown", false, "", "Volumes:d Data:d a.markdown:f", "Volumes:d Data:d a.markdown:f"},
        {"/home/ann/notes.MD", false, "", "~:h notes.MD:f", "~:h notes.MD:f"},
        {"/home/ann/.md", false, "", "~:h :f", "~:h :f"},
        {"/home/ann/Project", true, "", "~:h Project:d", "~:h Project:d"},
        // The vault root, and a document deep in the vault.
        {"/x/Notes/a.md", false, "/x/Notes", "Notes:h a:f", "Notes:h a:f"},
        {"/x/Notes/a/b/c.md", false, "/x/Notes/", "Notes:h a:d b:d c:f", "a:d b:d c:f"},
        // A sibling folder that only shares the vault's name as a prefix is not in it.
        {"/x/Notes2/a.md", false, "/x/Notes", "x:d Notes2:d a:f", "x:d Notes2:d a:f"},
        {"/home/ann/Notes2/a.md", false, "/home/ann/Notes", "~:h Notes2:d a:f", "~:h Notes2:d a:f"},
        // With a vault open, a document outside it gets the home trail.
        {"/home/ann/Other/a.md", false, "/x/Notes", "~:h Other:d a:f", "~:h Other:d a:f"},
    };
    for (const auto &c : cases) {
        const auto trail = PathBreadcrumb::build(QString::fromUtf8(c.document), c.isFolder,
                                                 QString::fromUtf8(c.vault), QStringLiteral("/home/ann"));
        EXPECT_EQ(describe(trail), split(c.full)) << c.document;
        for (int i = 0; i < trail.size(); ++i)
            EXPECT_EQ(trail[i].index, i) << c.document;
        // A trail of three or fewer is left as it is; a longer one loses its front, home included.
        EXPECT_EQ(describe(PathBreadcrumb::visible(trail, 3)), split(c.shown)) << c.document;
    }
}

TEST(PathBreadcrumbTest, ComponentsNameTheirFullPaths)
{
    const auto trail = PathBreadcrumb::build(QStringLiteral("/home/ann/Notes/plan.md"), false, {},
                                             QStringLiteral("/home/ann"));
    // Guards the three lookups below.
    ASSERT_EQ(trail.size(), 3);
    EXPECT_EQ(trail[0].path, QStringLiteral("/home/ann"));
    EXPECT_EQ(trail[1].path, QStringLiteral("/home/ann/Notes"));
    EXPECT_EQ(trail[2].path, QStringLiteral("/home/ann/Notes/plan.md"));
}

TEST(PathBreadcrumbTest, IconsFollowTheComponentKind)
{
    // The fields are index, name, path, isFile and isHome, in that order.
    EXPECT_EQ(PathBreadcrumb::icon({0, "~", "/h", false, true}).symbol, QStringLiteral("house"));
    EXPECT_EQ(PathBreadcrumb::icon({1, "a", "/h/a", true, false}).symbol, QStringLiteral("doc.text"));
    EXPECT_EQ(PathBreadcrumb::icon({1, "a", "/h/a", false, false}).symbol, QStringLiteral("folder"));
    // A colour stores its alpha with limited precision, hence the tolerance.
    EXPECT_NEAR(PathBreadcrumb::icon({1, "a", "/h/a", false, false}).color.alphaF(), 0.7, 0.01);
}

TEST(PathBreadcrumbTest, AFolderOnDiskGetsTheFolderIcon)
{
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The folder carries a document's extension on purpose, so the name alone would suggest a file
    // and only the disk can tell.
    const QString folder = temp.path() + QStringLiteral("/Project.md");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = temp.path() + QStringLiteral("/note.md");
    QFile(file).open(QIODevice::WriteOnly);

    EXPECT_FALSE(PathBreadcrumb::build(folder).last().isFile);
    EXPECT_TRUE(PathBreadcrumb::build(file).last().isFile);
    // A file that cannot be queried counts as a file.
    EXPECT_TRUE(PathBreadcrumb::build(temp.path() + QStringLiteral("/gone.md")).last().isFile);
}
