/*
 * Checks the sidebar's rules on plain values: no vault is opened and no widget is built. Tables of
 * inputs and expected results are run through by loops, which stream the failing input into the
 * message. fileAt makes the file records for the tests that need them, and nothing it names has to
 * exist on disk. The tests share no state, so they can run in any order.
 */
#include "vault/sidebar/VaultSidebarRules.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

VaultFile fileAt(const QString &relativePath, const QString &name, const QString &ext)
{
    VaultFile file;
    file.url = QUrl::fromLocalFile(QStringLiteral("/v/") + relativePath);
    file.relativePath = relativePath;
    file.name = name;
    file.ext = ext;
    // The folder is what stands before the last slash: "notes/Idea.md" gives "notes", while
    // "a.markdown" has no slash and gives an empty folder.
    file.folder = relativePath.section(QLatin1Char('/'), 0, -2);
    return file;
}

// Works on its own copy, so the colours a test passes in stay opaque.
QColor faded(QColor color, qreal opacity)
{
    color.setAlphaF(opacity);
    return color;
}

} // namespace

// The order of the rules shows in notes/Idea.md: a snippet wins over the active state, and the
// active accent wins over the colour of the file type. An image has the accent at half strength
// until it is active.
TEST(VaultSidebarRulesTest, RowSymbolAndColourTakeTheFirstRuleThatHolds)
{
    const QColor accent(0xa9, 0xc7, 0xff), secondary(0xc4, 0xc6, 0xd0), pink(0xff, 0xaa, 0xf7);
    struct Case
    {
        VaultFile file;
        bool active, snippet;
        const char *symbol;
        QColor color;
    } cases[] = {
        {fileAt("notes/Idea.md", "Idea", "md"), false, false, "doc.text", pink},
        {fileAt("notes/Idea.md", "Idea", "md"), true, false, "doc.text", accent},
        {fileAt("notes/Idea.md", "Idea", "md"), true, true, "text.magnifyingglass", faded(secondary, 0.6)},
        {fileAt("a.markdown", "a", "markdown"), false, false, "doc.text", pink},
        {fileAt("images/cat.png", "cat.png", "png"), false, false, "photo", faded(accent, 0.5)},
        {fileAt("images/cat.png", "cat.png", "png"), true, false, "photo", accent},
        {fileAt("list.txt", "list", "txt"), false, false, "doc.plaintext", secondary},
        {fileAt("talk.mp3", "talk.mp3", "mp3"), false, false, "waveform", secondary},
        {fileAt("x.bin", "x.bin", "bin"), false, false, "doc", secondary},
    };
    for (const Case &c : cases) {
        const auto symbol = VaultSidebarRules::fileRowSymbol(c.file, c.active, c.snippet);
        EXPECT_EQ(symbol.name, QString::fromLatin1(c.symbol)) << c.file.relativePath.toStdString();
        // rgba() has eight bits a channel, so finer rounding of an alpha such as 0.6 does not
        // decide the result.
        EXPECT_EQ(symbol.color.rgba(), c.color.rgba()) << c.file.relativePath.toStdString();
    }
}

// A note is linked by its name alone; the other files are embedded by their path in the vault,
// extension included.
TEST(VaultSidebarRulesTest, WikilinksAndOpeningByExtension)
{
    EXPECT_EQ(VaultSidebarRules::wikilinkText(fileAt("notes/Idea.md", "Idea", "md")), QStringLiteral("[[Idea]]"));
    EXPECT_EQ(VaultSidebarRules::wikilinkText(fileAt("images/cat.png", "cat.png", "png")),
              QStringLiteral("![[images/cat.png]]"));
    EXPECT_EQ(VaultSidebarRules::wikilinkText(fileAt("list.txt", "list", "txt")), QStringLiteral("![[list.txt]]"));

    EXPECT_EQ(VaultSidebarRules::textDocumentExtensions().size(), 34);
    for (const char *ext : {"md", "csv", "rtf", "log", "h"})
        EXPECT_TRUE(VaultSidebarRules::opensAsDocument(QString::fromLatin1(ext))) << ext;
    // "MD" is refused, so the comparison is by exact case and callers have to pass the extension
    // in lower case.
    for (const char *ext : {"pdf", "mp3", "png", "MD", ""})
        EXPECT_FALSE(VaultSidebarRules::opensAsDocument(QString::fromLatin1(ext))) << ext;
}

// Each line break character becomes one arrow, so "\r\n" gives two. A tab shows as U+FFFD, yet
// only a U+FFFD in the name itself counts as undecodable, which is why that question is put to the
// raw name and not to the shown one.
TEST(VaultSidebarRulesTest, NamesShowOnOneLine)
{
    const struct
    {
        QString name;
        QString shown;
        bool undecodable;
    } rows[] = {
        {QStringLiteral("Plan"), QStringLiteral("Plan"), false},
        {QStringLiteral("two\nlines"), QStringLiteral("two\u21B5lines"), false},
        {QStringLiteral("a\r\nb\u2028c"), QStringLiteral("a\u21B5\u21B5b\u21B5c"), false},
        {QStringLiteral("tab\there"), QStringLiteral("tab\uFFFDhere"), false},
        {QStringLiteral("caf\uFFFD"), QStringLiteral("caf\uFFFD"), true},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(VaultSidebarRules::shownName(row.name), row.shown) << row.name.toStdString();
        EXPECT_EQ(VaultSidebarRules::hasUndecodableBytes(row.name), row.undecodable) << row.name.toStdString();
    }
}

// Only the leading vault path goes: "/v/x/v/y" in "/v" gives "/x/v/y", where replacing each "/v"
// would leave "/x/y". With a vault the key keeps its leading slash, whether or not the root ends
// in one, and even when the root is "/" itself.
TEST(VaultSidebarRulesTest, CollapseKeysStripTheVaultOnce)
{
    struct Case
    {
        const char *folder, *name, *root, *key;
    } cases[] = {
        {"/Users/me/Notes/projects/2024", "2024", "/Users/me/Notes", "/projects/2024"},
        {"/Users/me/Notes/projects", "projects", "/Users/me/Notes/", "/projects"},
        // The vault's path further down stays part of the key.
        {"/v/x/v/y", "y", "/v", "/x/v/y"},
        {"/v/v", "v", "/v", "/v"},
        {"/projects", "projects", "/", "/projects"},
        // Without a vault, the name: two folders of one name share it.
        {"/a/projects", "projects", "", "projects"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VaultSidebarRules::folderCollapseKey(QString::fromUtf8(c.folder), QString::fromUtf8(c.name),
                                                        QString::fromUtf8(c.root)),
                  QString::fromUtf8(c.key))
            << c.folder;
}

// A plain prefix test would take "/home/me/Notes2/a.md" for a file of "/home/me/Notes"; the
// vault's path has to end where a path component ends.
TEST(VaultSidebarRulesTest, ActiveFileInVaultComparesWholeComponents)
{
    struct Case
    {
        const char *file, *vault;
        bool inside;
    } cases[] = {
        {"/home/me/Notes/a.md", "/home/me/Notes", true},
        {"/home/me/Notes/deep/b.md", "/home/me/Notes/", true},
        {"/home/me/Notes Archive/a.md", "/home/me/Notes", false},
        {"/home/me/Notes2/a.md", "/home/me/Notes", false},
        {"/home/me/other.md", "/home/me/Notes", false},
        {"", "/home/me/Notes", false},
        {"/home/me/Notes/a.md", "", false},
    };
    for (const Case &c : cases) {
        // An empty string in the table stands for no URL, and without a file or without a vault
        // the answer is false.
        const QUrl file = *c.file ? QUrl::fromLocalFile(QString::fromUtf8(c.file)) : QUrl();
        const QUrl vault = *c.vault ? QUrl::fromLocalFile(QString::fromUtf8(c.vault)) : QUrl();
        EXPECT_EQ(VaultSidebarRules::isActiveFileInVault(file, vault), c.inside) << c.file << " in " << c.vault;
    }
}

TEST(VaultSidebarRulesTest, StatusLineAndRecents)
{
    // While a scan runs the count is left out, even when one is known. The word after the number
    // does not change with it.
    EXPECT_EQ(VaultSidebarRules::statusLineText(true, 42), QStringLiteral("Scanning..."));
    EXPECT_EQ(VaultSidebarRules::statusLineText(false, 42), QStringLiteral("42 files"));
    EXPECT_EQ(VaultSidebarRules::statusLineText(false, 1), QStringLiteral("1 files"));

    // Ten recent documents, the second gone: the limit comes first, so seven.
    QStringList recent;
    for (int i = 1; i <= 10; ++i)
        recent << QStringLiteral("/d/%1.md").arg(i);
    // The first eight paths are taken, then "/d/2.md" falls out; "/d/9.md" does not move up to
    // fill its place.
    const QStringList shown =
        VaultSidebarRules::recentFilesToShow(recent, [](const QString &p) { return p != QLatin1String("/d/2.md"); });
    EXPECT_EQ(shown, (QStringList{"/d/1.md", "/d/3.md", "/d/4.md", "/d/5.md", "/d/6.md", "/d/7.md", "/d/8.md"}));
}

// Recents, tags, graph and backlinks bodies sharing what the tree leaves: all
// they need while it fits, then one common height above their minimums, and
// below the minimums only where the tree's third needs it.
TEST(VaultSidebarRulesTest, SectionsShareTheHeightAndTheTreeKeepsAThird)
{
    using VaultSidebarRules::SectionNeed;
    // Each pair is the height a body needs to show everything, then its minimum. The needs add up
    // to 504 and the minimums to 288.
    const QList<SectionNeed> open = {{180, 64}, {60, 60}, {208, 108}, {56, 56}};
    const struct
    {
        int available;
        QList<int> expected;
    } cases[] = {
        {2000, {180, 60, 208, 56}},
        {756, {180, 60, 208, 56}}, // exactly all they need and a third for the tree
        {600, {142, 60, 142, 56}},
        {400, {75, 60, 75, 56}},
        {300, {50, 50, 50, 50}},
        {0, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        // For 600 the tree keeps 200 and 400 are left: the bodies of 60 and 56 get all they need,
        // and the other 284 make two of 142. For 400 the tree keeps 134, and the 266 left are less
        // than the minimums' 288, so the body with the minimum of 108 gets only 75.
        const QList<int> heights = VaultSidebarRules::sectionBodyHeights(open, c.available);
        EXPECT_EQ(heights, c.expected) << c.available;
        // The tree's third is rounded up: for 400 it is (400 + 2) / 3 = 134.
        EXPECT_GE(c.available - std::accumulate(heights.cbegin(), heights.cend(), 0), (c.available + 2) / 3)
            << c.available;
    }
    EXPECT_TRUE(VaultSidebarRules::sectionBodyHeights({}, 500).isEmpty());
}
