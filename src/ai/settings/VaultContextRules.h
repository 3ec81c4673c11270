#pragma once

#include "vault/embeddings/VaultEmbeddingsService.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

// What the vault context card shows and allows, as plain functions of the
// embeddings service's state, so every rule is tested without a window.
namespace VaultContextRules {

struct Facts
{
    VaultEmbeddingsService::Status status;
    bool hasVault = false;
    bool hasFiles = false;
    bool indexLoaded = false;
};

bool canBuild(const Facts &facts);
bool canRebuild(const Facts &facts);
// Clear and View Vault Map.
bool canUseIndex(const Facts &facts);

// processed / total, 0 when there is nothing to count.
double buildFraction(int processed, int total);

// One status line: a symbol, its colour role and the text.
enum class Tone { success, error, muted, accent, warning };
struct Line
{
    QString symbol;
    Tone tone = Tone::muted;
    QString text;
};

// The line the card shows for a status; for `indexing` the line above the bar.
Line statusLine(const VaultEmbeddingsService::Status &status, const QLocale &locale, const QDateTime &now);

} // namespace VaultContextRules
