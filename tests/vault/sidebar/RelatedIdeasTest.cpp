/*
 * Covers when a sidebar search also brings up related chunks, what shows in their place, and which
 * file a chunk may open. The first two tests call the RelatedIdeas helpers directly, the second
 * against a fixture vault's file list. The last drives a live sidebar and an embeddings service in
 * a fixed order: hint without an index, rebuild, typed search, row activation, then a query too
 * short to search.
 */
#include "vault/embeddings/HashedNgramEmbedder.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "vault/sidebar/RelatedIdeas.h"

#include "platform/Debouncer.h"

#include "QStringPrinter.h"
#include "SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QLineEdit>

#include "vault/sidebar/VaultSearchBar.h"

using Kind = VaultEmbeddingsService::Status::Kind;

TEST(RelatedIdeasTest, QueryLengthStatusAndNames)
{
    // Length is taken after trimming and in visible characters, not UTF-16 units: two accented
    // letters written as e plus U+0301 are four units but still too short, while three of them are
    // enough.
    struct Length
    {
        const char *text;
        bool searches;
    } lengths[] = {{"ab", false}, {"  ab \n", false}, {"abc", true}, {"\t abc\n", true}, {"e\u0301e\u0301", false},
                   {"e\u0301e\u0301e\u0301", true}, {"", false}};
    for (const Length &c : lengths)
        EXPECT_EQ(RelatedIdeas::isLongEnough(QString::fromUtf8(c.text)), c.searches) << c.text;

    using Content = RelatedIdeas::Content;
    // Stored chunks matter only once the index is Ready: there they decide between block and
    // nothing, while Indexing or Error shows nothing even with chunks present.
    struct Shown
    {
        Kind status;
        bool chunks;
        Content content;
    } shown[] = {{Kind::Idle, false, Content::hint},          {Kind::AssetsMissing, true, Content::hint},
                 {Kind::Ready, true, Content::block},         {Kind::Ready, false, Content::nothing},
                 {Kind::Indexing, true, Content::nothing},    {Kind::Error, true, Content::nothing},
                 {Kind::NoVault, false, Content::nothing},    {Kind::DownloadingAssets, true, Content::nothing}};
    for (const Shown &c : shown)
        EXPECT_EQ(RelatedIdeas::sectionContent(QStringLiteral("plan"), c.status, c.chunks), c.content) << int(c.status);
    // Idle gives the hint for "plan", but the two characters of "pl" fail the length rule first.
    EXPECT_EQ(RelatedIdeas::sectionContent(QStringLiteral("pl"), Kind::Idle, true), Content::nothing);

    EXPECT_EQ(RelatedIdeas::displayName(QStringLiteral("projects/Plan.md")), QStringLiteral("Plan"));
    // Only a lower-case .md is cut off; the folder goes either way.
    EXPECT_EQ(RelatedIdeas::displayName(QStringLiteral("notes/readme.MD")), QStringLiteral("readme.MD"));
    EXPECT_EQ(RelatedIdeas::displayName(QStringLiteral("data.txt")), QStringLiteral("data.txt"));
    EXPECT_EQ(RelatedIdeas::previewText(QStringLiteral("\n  first line\nsecond\t")), QStringLiteral("first line second"));
}

TEST(RelatedIdeasTest, AChunkOpensOnlyAFileOfTheVault)
{
    SidebarFixture f;
    const QList<VaultFile> &files = f.manager.vaultFiles();
    EXPECT_TRUE(RelatedIdeas::fileForChunk(f.temp.url(), files, QStringLiteral("Projects/Plan.md")));
    // The first two would lead to the existing Inbox.md once normalised, yet are refused: a chunk
    // path has to match a listed file as written.
    for (const char *path : {"Projects/../Inbox.md", "./Inbox.md", "Gone.md", "/etc/passwd", "../outside.md"})
        EXPECT_FALSE(RelatedIdeas::fileForChunk(f.temp.url(), files, QString::fromLatin1(path))) << path;
    EXPECT_FALSE(RelatedIdeas::fileForChunk(QUrl(), files, QStringLiteral("Inbox.md")));
}

TEST(RelatedIdeasTest, TypingAsksTheIndexOnceAndAChunkOpensItsNote)
{
    SidebarFixture f;
    f.temp.write(QStringLiteral("Projects/Garden.md"),
                 "# Garden\n\nThe vegetable garden needs compost, seedlings, watering and a fence against rabbits.\n");
    f.manager.scan();
    // Waiting for the count as well keeps an idle manager whose list still lacks Garden.md from
    // ending the wait.
    ASSERT_TRUE(waitUntil([&] { return !f.manager.isScanning() && f.manager.vaultFiles().size() == 6; }, 20000));
    // Declared before the sidebar that uses it, so it is destroyed after it.
    VaultEmbeddingsService service(std::make_shared<HashedNgramEmbedder>());
    service.setVault(f.temp.root());
    ASSERT_TRUE(waitUntil([&] { return !service.isLoading(); }));

    VaultSidebarView sidebar(f.manager);
    sidebar.setEmbeddingsService(service);
    QStringList opened;
    sidebar.setDocumentOpener([&](const QString &path) { opened << path; });
    sidebar.setWindowDocumentLookup([] { return QString(); });
    sidebar.show();
    const VaultListModel *model = sidebar.fileList()->listModel();
    auto relatedKinds = [&] {
        QList<VaultListModel::Kind> kinds;
        // Related rows are the last ones of the model: with 10 rows, 3 of them related, this
        // starts at row 7.
        for (int row = model->rowCount() - model->relatedRowCount(); row < model->rowCount(); ++row)
            kinds << model->rowAt(model->index(row, 0))->kind;
        return kinds;
    };

    // Without an index the hint shows under the results.
    ASSERT_EQ(service.status().kind, Kind::Idle);
    sidebar.setSearchText(QStringLiteral("garden"));
    ASSERT_TRUE(waitUntil([&] { return model->relatedRowCount() == 1; }));
    EXPECT_EQ(relatedKinds(), QList<VaultListModel::Kind>{VaultListModel::Kind::relatedHint});
    // Empties the search so that the characters typed later build "garden" from nothing.
    sidebar.setSearchText(QString());

    service.rebuildIndex(f.manager.vaultFiles());
    ASSERT_TRUE(waitUntil([&] { return !service.isBuilding() && service.status().kind == Kind::Ready; }, 30000));

    // Five quick characters: one search, for the whole word.
    const int before = sidebar.relatedSearchesSent();
    // The event loop doesn't run between these inserts, so a pending timer can't fire until the
    // wait below.
    for (const QChar c : QStringLiteral("garde"))
        sidebar.searchBar()->field()->insert(QString(c));
    sidebar.searchBar()->field()->insert(QStringLiteral("n"));
    ASSERT_TRUE(waitUntil([&] { return !sidebar.relatedChunks().isEmpty(); }));
    EXPECT_EQ(sidebar.relatedSearchesSent(), before + 1);
    // One row could be just the hint; a header with chunks takes at least two.
    ASSERT_TRUE(waitUntil([&] { return model->relatedRowCount() > 1; }));
    EXPECT_EQ(relatedKinds().first(), VaultListModel::Kind::relatedHeader);

    // The first chunk row opens its note and marks it active.
    const int firstChunk = model->rowCount() - model->relatedRowCount() + 1;
    const QString notePath = model->rowAt(model->index(firstChunk, 0))->chunkPath;
    sidebar.fileList()->activateRow(model->index(firstChunk, 0));
    // chunkPath is relative to the vault, whereas the opener receives the full path.
    ASSERT_EQ(opened, QStringList{f.temp.path(notePath)});
    EXPECT_TRUE(waitUntil([&] { return sidebar.activeFileURL() == QUrl::fromLocalFile(f.temp.path(notePath)); }));

    // Under three characters the chunks go at once.
    sidebar.setSearchText(QStringLiteral("ga"));
    EXPECT_TRUE(sidebar.relatedChunks().isEmpty());
    // A search still pending here could bring chunks back after they were cleared.
    EXPECT_FALSE(sidebar.relatedSearchDebouncer()->isPending());
}
