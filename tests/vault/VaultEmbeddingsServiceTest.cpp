/*
 * Drives the service through opening, building, updating, pruning, cancelling and searching, with
 * a fake model and notes in a temporary folder. The fixture's write creates a file and returns its
 * entry, openVault waits for loading, and finishBuild waits until memory and disk agree. Loading,
 * building and saving end some time after the call, so tests wait before they look at results.
 * FakeModel records each text it embeds, which shows what was embedded again, and its gate holds a
 * build at a chosen note so that a cancel or an update lands in the middle.
 */
#include "vault/embeddings/VaultEmbeddingsService.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>

using Status = VaultEmbeddingsService::Status;
using Kind = VaultEmbeddingsService::Status::Kind;

namespace {

// Counts letters: alike texts get alike vectors, and every embedded text is
// recorded. A text holding `gateMarker` waits until the gate is released.
class FakeModel : public EmbeddingModel
{
public:
    QString identifier = QStringLiteral("fake-1");
    bool assets = true;
    bool requestSucceeds = true;
    QString gateMarker;
    // Starts without permits, so each text that holds the marker needs its own release(). Mutable
    // because embed is const and still has to take a permit.
    mutable QSemaphore gate;

    QString modelIdentifier() const override { return identifier; }
    int dimension() const override { return 4; }
    bool hasAssets() const override { return assets; }
    bool requestAssets() override
    {
        // The outcome of the request becomes the state of the assets, so a refused request leaves
        // them missing.
        assets = requestSucceeds;
        return assets;
    }
    std::optional<QList<float>> embed(const QString &text) const override
    {
        {
            // The lock ends before the wait at the gate. Held across it, embeddedWith would block
            // the test thread while a build is stopped there. The text is recorded first, so a
            // waiting text already counts as embedded.
            QMutexLocker lock(&m_mutex);
            m_embedded.append(text);
        }
        if (!gateMarker.isEmpty() && text.contains(gateMarker))
            gate.acquire();
        // Must have as many values as dimension() says. The constant 1 keeps a text without a, b
        // or c from becoming a zero vector, which has no cosine. "cab" gives (1, 1, 1, 1).
        return QList<float>{float(text.count(u'a')), float(text.count(u'b')), float(text.count(u'c')), 1.0f};
    }
    // How many embedded texts contain `word`.
    int embeddedWith(const QString &word) const
    {
        QMutexLocker lock(&m_mutex);
        // Counts texts and not occurrences, so a note that names its word twice still counts once.
        // The match is on substrings: "bravo" also finds "bravo again".
        return int(std::count_if(m_embedded.cbegin(), m_embedded.cend(), [&](const QString &t) { return t.contains(word); }));
    }

private:
    mutable QMutex m_mutex;
    mutable QStringList m_embedded;
};

// The word fills both places. The counts expected below rest on one such note giving exactly one
// chunk.
QString noteText(const QString &word)
{
    return QStringLiteral("# %1\n\nThis note is about %1 and has more than fifty characters of text.\n").arg(word);
}

class VaultEmbeddingsServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The test keeps its share of the model, so it can change assets or open the gate after
        // the service has taken it.
        model = std::make_shared<FakeModel>();
        service = std::make_unique<VaultEmbeddingsService>(model);
        // The connection belongs to this service object. A test that replaces the service gets no
        // further entries in `statuses`.
        QObject::connect(service.get(), &VaultEmbeddingsService::statusChanged, service.get(),
                         [this] { statuses.append(service->status().kind); });
    }

    QString path(const QString &relative) const { return QDir(vault.path()).filePath(relative); }

    // Files are dated a minute back by default, so writing one again with secondsAgo = 0 makes it
    // clearly newer than the date the index holds.
    VaultFile write(const QString &relative, const QByteArray &bytes, qint64 secondsAgo = 60)
    {
        QDir(vault.path()).mkpath(QFileInfo(relative).path());
        QFile file(path(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.flush(); // a later flush would stamp the file with the current time
        file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-secondsAgo), QFileDevice::FileModificationTime);
        // Built from the relative path only to take its parts: "folder/bravo.markdown" gives
        // "bravo", "folder" and "markdown". A file at the top of the vault has the path ".", which
        // is turned into an empty folder.
        const QFileInfo info(relative);
        return {QUrl::fromLocalFile(path(relative)), relative, info.completeBaseName(), info.path() == u"." ? QString() : info.path(),
                info.suffix().toLower()};
    }

    void openVault()
    {
        service->setVault(vault.path());
        // A failed ASSERT returns from this helper only, and the test that called it goes on.
        ASSERT_TRUE(waitUntil([&] { return !service->isLoading(); }));
    }

    // Waits for the build to end and its save to reach the disk.
    void finishBuild()
    {
        // The end of the build is awaited first, because memory and disk can also agree at a
        // checkpoint in the middle of it. The second wait is needed because the last save may
        // finish after the build.
        ASSERT_TRUE(waitUntil([&] { return !service->isBuilding(); }, 30000));
        ASSERT_TRUE(waitUntil([&] {
            const auto onDisk = VaultEmbeddingIndexFile::load(vault.path());
            return service->index() && onDisk && onDisk->index == *service->index();
        }, 30000));
    }

    // Reads the index without a test, so it needs a vault whose index is loaded.
    int chunksOf(const QString &relative) const
    {
        const auto &chunks = service->index()->chunks;
        return int(std::count_if(chunks.cbegin(), chunks.cend(), [&](const VaultChunk &c) { return c.fileRelativePath == relative; }));
    }

    // Members are destroyed in reverse order, so the service goes before the model it uses and the
    // folder it works in.
    QTemporaryDir vault;
    std::shared_ptr<FakeModel> model;
    std::unique_ptr<VaultEmbeddingsService> service;
    QList<Kind> statuses;
};

} // namespace

TEST_F(VaultEmbeddingsServiceTest, StatusFollowsTheVaultTheIndexAndTheModel)
{
    EXPECT_EQ(service->status(), Status::of(Kind::NoVault));
    openVault();
    EXPECT_EQ(service->status(), Status::of(Kind::Idle));
    // With no build running, a cancel must leave the status as it is.
    service->cancelIndexing();
    EXPECT_EQ(service->status(), Status::of(Kind::Idle));
    service->updateIndex({});
    EXPECT_FALSE(service->isBuilding()); // an update needs a loaded index

    // A full build of a vault without notes stores an empty index, so updates work.
    const QList<VaultFile> files{write(QStringLiteral("picture.png"), "png")};
    service->rebuildIndex(files);
    finishBuild();
    EXPECT_EQ(service->status().kind, Kind::Ready);
    EXPECT_EQ(service->status().chunkCount, 0);
    EXPECT_EQ(service->index()->modelIdentifier, QStringLiteral("fake-1"));

    const Status ready = service->status();
    // Setting the vault that is already open must not load it again. The status is compared at
    // once, because a wait would hide a passing change.
    service->setVault(vault.path());
    EXPECT_EQ(service->status(), ready);
    service->deleteIndex();
    EXPECT_EQ(service->status(), Status::of(Kind::Idle));
    EXPECT_FALSE(service->index());
    // The index leaves memory at once, as the checks before show, but its file may go later.
    ASSERT_TRUE(waitUntil([&] { return !QFile::exists(VaultEmbeddingIndexFile::pathIn(vault.path())); }));
    service->setVault(QString());
    EXPECT_EQ(service->status(), Status::of(Kind::NoVault));

    openVault();
    model->assets = false;
    service->rebuildIndex(files);
    EXPECT_EQ(service->status(), Status::of(Kind::AssetsMissing));
    model->requestSucceeds = false;
    // Leaves only the steps of the download in the list. The list is then compared whole, since
    // polling the status could miss the short DownloadingAssets step.
    statuses.clear();
    service->downloadAssets();
    ASSERT_TRUE(waitUntil([&] { return service->status().kind == Kind::Error; }));
    EXPECT_EQ(statuses, (QList<Kind>{Kind::DownloadingAssets, Kind::Error}));
    model->requestSucceeds = true;
    service->downloadAssets();
    ASSERT_TRUE(waitUntil([&] { return service->status() == Status::of(Kind::Idle); }));
    // The assets are there by now, so the request must change nothing, not even for a moment.
    service->downloadAssets();
    EXPECT_EQ(service->status(), Status::of(Kind::Idle));
}

TEST_F(VaultEmbeddingsServiceTest, BuildsThenReembedsOnlyChangedNotesAndPrunes)
{
    // Three notes that can be embedded, one file of a type that is passed over, and three that are
    // skipped, each for a different reason.
    QList<VaultFile> files{
        write(QStringLiteral("alpha.md"), noteText(QStringLiteral("alpha")).toUtf8()),
        write(QStringLiteral("folder/bravo.markdown"), noteText(QStringLiteral("bravo")).toUtf8()),
        write(QStringLiteral("charlie.txt"), noteText(QStringLiteral("charlie")).toUtf8()),
        write(QStringLiteral("delta.rtf"), noteText(QStringLiteral("delta")).toUtf8()),
        write(QStringLiteral("bad.md"), "caf\xe9 is not UTF-8, and this line is long enough to count"),
        write(QStringLiteral("empty.md"), " \n\t\n"),
        write(QStringLiteral("code.md"), "```\nonly code in a fence, long enough to be a piece of its own\n```\n"),
    };
    openVault();
    service->rebuildIndex(files);
    finishBuild();
    // The build time cannot be foretold, so the service's own value is put in and only the rest is
    // compared.
    EXPECT_EQ(service->status(), Status::ready(3, 3, service->status().lastBuilt));
    // Skipped files come in the order of the input. delta.rtf is missing here because its type is
    // not taken up at all, and the next check shows that it never reached the model.
    EXPECT_EQ(service->skippedFiles(),
              (QList<VaultEmbeddingsService::SkippedFile>{
                  {QStringLiteral("bad.md"), QStringLiteral("Couldn't read file (encoding?)")},
                  {QStringLiteral("empty.md"), QStringLiteral("File is empty")},
                  {QStringLiteral("code.md"), QStringLiteral("No embeddable content after stripping frontmatter / code")},
              }));
    EXPECT_EQ(model->embeddedWith(QStringLiteral("delta")), 0);
    const QList<VaultChunk> first = service->index()->chunks;
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first[0].fileRelativePath, QStringLiteral("alpha.md"));
    EXPECT_EQ(first[1].fileRelativePath, QStringLiteral("folder/bravo.markdown"));
    EXPECT_EQ(first[0].language, QStringLiteral("en"));

    // Touching one note re-embeds only that note; its chunks move to the end.
    write(QStringLiteral("folder/bravo.markdown"), noteText(QStringLiteral("bravo again")).toUtf8(), 0);
    // The list is the same as before, so the change shows only in the file's date on disk.
    service->updateIndex(files);
    finishBuild();
    EXPECT_EQ(model->embeddedWith(QStringLiteral("alpha")), 1);
    EXPECT_EQ(model->embeddedWith(QStringLiteral("bravo")), 2);
    EXPECT_EQ(model->embeddedWith(QStringLiteral("bad")), 0);
    ASSERT_EQ(service->index()->chunks.size(), 3);
    EXPECT_EQ(service->index()->chunks[0], first[0]);
    // The order alpha, bravo, charlie becomes alpha, charlie, bravo: old chunks of a changed note
    // are taken out and the new ones appended.
    EXPECT_EQ(service->index()->chunks[1], first[2]);
    EXPECT_TRUE(service->index()->chunks[2].text.contains(QStringLiteral("bravo again")));

    // A note whose date went back in time is not re-embedded.
    write(QStringLiteral("alpha.md"), noteText(QStringLiteral("alpha older")).toUtf8(), 3600);
    service->updateIndex(files);
    ASSERT_TRUE(waitUntil([&] { return !service->isBuilding(); }));
    EXPECT_EQ(model->embeddedWith(QStringLiteral("alpha")), 1);
    EXPECT_EQ(service->status().kind, Kind::Ready);

    // A deleted note loses its chunks and date, on disk too.
    files.removeFirst();
    service->prune(files);
    EXPECT_EQ(service->status(), Status::ready(2, 2, service->status().lastBuilt));
    EXPECT_EQ(chunksOf(QStringLiteral("alpha.md")), 0);
    EXPECT_FALSE(service->index()->fileMTimes.contains(QStringLiteral("alpha.md")));
    finishBuild();

    // Reopened: the stored index loads ready; prune and update given while it
    // loads wait for it.
    service = std::make_unique<VaultEmbeddingsService>(model);
    service->setVault(vault.path());
    // Called without waiting for the load, which is why openVault is not used. `files` now begins
    // with bravo, so mid(1) drops it and charlie's chunk alone is left. The count for bravo stays
    // at 2, from the first build and the one change.
    service->prune(files.mid(1));
    service->updateIndex(files.mid(1));
    ASSERT_TRUE(waitUntil([&] { return !service->isLoading() && !service->isBuilding(); }));
    EXPECT_EQ(service->status().kind, Kind::Ready);
    EXPECT_EQ(service->index()->chunks.size(), 1);
    EXPECT_EQ(model->embeddedWith(QStringLiteral("bravo")), 2);
}

TEST_F(VaultEmbeddingsServiceTest, CancellingMidBuildKeepsTheLastCheckpoint)
{
    QList<VaultFile> files;
    // The "x" closes the number, so that a search for "topic7x" does not also find topic70 to
    // topic79.
    for (int i = 0; i < 250; ++i)
        files.append(write(QStringLiteral("note%1.md").arg(i, 3, 10, QLatin1Char('0')),
                           noteText(QStringLiteral("topic%1x").arg(i)).toUtf8()));
    // Stops the worker after the checkpoint at 100 notes and well before the end. It is set before
    // the build starts, because the worker reads it.
    model->gateMarker = QStringLiteral("topic120x");
    openVault();
    service->rebuildIndex(files);
    ASSERT_TRUE(waitUntil([&] {
        const auto onDisk = VaultEmbeddingIndexFile::load(vault.path());
        return service->index() && service->index()->fileMTimes.size() == 100 && onDisk &&
               onDisk->index.fileMTimes.size() == 100;
    }, 30000));
    EXPECT_EQ(service->status().kind, Kind::Indexing);
    EXPECT_EQ(service->status().total, 250);
    // Cancelled while the worker still waits at the gate. With the gate opened first, the build
    // could run on before the cancel came. Without the release, the reset below would wait for a
    // worker that never ends.
    service->cancelIndexing();
    model->gate.release();
    // Notes embedded after the checkpoint are dropped: the count falls back to 100 although the
    // worker had got as far as number 120.
    EXPECT_EQ(service->status(), Status::ready(100, 100, service->status().lastBuilt));
    service.reset(); // waits for the cancelled worker
    // Read after the worker has ended, so a late write by it would show here.
    EXPECT_EQ(VaultEmbeddingIndexFile::load(vault.path())->index.fileMTimes.size(), 100);
}

TEST_F(VaultEmbeddingsServiceTest, IndexOfAnotherModelIsKeptButNotUsed)
{
    const QList<VaultFile> files{write(QStringLiteral("alpha.md"), noteText(QStringLiteral("alpha")).toUtf8())};
    VaultEmbeddingIndex other;
    other.modelIdentifier = QStringLiteral("another-model");
    // Same dimension as the fake model, so only the identifier can make the service turn this
    // index down.
    other.dimension = 4;
    other.fileMTimes.insert(QStringLiteral("alpha.md"), QDateTime::currentDateTimeUtc());
    ASSERT_TRUE(VaultEmbeddingIndexFile::save(other, vault.path()));
    openVault();
    EXPECT_EQ(service->status(), Status::of(Kind::Idle));
    EXPECT_FALSE(service->index());
    service->updateIndex(files);
    // An update needs an index in use, so it neither starts a build nor touches the other model's
    // file. Only the rebuild asked for below replaces it.
    EXPECT_FALSE(service->isBuilding());
    EXPECT_EQ(VaultEmbeddingIndexFile::load(vault.path())->index, other);
    service->rebuildIndex(files);
    finishBuild();
    EXPECT_EQ(VaultEmbeddingIndexFile::load(vault.path())->index.modelIdentifier, QStringLiteral("fake-1"));
}

// An index file far larger than the vault could need is not read into
// memory: an error status says so, the file stays, and a rebuild on request
// replaces it.
TEST_F(VaultEmbeddingsServiceTest, AnOversizedIndexIsRefusedAndKept)
{
    const QList<VaultFile> files{write(QStringLiteral("alpha.md"), noteText(QStringLiteral("alpha")).toUtf8())};
    // With one note the limit is 64 MiB, or 67,108,864 bytes, and the file is one byte over. At 64
    // KiB a note, 2000 notes raise it to 131,072,000 bytes.
    const qint64 size = VaultEmbeddingIndexFile::sizeLimit(int(files.size())) + 1;
    EXPECT_EQ(size, 64 * 1024 * 1024 + 1);
    EXPECT_EQ(VaultEmbeddingIndexFile::sizeLimit(2000), 2000 * 64 * 1024);
    QFile index(VaultEmbeddingIndexFile::pathIn(vault.path()));
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    ASSERT_TRUE(index.resize(size)); // sparse: costs no disk
    index.close();

    // Passes the number of notes, which the size limit depends on, and so does not go through
    // openVault.
    service->setVault(vault.path(), int(files.size()));
    ASSERT_TRUE(waitUntil([&] { return !service->isLoading(); }));
    EXPECT_EQ(service->status().kind, Kind::Error);
    EXPECT_TRUE(service->status().text.contains(QStringLiteral("too large"))) << service->status().text.toStdString();
    service->updateIndex(files);
    EXPECT_FALSE(service->isBuilding());
    // Neither the refused load nor the update may have cut or replaced the file.
    EXPECT_EQ(QFileInfo(index.fileName()).size(), size);

    service->rebuildIndex(files);
    finishBuild();
    EXPECT_LT(QFileInfo(index.fileName()).size(), 1024 * 1024);
}

TEST_F(VaultEmbeddingsServiceTest, SearchRanksByCosineInIndexOrderOnTies)
{
    VaultEmbeddingIndex index;
    index.modelIdentifier = QStringLiteral("fake-1");
    index.dimension = 4;
    const auto chunk = [](const char *text, QList<float> vector) {
        VaultChunk c;
        c.id = QUuid::createUuid();
        c.fileRelativePath = QString::fromUtf8(text);
        c.text = QString::fromUtf8(text);
        c.vector = std::move(vector);
        c.modifiedAt = QDateTime::currentDateTimeUtc();
        return c;
    };
    // Against (2, 0, 0, 1), "best" scores 1. Both ties point the same way and score 3/√10 and
    // 6/√40, each about 0.949, so their place in the index decides. "unrelated" scores 0, and
    // "other length" has three values where the index has four.
    index.chunks = {chunk("first tie", {1, 0, 0, 1}), chunk("best", {2, 0, 0, 1}), chunk("second tie", {2, 0, 0, 2}),
                    chunk("other length", {1, 0, 0}), chunk("unrelated", {0, 5, 0, 0})};
    ASSERT_TRUE(VaultEmbeddingIndexFile::save(index, vault.path()));
    openVault();
    const auto names = [&](const QString &query, int limit, float minimum) {
        QStringList result;
        for (const auto &hit : service->search(query, limit, minimum).result())
            result.append(hit.chunk.text);
        return result;
    };
    // The query "aa" embeds as (2, 0, 0, 1).
    EXPECT_EQ(names(QStringLiteral("aa"), 5, 0.3f),
              (QStringList{QStringLiteral("best"), QStringLiteral("first tie"), QStringLiteral("second tie")}));
    EXPECT_EQ(names(QStringLiteral("aa"), 1, 0.3f), QStringList{QStringLiteral("best")});
    EXPECT_TRUE(names(QStringLiteral("aa"), 0, 0.3f).isEmpty());
    // A minimum of -1 lets even "unrelated" in with its score of 0. Four hits out of five chunks
    // means that the vector of the wrong length is left out and not scored.
    EXPECT_EQ(names(QStringLiteral("aa"), 10, -1.0f).size(), 4);
    // The index is still loaded, but without assets the query cannot be embedded, so the search
    // finds nothing.
    model->assets = false;
    EXPECT_TRUE(names(QStringLiteral("aa"), 5, 0.0f).isEmpty());
}

TEST_F(VaultEmbeddingsServiceTest, UpdateAskedForDuringABuildRunsAfterIt)
{
    QList<VaultFile> files;
    for (int i = 0; i < 150; ++i)
        files.append(write(QStringLiteral("note%1.md").arg(i, 3, 10, QLatin1Char('0')),
                           noteText(QStringLiteral("topic%1x").arg(i)).toUtf8()));
    model->gateMarker = QStringLiteral("topic120x");
    openVault();
    service->rebuildIndex(files);
    // At 100 notes note005 is already embedded, so the running build will not see the change made
    // next. Only an update that runs afterwards can pick it up.
    ASSERT_TRUE(waitUntil([&] { return service->index() && service->index()->fileMTimes.size() == 100; }, 30000));
    write(QStringLiteral("note005.md"), noteText(QStringLiteral("rewritten")).toUtf8(), 0);
    service->updateIndex(files); // as a rescan set off by our own checkpoint does
    // The update must neither stop the build nor be dropped. The total of 150 is still that of the
    // full build.
    EXPECT_TRUE(service->isBuilding());
    EXPECT_EQ(service->status().total, 150);
    model->gate.release();
    // Both conditions are needed, since isBuilding may be false for a moment between the build and
    // the update that waits for it.
    ASSERT_TRUE(waitUntil([&] { return !service->isBuilding() && model->embeddedWith(QStringLiteral("rewritten")) == 1; }, 30000));
    EXPECT_EQ(service->status(), Status::ready(150, 150, service->status().lastBuilt));
    // Embedded once, by the build: the update that followed left unchanged notes alone.
    EXPECT_EQ(model->embeddedWith(QStringLiteral("topic7x")), 1);
}
