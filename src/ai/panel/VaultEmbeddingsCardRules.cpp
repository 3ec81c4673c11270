/*
 * Maps the vault's state and the embeddings status to what the card shows, without touching
 * widgets or services. Fields that do not belong to the chosen action keep their defaults.
 */
#include "ai/panel/VaultEmbeddingsCardRules.h"

namespace VaultEmbeddingsCardRules {

CardState cardState(bool vaultOpen, bool hasFiles, const VaultEmbeddingsService::Status &status,
                    AppleIntelligenceStatus onDevice)
{
    using Kind = VaultEmbeddingsService::Status::Kind;
    CardState state;
    // A closed vault wins over any status, an error included.
    if (!vaultOpen || status.kind == Kind::Ready)
        return state;
    state.visible = true;
    switch (status.kind) {
    case Kind::Indexing:
        state.action = Action::Progress;
        // With 30 of 120 files done the label reads "Indexing 30 of 120 files…" and the value is
        // 0.25.
        state.progressLabel = QStringLiteral("Indexing %1 of %2 files\u2026").arg(status.processed).arg(status.total);
        // An empty vault's build counts 0 of 0: the bar stays empty.
        state.progressValue = status.total >= 1 ? double(status.processed) / double(status.total) : 0.0;
        break;
    case Kind::DownloadingAssets:
        state.action = Action::DownloadProgress;
        state.progressLabel = QStringLiteral("Downloading model\u2026");
        break;
    case Kind::AssetsMissing:
        state.action = onDevice == AppleIntelligenceStatus::notEnabled ? Action::Enable : Action::Download;
        break;
    case Kind::Error:
        state.action = Action::Error;
        state.errorText = status.text;
        break;
    case Kind::Idle:
    case Kind::NoVault:
    // Ready has already returned above. The button shows even for a vault without files, but
    // disabled.
    case Kind::Ready:
        state.action = Action::Build;
        state.buildEnabled = hasFiles;
        break;
    }
    return state;
}

} // namespace VaultEmbeddingsCardRules
