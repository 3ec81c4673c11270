/*
 * Follows one file watched by two owners through an append, a replacement by rename and another
 * append, then moves one owner to a second file and destroys the other. The FileWatch is shared by
 * the whole process, so the test ends with both owners released. Changes are reported later, so
 * each step waits for the counters before the next.
 */
#include "platform/FileWatch.h"

#include "TestSupport.h"

#include <QFile>
#include <QObject>
#include <QSaveFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

bool write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // Append keeps the same file and makes it longer, unlike replace(), which puts a new file
    // under the name.
    return file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(bytes) == bytes.size();
}

// Written as our saves and most editors write: a new file renamed over it.
bool replace(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

TEST(FileWatchTest, EveryWindowOfAFileHearsOfItsChangesAlsoAfterItWasReplaced)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.md"));
    const QString other = dir.filePath(QStringLiteral("other.md"));
    ASSERT_TRUE(write(path, "one"));
    ASSERT_TRUE(write(other, "one"));
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    int firstHeard = 0;
    int secondHeard = 0;
    FileWatch &watch = FileWatch::shared();
    watch.watch(first.get(), path, [&] { ++firstHeard; });
    watch.watch(second.get(), path, [&] { ++secondHeard; });
    // Two owners of one path share a single entry.
    EXPECT_EQ(watch.files().count(path), 1);

    ASSERT_TRUE(write(path, " two"));
    // Tested with "greater than" because one write may be reported more than once.
    ASSERT_TRUE(waitUntil([&] { return firstHeard > 0 && secondHeard > 0; }));

    // Replaced by a rename: the watch follows the new file.
    ASSERT_TRUE(replace(path, "three"));
    ASSERT_TRUE(waitUntil([&] { return firstHeard > 1 && secondHeard > 1; }));
    const int before = firstHeard;
    ASSERT_TRUE(write(path, " four"));
    ASSERT_TRUE(waitUntil([&] { return firstHeard > before; }));

    // The second now watches another file; the first goes with its owner.
    watch.watch(second.get(), other, [&] { ++secondHeard; });
    // The second owner has already moved to the other file, so destroying the first leaves nobody
    // on this path and its entry must go.
    first.reset();
    EXPECT_FALSE(watch.files().contains(path));
    EXPECT_TRUE(watch.files().contains(other));
    const int secondBefore = secondHeard;
    ASSERT_TRUE(write(other, " two"));
    ASSERT_TRUE(waitUntil([&] { return secondHeard > secondBefore; }));
    watch.stopWatching(second.get());
    EXPECT_FALSE(watch.files().contains(other));
}
