#pragma once

#include "vault/embeddings/EmbeddingModel.h"

#include <QStringList>

#include <cstdint>
#include <string_view>

// Our own small English embedder: no weights to download, the same vector for
// the same text on every machine and in every process. A text becomes weighted
// features (word stems, pairs of neighbouring stems, character 3- to 5-grams of
// the stems), each hashed into a couple of signed components. There is no
// vault-wide weighting, so a vector never changes as other notes change.
// Any change to these rules must change `identifier()`: stored indexes made
// with the old rules are then rebuilt instead of mixed with new vectors.
class HashedNgramEmbedder : public EmbeddingModel
{
public:
    static constexpr int Dimension = 256;
    static QString identifier();

    QString modelIdentifier() const override { return identifier(); }
    int dimension() const override { return Dimension; }
    bool hasAssets() const override { return true; }
    std::optional<QList<float>> embed(const QString &text) const override;

    // The stems a text is reduced to, in text order (stop words dropped).
    static QStringList stems(const QString &text);
    // The fixed 64-bit hash features are placed with (not qHash: that one is
    // seeded per process, and stored vectors must stay comparable).
    static std::uint64_t stableHash(std::string_view bytes);
};
