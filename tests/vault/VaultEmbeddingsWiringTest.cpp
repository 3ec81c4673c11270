/*
 * Runs a real VaultManager and VaultEmbeddingsService over a temporary vault, to check that
 * opening, scanning and closing the vault drive the embeddings index. The first session builds the
 * index file with a rebuild. The second opens the same folder with a recording embedder, so the
 * number of recorded texts shows which steps embedded something and which reused stored chunks.
 * The steps build on each other: counts of texts and chunks carry over from one scan to the next,
 * so their order matters.
 */
#include "vault/VaultManager.h"
#include "vault/embeddings/HashedNgramEmbedder.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include "VaultTestSupport.h"

#include <gtest/gtest.h>

#include <QMutex>

using Kind = VaultEmbeddingsService::Status::Kind;

namespace {

// Our embedder, recording what it was asked to embed.
class RecordingEmbedder : public HashedNgramEmbedder
{
public:
    std::optional<QList<float>> embed(const QString &text) const override
    {
        // The list is guarded because the test polls texts() while embedding may still be running
        // on another thread.
        QMutexLocker lock(&m_mutex);
        m_texts.append(text);
        return HashedNgramEmbedder::embed(text);
    }
    QStringList texts() const
    {
        QMutexLocker lock(&m_mutex);
        return m_texts;
    }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_texts;
};

QByteArray note(const char *topic)
{
    return QByteArray("# ") + topic + "\n\nA note about " + topic + ", long enough to be embedded as a piece.\n";
}

bool settled(const VaultManager &vault, const VaultEmbeddingsService &service)
{
    // Scan, index load and index build are separate states, so the test goes on only when all
    // three are idle at the same moment.
    return !vault.isScanning() && !service.isLoading() && !service.isBuilding();
}

} // namespace

TEST(VaultEmbeddingsWiringTest, ScansKeepTheIndexOfTheOpenVaultCurrent)
{
    TempVault folder;
    ASSERT_TRUE(folder.write(QStringLiteral("bread.md"), note("sourdough bread")));
    ASSERT_TRUE(folder.write(QStringLiteral("garden/tomatoes.md"), note("tomato seedlings")));
    ASSERT_TRUE(folder.write(QStringLiteral("stars.md"), note("telescope stargazing")));
    {
        // A first session builds the index file.
        VaultEmbeddingsService service(std::make_shared<HashedNgramEmbedder>());
        VaultManager vault(folder.defaults.get());
        vault.setEmbeddingsService(&service);
        vault.openVault(folder.url());
        ASSERT_TRUE(waitUntil([&] { return settled(vault, service); }));
        EXPECT_EQ(service.status().kind, Kind::Idle); // no index yet: nothing to update
        service.rebuildIndex(vault.vaultFiles());
        ASSERT_TRUE(waitUntil([&] { return settled(vault, service) && service.status().kind == Kind::Ready; }));
    }
    ASSERT_TRUE(QFile::exists(folder.path(QStringLiteral(".vault.embeddings.json"))));

    // The vault opens with its index ready, embedding nothing.
    auto embedder = std::make_shared<RecordingEmbedder>();
    VaultEmbeddingsService service(embedder);
    // The vault is handed a plain pointer to the service. Declared after it, the vault is
    // destroyed first and never outlives the service.
    VaultManager vault(folder.defaults.get());
    vault.setEmbeddingsService(&service);
    vault.openVault(folder.url());
    ASSERT_TRUE(waitUntil([&] { return settled(vault, service) && service.status().kind == Kind::Ready; }));
    EXPECT_EQ(service.status().chunkCount, 3);
    EXPECT_EQ(service.status().fileCount, 3);
    EXPECT_TRUE(embedder->texts().isEmpty());
    const auto found = service.search(QStringLiteral("stargazing with a telescope"), 5, 0.3f).result();
    ASSERT_FALSE(found.isEmpty());
    EXPECT_EQ(found.first().chunk.fileRelativePath, QStringLiteral("stars.md"));
    ASSERT_EQ(embedder->texts().size(), 1); // the query

    // Only the touched note is embedded again after the rescan.
    ASSERT_TRUE(folder.write(QStringLiteral("garden/tomatoes.md"), note("tomato seedlings and basil"), 0));
    vault.scan();
    // One text from the query plus one from the edited note makes 2. Waiting for the count as well
    // keeps the test from going on before the update has reached the embedder.
    ASSERT_TRUE(waitUntil([&] { return settled(vault, service) && embedder->texts().size() == 2; }));
    EXPECT_TRUE(embedder->texts().last().contains(QStringLiteral("basil")));
    EXPECT_EQ(service.status().chunkCount, 3);

    // With automatic updates off, a scan still drops deleted notes but embeds nothing.
    folder.defaults->setValue(QStringLiteral("vaultEmbeddingsAutoUpdate"), false);
    ASSERT_TRUE(folder.write(QStringLiteral("stars.md"), note("telescope stargazing at night"), 0));
    ASSERT_TRUE(QFile::remove(folder.path(QStringLiteral("bread.md"))));
    vault.scan();
    // Of three chunks, the one of bread.md goes. The one of stars.md stays although its text
    // changed, since the embedder count below is still 2.
    ASSERT_TRUE(waitUntil([&] { return settled(vault, service) && service.status().chunkCount == 2; }));
    EXPECT_EQ(embedder->texts().size(), 2);

    vault.closeVault();
    EXPECT_EQ(service.status().kind, Kind::NoVault);
}
