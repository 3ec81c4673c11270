/*
 * Turns a snapshot of the embeddings service's state into button permissions, a progress fraction
 * and one display line. Nothing is remembered between calls, so the caller has to ask again after
 * each change. The permission checks read a Facts value, while the status line needs only the
 * status plus a locale and a clock that the caller passes in.
 */
#include "ai/settings/VaultContextRules.h"

#include "vault/embeddings/VaultMapReport.h"

#include <QCoreApplication>

namespace VaultContextRules {

using Kind = VaultEmbeddingsService::Status::Kind;

namespace {

// A namespace has no tr() of its own, so this one looks texts up in the context that tr() uses
// inside VaultContextSection.
QString tr(const char *text)
{
    return QCoreApplication::translate("VaultContextSection", text);
}

} // namespace

// Ready is refused because canRebuild covers a finished index. After an Error with an index still
// loaded, both can be true.
bool canBuild(const Facts &facts)
{
    const Kind kind = facts.status.kind;
    return facts.hasVault && facts.hasFiles && kind != Kind::Indexing && kind != Kind::Ready
        && kind != Kind::DownloadingAssets;
}

bool canRebuild(const Facts &facts)
{
    const Kind kind = facts.status.kind;
    return facts.hasFiles && kind != Kind::Indexing && kind != Kind::NoVault && kind != Kind::AssetsMissing
        && kind != Kind::DownloadingAssets && facts.indexLoaded;
}

bool canUseIndex(const Facts &facts)
{
    return facts.indexLoaded;
}

double buildFraction(int processed, int total)
{
    // The cast comes before the division: 3 of 8 gives 0.375, where integer division would give 0.
    return total >= 1 ? double(processed) / double(total) : 0.0;
}

Line statusLine(const VaultEmbeddingsService::Status &status, const QLocale &locale, const QDateTime &now)
{
    switch (status.kind) {
    case Kind::Indexing:
        return {QStringLiteral("arrow.triangle.2.circlepath"), Tone::accent,
                tr("Indexing %1 of %2 files…").arg(QString::number(status.processed), QString::number(status.total))};
    case Kind::Ready: {
        const qint64 age = VaultMapReport::ageInSeconds(status.lastBuilt, now);
        return {QStringLiteral("checkmark.seal.fill"), Tone::success,
                tr("Indexed %1 chunks from %2 files · %3")
                    .arg(locale.toString(status.chunkCount), QString::number(status.fileCount),
                         VaultMapReport::relativeAgeText(age))};
    }
    case Kind::Error:
        return {QStringLiteral("exclamationmark.triangle.fill"), Tone::error, status.text};
    case Kind::Idle:
        return {QStringLiteral("circle"), Tone::muted, tr("No index built yet for this vault.")};
    case Kind::NoVault:
        return {QStringLiteral("folder.badge.questionmark"), Tone::muted, tr("Open a vault to enable embeddings.")};
    case Kind::AssetsMissing:
        // Our embedder needs no download; the state stays readable should a
        // model ever need one.
        return {QStringLiteral("icloud.and.arrow.down"), Tone::warning,
                tr("The embedding model isn't available yet.")};
    case Kind::DownloadingAssets:
        return {QStringLiteral("icloud.and.arrow.down"), Tone::accent, tr("Downloading embedding model…")};
    }
    // A kind without a case above gets an empty symbol and text in the muted tone.
    return {};
}

} // namespace VaultContextRules
