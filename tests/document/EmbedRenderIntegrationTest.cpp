#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "vault/VaultManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>

// Embeds through the whole render: parser, emitters, passes and nested renders
// of embedded notes, over the fixture vault opened in the shared vault manager.
class EmbedRenderIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VaultManager &vault = VaultManager::shared();
        vault.openVault(QUrl::fromLocalFile(QDir(testDataPath(QStringLiteral("embed-vault"))).absolutePath()));
        ASSERT_TRUE(waitUntil([&vault] { return !vault.isScanning(); }));
    }

    void TearDown() override { VaultManager::shared().closeVault(); }

    static QString renderBody(const QString &markdown)
    {
        HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
        return renderer.renderBody(MarkdownParser().parse(markdown), ThemeManager::defaultTheme());
    }
};

TEST_F(EmbedRenderIntegrationTest, NotesThatEmbedThemselvesStop)
{
    const QString self = renderBody(QStringLiteral("![[Self]]\n"));
    EXPECT_EQ(self.count(QLatin1String("class=\"embed-note\"")), 1);
    EXPECT_EQ(self.count(QLatin1String("(embed limit reached)")), 1);

    const QString pair = renderBody(QStringLiteral("![[A]]\n"));
    EXPECT_EQ(pair.count(QLatin1String("class=\"embed-note\"")), 2);
    EXPECT_EQ(pair.count(QLatin1String("(embed limit reached)")), 1);
}

TEST_F(EmbedRenderIntegrationTest, EmbeddedNoteIsProcessedOnce)
{
    const QString html = renderBody(QStringLiteral("![[Code]]\n"));
    EXPECT_EQ(html.count(QLatin1String("<span class=\"tag\">")), 1);
    EXPECT_TRUE(html.contains(QLatin1String("<span class=\"tag\">#tag</span>")));
    EXPECT_FALSE(html.contains(QLatin1String("<span class=\"tag\">#include")));
}

TEST_F(EmbedRenderIntegrationTest, EscapedNamesAreFound)
{
    const QString html = renderBody(QStringLiteral("![[R&D]]\n"));
    EXPECT_TRUE(html.contains(QLatin1String("Research and development"))) << qPrintable(html);
    EXPECT_FALSE(html.contains(QLatin1String("(not found)")));
}

TEST_F(EmbedRenderIntegrationTest, EmbedsCannotLeaveTheVault)
{
    const QString html = renderBody(QStringLiteral("![[../embed-outside/secret.txt]] ![[Leak]]\n"));
    EXPECT_FALSE(html.contains(QLatin1String("outside secret")));
    EXPECT_EQ(html.count(QLatin1String("(not found)")), 2);
}
