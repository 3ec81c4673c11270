/*
 * Turns the embeddings service's status into the line a window's banner shows and keeps that line
 * current: one function maps a status to text or to none, the other applies it at once and again
 * at each statusChanged.
 */
#include "window/EmbeddingsProgress.h"

#include "window/WindowState.h"

#include <QCoreApplication>

std::optional<QString> embeddingsProgressText(const VaultEmbeddingsService::Status &status)
{
    using Kind = VaultEmbeddingsService::Status::Kind;
    switch (status.kind) {
    case Kind::Indexing:
        // A total below 1 gives the line without counts; processed 3 of total 12 gives "3 of 12
        // files".
        if (status.total < 1)
            return QCoreApplication::translate("EmbeddingsProgress", "Building on-device AI embeddings…");
        return QCoreApplication::translate("EmbeddingsProgress", "Building on-device AI embeddings — %1 of %2 files")
            .arg(status.processed)
            .arg(status.total);
    case Kind::DownloadingAssets:
        return QCoreApplication::translate("EmbeddingsProgress", "Downloading the embedding model…");
    case Kind::Ready:
    case Kind::Error:
    case Kind::Idle:
    case Kind::NoVault:
    case Kind::AssetsMissing:
        break;
    }
    return std::nullopt;
}

void followEmbeddingsProgress(VaultEmbeddingsService &service, WindowState &state)
{
    const auto follow = [&service, &state] { state.setEmbeddingsProgressText(embeddingsProgressText(service.status())); };
    // The state is the connection's context object, so the connection ends when the state is
    // destroyed.
    QObject::connect(&service, &VaultEmbeddingsService::statusChanged, &state, follow);
    follow();
}
