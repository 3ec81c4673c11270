#pragma once

#include "ai/engine/LLMService.h"
#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QString>

// What the vault embeddings card shows, decided from plain values.
namespace VaultEmbeddingsCardRules {

enum class Action {
    Progress,         // the indexing label and a bar
    DownloadProgress, // "Downloading model…" and a busy bar
    Enable,           // the button that opens the on-device model's settings, with its note
    Download,         // the button that fetches the embedding model
    Error,            // the status's message
    Build,            // "Build Vault Embeddings"
};

struct CardState
{
    bool visible = false;
    Action action = Action::Build;
    QString progressLabel;
    double progressValue = 0; // of 1.0
    bool buildEnabled = false;
    QString errorText;

    bool operator==(const CardState &) const = default;
};

// The card for a vault that is open or not, has files or not, and the index's
// status; `onDevice` is asked only while the embedding model is missing.
CardState cardState(bool vaultOpen, bool hasFiles, const VaultEmbeddingsService::Status &status,
                    AppleIntelligenceStatus onDevice);

} // namespace VaultEmbeddingsCardRules
