/*
 * Checks the two steps that turn a vault link into a document: relativePathOf takes the path out
 * of the URL, and findVaultFile looks that path up in a list of vault files. Both are tested on
 * plain values, with no folder on disk.
 */
#include "vault/VaultLinkOpening.h"

#include <gtest/gtest.h>

using namespace VaultLinkOpening;

namespace {

QList<VaultFile> files(const QStringList &paths)
{
    QList<VaultFile> list;
    for (const QString &path : paths) {
        VaultFile f;
        f.relativePath = path;
        f.ext = path.contains(u'.') ? path.section(u'.', -1).toLower() : QString();
        f.url = QUrl::fromLocalFile(QStringLiteral("/vault/") + path);
        list << f;
    }
    return list;
}

} // namespace

TEST(VaultLinkOpening, RelativePathDecodedOnce)
{
    EXPECT_EQ(relativePathOf(QUrl(QStringLiteral("tallowpress://vault/Projects/Plan%20A.md"))),
              QStringLiteral("Projects/Plan A.md"));
    // "%25" decodes to "%", which leaves "a%41.md". Decoding a second time would give "aA.md",
    // another file.
    EXPECT_EQ(relativePathOf(QUrl(QStringLiteral("tallowpress://vault/a%2541.md"))), QStringLiteral("a%41.md"));
    EXPECT_FALSE(relativePathOf(QUrl(QStringLiteral("tallowpress://other/x"))));
    EXPECT_FALSE(relativePathOf(QUrl(QStringLiteral("https://vault/x"))));
}

TEST(VaultLinkOpening, FourPasses)
{
    const QList<VaultFile> vault = files({QStringLiteral("archive/Idea.md"), QStringLiteral("notes/Idea.md"),
                                          QStringLiteral("notes/idea.md"), QStringLiteral("todo"),
                                          QStringLiteral("img/pic.png"), QStringLiteral("a%41.md")});
    struct Case
    {
        QString path;
        std::optional<QString> found;
    } cases[] = {
        {"notes/Idea", "notes/Idea.md"},
        {"todo", std::nullopt},                  // no extension: not a document
        {"Notes/IDEA", "notes/Idea.md"},         // case-insensitive, first listed
        {"Idea", "archive/Idea.md"},             // by file name, first listed
        {"notes/Idea.MD", std::nullopt},         // ".md" test is case-sensitive
        {"img/pic.png", std::nullopt},           // found but not a document
        {"../../.ssh/id_rsa", std::nullopt},
        {"a%41.md", "a%41.md"},
        {"aA.md", std::nullopt},
    };
    for (const Case &c : cases) {
        const std::optional<VaultFile> file = findVaultFile(vault, c.path);
        // Both sides are optionals, so a missing result compares equal to an expected nullopt
        // without being dereferenced.
        EXPECT_EQ(file ? std::optional(file->relativePath) : std::nullopt, c.found) << c.path.toStdString();
    }
}
