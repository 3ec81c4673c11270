/*
 * Follows the index file from encoding to saving: the round trip of its bytes, the strictness of
 * its reader, its replacement on disk, the removal of leftovers and the order in which queued
 * saves land. sampleIndex supplies values that are hard to store, while fileWith and goodChunk
 * build raw JSON that a case changes in one place, so that a refusal can be put down to that
 * change. Work given to the saver may outlast the call, so its results are read only after
 * waitForDone.
 */
#include "vault/embeddings/VaultEmbeddingIndex.h"
#include "vault/embeddings/VaultEmbeddingIndexSaver.h"

#include "platform/StrictJsonReader.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <limits>

namespace {

// Two calls give unequal indexes, since each draws new chunk ids. A test must keep the index it
// saved and compare with that one.
VaultEmbeddingIndex sampleIndex()
{
    VaultEmbeddingIndex index;
    index.modelIdentifier = QStringLiteral("model \"x\"");
    index.dimension = 3;
    VaultChunk chunk;
    chunk.id = QUuid::createUuid();
    chunk.fileRelativePath = QStringLiteral("Ordner/Café ☕.md");
    chunk.byteOffset = 12;
    chunk.byteLength = 40;
    // Needs escapes for a newline, a tab, quotes, a backslash and a control character. The emoji
    // is a surrogate pair in UTF-16, and U+2028 may stand in JSON unescaped.
    chunk.text = QStringLiteral("Line\n\t\"quoted\" \\ back\u0001 🎉 \u2028");
    // Values that decimal text easily spoils: a small negative and one just under the largest
    // float, about 3.40282347e38. The second chunk adds one third, which six digits would not
    // bring back exactly.
    chunk.vector = {0.1f, -0.000123f, 3.40282e38f};
    chunk.modifiedAt = QDateTime::fromMSecsSinceEpoch(1'765'000'000'123LL, Qt::UTC);
    index.chunks.append(chunk);
    // The list holds its own copy by now, so `chunk` can be changed into the second one, which
    // keeps the path, text and offsets of the first.
    chunk.id = QUuid::createUuid();
    chunk.vector = {1.0f / 3.0f, 0.0f, -1.0f};
    chunk.modifiedAt = QDateTime::fromMSecsSinceEpoch(900'000'000'001LL, Qt::UTC); // before 2001
    index.chunks.append(chunk);
    index.fileMTimes.insert(chunk.fileRelativePath, chunk.modifiedAt);
    // A file may have a date without having chunks, and the round trip must keep such an entry.
    index.fileMTimes.insert(QStringLiteral("empty.md"), QDateTime::fromMSecsSinceEpoch(1'765'000'000'999LL, Qt::UTC));
    return index;
}

// The smallest valid file with one chunk; `chunk` replaces the chunk's members.
QByteArray fileWith(const QByteArray &chunk, const QByteArray &head = R"("version":1,"modelIdentifier":"m","dimension":2)")
{
    return "{" + head + R"(,"chunks":[{)" + chunk + R"(}],"fileMTimes":{"a/b.md":787000000.5}})";
}

// Legal JSON in several spellings: the path has an escaped slash and reads as a/b.md, and -1e-3
// uses an exponent. The vector has two values to agree with "dimension":2 in the default head.
const QByteArray goodChunk =
    R"("id":"0F8FAD5B-D9CB-469F-A165-70867728950E","fileRelativePath":"a\/b.md","byteOffset":0,"byteLength":5,)"
    R"("text":"hello","vector":[0.5,-1e-3],"modifiedAt":787000000.25,"language":"en")";

} // namespace

TEST(VaultEmbeddingIndexFileTest, EncodesAndReadsBackExactly)
{
    const VaultEmbeddingIndex index = sampleIndex();
    const auto bytes = VaultEmbeddingIndexFile::encode(index);
    ASSERT_TRUE(bytes);
    // QUuid::toString gives lower-case digits, so this holds only if the encoder writes the id in
    // upper case.
    EXPECT_TRUE(bytes->contains(index.chunks[0].id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    // The sample text contains a newline, so this also shows that it is written as an escape.
    EXPECT_FALSE(bytes->contains('\n'));
    EXPECT_EQ(VaultEmbeddingIndexFile::decode(*bytes), index);

    const auto read = VaultEmbeddingIndexFile::decode(fileWith(goodChunk));
    ASSERT_TRUE(read);
    ASSERT_EQ(read->chunks.size(), 1);
    EXPECT_EQ(read->chunks[0].fileRelativePath, QStringLiteral("a/b.md"));
    EXPECT_EQ(read->chunks[0].vector, (QList<float>{0.5f, -0.001f}));
    // Dates are stored as seconds with a fraction: 787000000.25 is 787'000'000'250 ms. Quarters
    // and halves are exact in binary, so no rounding enters here.
    EXPECT_EQ(ReferenceDate::milliseconds(read->chunks[0].modifiedAt), 787'000'000'250LL);
    EXPECT_EQ(ReferenceDate::milliseconds(read->fileMTimes.value(QStringLiteral("a/b.md"))),
              787'000'000'500LL);
}

TEST(VaultEmbeddingIndexFileTest, ReadsOnlyWellFormedVersionOneFiles)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool readable;
    };
    QByteArray noLanguage = goodChunk;
    noLanguage.replace(R"(,"language":"en")", "");
    // Keep this id equal to the one in goodChunk, as replace changes nothing when it finds no
    // match.
    QByteArray lowerId = goodChunk;
    lowerId.replace("0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5b-d9cb-469f-a165-70867728950e");
    // If a pattern no longer occurs in goodChunk, the bytes stay valid and a case that expects a
    // refusal fails, so a stale pattern shows itself. In the table, 1e39 fits a double but not a
    // float, so refusing it takes a range check for float.
    const auto replaced = [](QByteArray text, const char *from, const char *to) { return text.replace(from, to); };
    const Case cases[] = {
        {"valid", fileWith(goodChunk), true},
        {"lower-case id, unknown key, white space", " \n" + fileWith(lowerId + R"(,"extra":{"a":[null,true]})") + "\n", true},
        {"version 2", fileWith(goodChunk, R"("version":2,"modelIdentifier":"m","dimension":2)"), false},
        {"version as text", fileWith(goodChunk, R"("version":"1","modelIdentifier":"m","dimension":2)"), false},
        {"chunk without language", fileWith(noLanguage), false},
        {"duplicate key", fileWith(goodChunk + R"(,"text":"again")"), false},
        {"offset with a fraction", fileWith(replaced(goodChunk, R"("byteOffset":0)", R"("byteOffset":0.0)")), false},
        {"number with a leading zero", fileWith(replaced(goodChunk, "0.5,", "00.5,")), false},
        {"NaN in a vector", fileWith(replaced(goodChunk, "0.5,", "NaN,")), false},
        {"float out of range", fileWith(replaced(goodChunk, "0.5,", "1e39,")), false},
        {"vector of strings", fileWith(replaced(goodChunk, "0.5,", "\"0.5\",")), false},
        {"id not a UUID", fileWith(replaced(goodChunk, "0F8FAD5B-", "XXXXXXXX-")), false},
        {"raw control character", fileWith(replaced(goodChunk, "hello", "hel\tlo")), false},
        {"lone surrogate escape", fileWith(replaced(goodChunk, "hello", "\\ud800")), false},
        {"invalid UTF-8", fileWith(replaced(goodChunk, "hello", "\xff\xfe")), false},
        {"trailing garbage", fileWith(goodChunk) + "x", false},
        {"truncated", fileWith(goodChunk).chopped(3), false},
        {"top-level array", "[" + fileWith(goodChunk) + "]", false},
        {"empty", QByteArray(), false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(VaultEmbeddingIndexFile::decode(c.bytes).has_value(), c.readable) << c.name;
}

TEST(VaultEmbeddingIndexFileTest, SavesAtomicallyAndNeverThroughALink)
{
    QTemporaryDir vault;
    QTemporaryDir elsewhere;
    const QString path = VaultEmbeddingIndexFile::pathIn(vault.path());
    EXPECT_FALSE(VaultEmbeddingIndexFile::load(vault.path()));

    VaultEmbeddingIndex index = sampleIndex();
    ASSERT_TRUE(VaultEmbeddingIndexFile::save(index, vault.path()));
    const auto loaded = VaultEmbeddingIndexFile::load(vault.path());
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->index, index);
    EXPECT_TRUE(loaded->fileDate.isValid());

    // A value JSON cannot hold: nothing is written, the old file stays.
    VaultEmbeddingIndex broken = index;
    broken.chunks[0].vector[1] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(VaultEmbeddingIndexFile::save(broken, vault.path()));
    EXPECT_EQ(VaultEmbeddingIndexFile::load(vault.path())->index, index);
    // Hidden files are counted as well, since a temporary file of the refused save could begin
    // with a dot. Only the index may remain.
    EXPECT_EQ(QDir(vault.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // A link in the index's place is neither read nor written through.
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("victim.json"));
    // The link's target is a valid index, so when load refuses it the reason can only be the link.
    QFile::copy(path, target);
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(target, path));
    EXPECT_FALSE(VaultEmbeddingIndexFile::load(vault.path()));
    index.modelIdentifier = QStringLiteral("newer");
    ASSERT_TRUE(VaultEmbeddingIndexFile::save(index, vault.path()));
    // The save puts a regular file in the place of the link. The target still naming the old model
    // further down shows that nothing was written through it.
    EXPECT_FALSE(QFileInfo(path).isSymLink());
    EXPECT_EQ(VaultEmbeddingIndexFile::load(vault.path())->index.modelIdentifier, QStringLiteral("newer"));
    QFile victim(target);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(VaultEmbeddingIndexFile::decode(victim.readAll())->modelIdentifier, QStringLiteral("model \"x\""));

    // Not a regular file: no index.
    QFile::remove(path);
    ASSERT_TRUE(QDir(vault.path()).mkdir(VaultEmbeddingIndexFile::fileName()));
    EXPECT_FALSE(VaultEmbeddingIndexFile::load(vault.path()));
}

// What a save killed at the rename left (named with the program's marker) is
// removed when the vault opens and after the next save; nothing else is.
TEST(VaultEmbeddingIndexFileTest, MarkedLeftoversAreRemovedAtStartAndAfterASave)
{
    QTemporaryDir vault;
    const QString index = VaultEmbeddingIndexFile::fileName();
    // The kept names lack the leading dot and the marker, so a removal that matched only on the
    // index's name would delete them and fail the last check.
    const QString leftover = QLatin1Char('.') + index + QStringLiteral(".tp-save-AbC123");
    const QStringList kept{index + QStringLiteral(".Backup"), index + QStringLiteral(".AbC123"),
                           QStringLiteral("note.md")};
    const auto make = [&](const QString &name) {
        QFile file(QDir(vault.path()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"half\":");
    };
    for (const QString &name : kept + QStringList{leftover})
        make(name);
    VaultEmbeddingIndexSaver saver;
    saver.removeLeftovers(vault.path());
    // The removal may still be running when removeLeftovers returns.
    saver.waitForDone();
    EXPECT_FALSE(QFileInfo::exists(QDir(vault.path()).filePath(leftover)));
    make(leftover);
    // Calls the file's own save without the saver, so the clean-up has to be part of the save
    // itself.
    ASSERT_TRUE(VaultEmbeddingIndexFile::save(sampleIndex(), vault.path()));
    EXPECT_FALSE(QFileInfo::exists(QDir(vault.path()).filePath(leftover)));
    QStringList expected = kept + QStringList{index};
    expected.sort();
    EXPECT_EQ(QDir(vault.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name), expected);
}

// A checkpoint that comes while a write runs is written after it, unless a
// whole index written meanwhile is newer: the file ends as the newest of them.
TEST(VaultEmbeddingIndexSaverTest, TheNewestCheckpointReachesTheDiskAfterABusyWrite)
{
    QTemporaryDir vault;
    // Large enough that its write still runs when the checkpoint comes.
    VaultEmbeddingIndex large = sampleIndex();
    large.modelIdentifier = QStringLiteral("large");
    for (int i = 0; i < 20000; ++i)
        large.chunks.append(large.chunks.first());
    VaultEmbeddingIndex checkpoint = sampleIndex();
    checkpoint.modelIdentifier = QStringLiteral("checkpoint");
    VaultEmbeddingIndex whole = sampleIndex();
    whole.modelIdentifier = QStringLiteral("whole");

    // Reads through the result of load without a test, so call it only after waitForDone, when a
    // file exists.
    const auto stored = [&] { return VaultEmbeddingIndexFile::load(vault.path())->index.modelIdentifier; };
    // Declared after the temporary folder and so destroyed before it.
    VaultEmbeddingIndexSaver saver;
    saver.save(std::make_shared<VaultEmbeddingIndex>(large), vault.path(), saver.generation());
    saver.saveUnlessBusy(std::make_shared<VaultEmbeddingIndex>(checkpoint), vault.path(), saver.generation());
    saver.waitForDone();
    EXPECT_EQ(stored(), QStringLiteral("checkpoint"));

    // Here a whole index follows the waiting checkpoint and makes it stale. Were the checkpoint
    // still written last, the file would end as "checkpoint".
    saver.save(std::make_shared<VaultEmbeddingIndex>(large), vault.path(), saver.generation());
    saver.saveUnlessBusy(std::make_shared<VaultEmbeddingIndex>(checkpoint), vault.path(), saver.generation());
    saver.save(std::make_shared<VaultEmbeddingIndex>(whole), vault.path(), saver.generation());
    saver.waitForDone();
    EXPECT_EQ(stored(), QStringLiteral("whole"));
}
