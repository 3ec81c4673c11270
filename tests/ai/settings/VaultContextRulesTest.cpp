/*
 * Checks the rules behind the vault context card without building the card: which actions a status
 * allows, how a status reads as text, and how a report is written to a file. The first two tests
 * feed made-up facts and statuses to VaultContextRules and compare the results. The last one
 * writes real files, checks their permissions and content, and removes them.
 */
#include "ai/settings/VaultContextRules.h"
#include "ai/settings/VaultContextSection.h"

#include "QStringPrinter.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using Status = VaultEmbeddingsService::Status;
using Kind = Status::Kind;

// In these rows an index is usable exactly when it is loaded, whatever the kind. Building needs
// files and an Idle, Error or AssetsMissing status; rebuilding also needs a loaded index, with
// Ready or Error. Running work, Indexing or DownloadingAssets, allows neither.
TEST(VaultContextRules, BuildAndRebuildFollowTheStatus)
{
    struct Case
    {
        Kind kind;
        // The inputs, in the order Facts takes them after the status; the next three fields are
        // the expected answers.
        bool hasVault, hasFiles, indexLoaded;
        bool build, rebuild, useIndex;
    };
    const Case cases[] = {
        {Kind::NoVault, false, false, false, false, false, false},
        {Kind::Idle, true, false, false, false, false, false},
        {Kind::Ready, true, false, true, false, false, true},
        {Kind::Idle, true, true, false, true, false, false},
        {Kind::Ready, true, true, true, false, true, true},
        {Kind::Ready, true, true, false, false, false, false},
        {Kind::Error, true, true, true, true, true, true},
        {Kind::AssetsMissing, true, true, false, true, false, false},
        {Kind::Indexing, true, true, true, false, false, true},
        {Kind::DownloadingAssets, true, true, true, false, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.kind));
        const VaultContextRules::Facts facts{Status::of(c.kind), c.hasVault, c.hasFiles, c.indexLoaded};
        EXPECT_EQ(VaultContextRules::canBuild(facts), c.build);
        EXPECT_EQ(VaultContextRules::canRebuild(facts), c.rebuild);
        EXPECT_EQ(VaultContextRules::canUseIndex(facts), c.useIndex);
    }
}

TEST(VaultContextRules, StatusLines)
{
    // A fixed locale and one shared `now` keep digit grouping and ages independent of the machine
    // and of the time the test takes.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const auto line = [&](const Status &status) { return VaultContextRules::statusLine(status, english, now); };

    EXPECT_EQ(line(Status::indexing(0, 0)).text, QStringLiteral("Indexing 0 of 0 files…"));
    // A total of 0 must give 0.0 instead of a division by zero. 1 of 4 is 0.25, which a double
    // holds exactly, so plain equality works.
    EXPECT_EQ(VaultContextRules::buildFraction(0, 0), 0.0);
    EXPECT_EQ(VaultContextRules::buildFraction(1, 4), 0.25);
    // 7200 seconds before `now` reads as 2 h. The chunk count is grouped by the locale, 12,345,
    // while the file count stays 1234.
    EXPECT_EQ(line(Status::ready(12345, 1234, now.addSecs(-7200))).text,
              QStringLiteral("Indexed 12,345 chunks from 1234 files · 2 h ago"));
    EXPECT_EQ(line(Status::error(QStringLiteral("disk full"))).text, QStringLiteral("disk full"));
    EXPECT_EQ(line(Status::of(Kind::Idle)).text, QStringLiteral("No index built yet for this vault."));
    EXPECT_EQ(line(Status::of(Kind::NoVault)).text, QStringLiteral("Open a vault to enable embeddings."));
    EXPECT_EQ(line(Status::of(Kind::DownloadingAssets)).text, QStringLiteral("Downloading embedding model…"));
    EXPECT_EQ(line(Status::of(Kind::AssetsMissing)).tone, VaultContextRules::Tone::warning);
}

TEST(VaultContextRules, TheFallbackReportFileIsNewAndPrivate)
{
    // The same text is written twice on purpose: the paths must differ even when the content does
    // not.
    const QString first = VaultContextSection::writePrivateReportFile(QStringLiteral("# Map\n"));
    const QString second = VaultContextSection::writePrivateReportFile(QStringLiteral("# Map\n"));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_NE(first, second);
    const QFileInfo info(first);
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("vault-map-")));
    // Masking with the group and other bits must leave nothing, so reading and writing are the
    // owner's alone.
    EXPECT_EQ(info.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
    // For the folder, others may neither list nor enter it; the group's bits are not checked.
    EXPECT_EQ(QFileInfo(info.absolutePath()).permissions() & (QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("# Map\n"));
    for (const QString &path : {first, second}) {
        QFile::remove(path);
        // rmdir removes a folder only when it is empty, so the file has to go first.
        QDir().rmdir(QFileInfo(path).absolutePath());
    }
}

} // namespace
