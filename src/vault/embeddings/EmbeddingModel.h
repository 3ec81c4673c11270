#pragma once

#include <QList>
#include <QString>

#include <optional>

// A text embedder the vault index is built with. `embed` is called from worker
// threads, several at once, so implementations keep no mutable shared state.
class EmbeddingModel
{
public:
    virtual ~EmbeddingModel() = default;

    // Stored in the index file: an index made by another model (or another
    // version of the rules) is not comparable and is never mixed in.
    virtual QString modelIdentifier() const = 0;
    virtual int dimension() const = 0;
    virtual bool hasAssets() const = 0;
    // Fetches whatever the model needs to embed; true once it has its assets.
    // Blocking; the service calls it on a worker.
    virtual bool requestAssets() { return hasAssets(); }
    // The vector of `text`, `dimension()` long, or none when it cannot be embedded.
    virtual std::optional<QList<float>> embed(const QString &text) const = 0;
};
