/*
 * Checks the lookup of bundled files and icons, first against a temporary folder filled by the
 * test, then against the build tree's own resources. The fixture's tests redirect the lookup
 * through a static root override, which has to be gone before the later tests run.
 */
#include "platform/Icons.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Writes a one-byte file, creating its parent folders first because QFile does not. A failed
// ASSERT leaves only this helper, not the test that called it.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
}

class ResourceOverride : public ::testing::Test
{
protected:
    // Runs before dir is destroyed, so no later test looks in a deleted folder.
    void TearDown() override { Resources::setRootOverride({}); }
    QTemporaryDir dir;
};

TEST_F(ResourceOverride, FindsInSubfolderThenAtTheRoot)
{
    touch(dir.filePath(QStringLiteral("KaTeX/katex.min.js")));
    touch(dir.filePath(QStringLiteral("katex.min.css")));
    touch(dir.filePath(QStringLiteral("mermaid.min.js")));
    Resources::setRootOverride(dir.path());

    // Results are compared as text, so the root is made canonical in case the temporary path goes
    // through a symbolic link.
    const QString root = QDir(dir.path()).canonicalPath();
    struct Case { const char *name, *ext, *folder, *expected; };
    // The css row asks for the KaTeX folder while its file lies at the root, which proves the
    // fallback; an empty expected path means the file must not be found.
    const Case cases[] = {
        {"katex.min", "js", "KaTeX", "/KaTeX/katex.min.js"},
        {"katex.min", "css", "KaTeX", "/katex.min.css"},
        {"mermaid.min", "js", "", "/mermaid.min.js"},
        {"SpaceGrotesk-Variable", "ttf", "Fonts", ""},
    };
    for (const Case &c : cases) {
        const QString expected = *c.expected ? root + QString::fromLatin1(c.expected) : QString();
        EXPECT_EQ(Resources::path(QString::fromLatin1(c.name), QString::fromLatin1(c.ext),
                                  QString::fromLatin1(c.folder)),
                  expected)
            << c.name << "." << c.ext;
    }
    EXPECT_EQ(Resources::read(QStringLiteral("mermaid.min"), QStringLiteral("js")), QByteArray("x"));
}

TEST_F(ResourceOverride, MissingRootFindsNothing)
{
    // The folder is named but never created.
    Resources::setRootOverride(dir.filePath(QStringLiteral("absent")));
    EXPECT_TRUE(Resources::path(QStringLiteral("mermaid.min"), QStringLiteral("js")).isEmpty());
    EXPECT_TRUE(Resources::read(QStringLiteral("mermaid.min"), QStringLiteral("js")).isEmpty());
}

// Uses no fixture, so the lookup runs without an override.
TEST(StagedResources, BuildTreeHasThePinnedPageAssets)
{
    struct Case { const char *name, *ext, *folder; };
    const Case cases[] = {
        {"katex.min", "js", "KaTeX"},   {"katex.min", "css", "KaTeX"},
        {"mermaid.min", "js", ""},      {"morphdom.min", "js", ""},
        {"highlight.min", "js", "highlight"}, {"SpaceGrotesk-Variable", "ttf", "Fonts"},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(Resources::path(QString::fromLatin1(c.name), QString::fromLatin1(c.ext),
                                     QString::fromLatin1(c.folder))
                         .isEmpty())
            << c.name << "." << c.ext;
    EXPECT_FALSE(Resources::directory(QStringLiteral("KaTeX/fonts")).isEmpty());
}

TEST(IconsTest, KnownSymbolsAndFallback)
{
    EXPECT_TRUE(Icons::isKnown(QStringLiteral("bold")));
    EXPECT_TRUE(Icons::svgPath(QStringLiteral("bold")).endsWith(QStringLiteral("icons/bold.svg")));
    EXPECT_FALSE(Icons::isKnown(QStringLiteral("no.such.symbol")));
    // An unknown name still gets a drawable icon, the circle.
    EXPECT_TRUE(Icons::svgPath(QStringLiteral("no.such.symbol")).endsWith(QStringLiteral("icons/circle.svg")));
    EXPECT_FALSE(Icons::icon(QStringLiteral("no.such.symbol")).isNull());
}

} // namespace
