#pragma once

#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QString>

#include <optional>

class WindowState;

// The line the window's progress banner shows while the vault's semantic
// index is built or its model fetched; none otherwise.
std::optional<QString> embeddingsProgressText(const VaultEmbeddingsService::Status &status);

// Keeps a window's embeddings progress text following the service's status,
// from now on for as long as the state lives.
void followEmbeddingsProgress(VaultEmbeddingsService &service, WindowState &state);
