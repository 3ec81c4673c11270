// The window's progress banner tells what the vault's semantic index is doing.
#include "window/EmbeddingsProgress.h"

#include "vault/VaultFile.h"
#include "vault/embeddings/VaultEmbeddingsService.h"
#include "window/MainWindowView.h"
#include "window/NoticeViews.h"
#include "window/WindowNotices.h"
#include "window/WindowState.h"

#include "TestSupport.h"

#include <QAbstractAnimation>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Status = VaultEmbeddingsService::Status;
using Kind = Status::Kind;

// Only the states in which work is under way have a text. The others, failures included, give
// nullopt, so the banner is no place for an error. A build with a total of zero leaves the numbers
// out instead of saying "0 of 0".
TEST(EmbeddingsProgress, TextOfEachStatus)
{
    const struct
    {
        Status status;
        std::optional<QString> text;
    } cases[] = {
        {Status::indexing(3, 10), QStringLiteral("Building on-device AI embeddings — 3 of 10 files")},
        {Status::indexing(0, 0), QStringLiteral("Building on-device AI embeddings…")},
        {Status::of(Kind::DownloadingAssets), QStringLiteral("Downloading the embedding model…")},
        {Status::ready(4, 2, {}), std::nullopt},
        {Status::of(Kind::Idle), std::nullopt},
        {Status::error(QStringLiteral("broken")), std::nullopt},
        {Status::of(Kind::NoVault), std::nullopt},
        {Status::of(Kind::AssetsMissing), std::nullopt},
    };
    // EXPECT lets the remaining rows run after a mismatch; the printed number of the kind tells
    // which row it was.
    for (const auto &row : cases)
        EXPECT_EQ(embeddingsProgressText(row.status), row.text) << int(row.status.kind);
}

// The banner's spinner turns only while it is shown: one kept hidden costs
// the program no ticks.
TEST(EmbeddingsProgress, TheSpinnerTurnsOnlyWhileShown)
{
    EmbeddingsProgressBanner banner;
    // Counts the running animations at any depth below the banner, so a result of 1 also rules out
    // a second one left turning.
    const auto running = [&banner] {
        int count = 0;
        for (const QAbstractAnimation *animation : banner.findChildren<QAbstractAnimation *>())
            count += animation->state() == QAbstractAnimation::Running;
        return count;
    };
    // Checked before the first show, since building the banner must not start the spinner.
    EXPECT_EQ(running(), 0);
    banner.show();
    EXPECT_EQ(running(), 1);
    banner.hide();
    EXPECT_EQ(running(), 0);
}

// A build of the shared index shows its progress over a fresh window, and the
// banner goes when it is done.
TEST(EmbeddingsProgress, TheWindowsBannerShowsTheSharedIndexBuild)
{
    QTemporaryDir vault;
    QList<VaultFile> files;
    for (const QString &name : {QStringLiteral("tallow"), QStringLiteral("wicks")}) {
        QFile file(QDir(vault.path()).filePath(name + QStringLiteral(".md")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("# %1\n\nA note about %1 with more than fifty characters of text in it.\n").arg(name).toUtf8());
        // Closing flushes the buffered text, so the whole note is on disk before the build reads
        // it.
        file.close();
        files.append({QUrl::fromLocalFile(file.fileName()), name + QStringLiteral(".md"), name, QString(), QStringLiteral("md")});
    }

    MainWindowView window({}, WindowSettings{});
    window.resize(1000, 700);
    window.show();
    QStringList shown;
    // Connected before the build starts, or the first text would be missed. It records what the
    // banner itself says, and nothing once the banner is gone.
    QObject::connect(window.state(), &WindowState::embeddingsProgressTextChanged, &window, [&] {
        if (EmbeddingsProgressBanner *banner = window.notices()->embeddingsBanner())
            shown.append(banner->text());
    });

    VaultEmbeddingsService &service = VaultEmbeddingsService::shared();
    service.setVault(vault.path());
    ASSERT_TRUE(waitUntil([&] { return !service.isLoading(); }));
    service.rebuildIndex(files);
    // Asking for Ready as well keeps a build that stopped with an error from passing as done.
    ASSERT_TRUE(waitUntil([&] { return !service.isBuilding() && service.status().kind == Kind::Ready; }, 30000));
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("Building on-device AI embeddings — 0 of 2 files"));
    EXPECT_TRUE(waitUntil([&] { return !window.notices()->embeddingsBanner(); }));
    // The shared service outlives this test, so it lets go of the vault before the temporary
    // folder is deleted.
    service.setVault(QString());
}
