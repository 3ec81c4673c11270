/*
 * Turns a list of vault files into a new index, reusing the chunks of unchanged notes from the old
 * one. run filters the files by extension, keeps what is still valid, and sends the rest through
 * processFile in parallel batches, whose results it merges on its own thread. The old index is
 * only read: everything is built up in a separate Outcome. Cancellation is a flag checked between
 * files, pieces and batches, and a cancelled run returns nothing.
 */
#include "vault/embeddings/VaultEmbeddingsBuild.h"

#include "vault/embeddings/EmbeddingChunker.h"

#include "platform/PathSafety.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>
#include <QtConcurrent/QtConcurrentMap>

namespace VaultEmbeddingsBuild {

namespace {

struct FileResult
{
    QList<VaultChunk> chunks;
    QDateTime date;
    QString skipReason;
};

// Called from several threads at once, so it writes only to its own result. A set skipReason means
// the file gave nothing to index; a cancelled call returns an empty or partial result without a
// reason, which run must discard.
FileResult processFile(const VaultFile &file, const QString &vaultFolder, const EmbeddingModel &model,
                       const Job &job)
{
    FileResult result;
    if (job.cancelled.load())
        return result;
    const QString path = file.url.toLocalFile();
    // As the scan does: only a regular file whose target stays inside the vault is
    // read, so a link out of the vault or a FIFO never reaches the index.
    const std::optional<QByteArray> bytes =
        canonicalInside(vaultFolder, path).isEmpty() ? std::nullopt : readRegularFile(path);
    QString text;
    bool readable = bytes.has_value();
    if (readable) {
        // Stateless makes a UTF-8 sequence cut off at the end of the file count as an error,
        // instead of being held back for more input.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder.decode(*bytes);
        readable = !decoder.hasError();
    }
    if (!readable) {
        result.skipReason = QStringLiteral("Couldn't read file (encoding?)");
        return result;
    }
    if (text.trimmed().isEmpty()) {
        result.skipReason = QStringLiteral("File is empty");
        return result;
    }
    const QList<EmbeddingChunker::Piece> pieces = EmbeddingChunker::chunk(text);
    if (pieces.isEmpty()) {
        result.skipReason = QStringLiteral("No embeddable content after stripping frontmatter / code");
        return result;
    }
    result.date = modificationDate(path).value_or(QDateTime::currentDateTimeUtc());
    for (const EmbeddingChunker::Piece &piece : pieces) {
        if (job.cancelled.load())
            return result;
        std::optional<QList<float>> vector = model.embed(piece.text);
        // A piece the model gives no vector for is left out, but the file still counts as
        // processed and gets its date, so it is not tried again until it changes.
        if (!vector)
            continue;
        VaultChunk chunk;
        chunk.id = QUuid::createUuid();
        chunk.fileRelativePath = file.relativePath;
        chunk.byteOffset = piece.byteOffset;
        chunk.byteLength = piece.byteLength;
        chunk.text = piece.text;
        chunk.vector = std::move(*vector);
        chunk.modifiedAt = result.date;
        result.chunks.append(std::move(chunk));
    }
    return result;
}

} // namespace

bool isIndexedExtension(const QString &ext)
{
    return ext == u"md" || ext == u"markdown" || ext == u"txt";
}

std::optional<QDateTime> modificationDate(const QString &path)
{
    const QDateTime date = QFileInfo(path).lastModified();
    if (!date.isValid())
        return std::nullopt;
    // Milliseconds, as the index file stores them: an unchanged file compares equal.
    return QDateTime::fromMSecsSinceEpoch(date.toMSecsSinceEpoch(), Qt::UTC);
}

bool fileNeedsUpdate(const VaultFile &file, const QHash<QString, QDateTime> &storedDates, QList<VaultChunk> &chunks)
{
    const std::optional<QDateTime> current = modificationDate(file.url.toLocalFile());
    const auto stored = storedDates.constFind(file.relativePath);
    // A stored date of 5000 ms keeps a file dated 5000 and re-embeds one dated 5001. A file whose
    // date cannot be read is embedded again each time.
    if (current && stored != storedDates.cend() && *current <= *stored)
        return false;
    // The old chunks go now because run appends the file's new ones later; left in place, the note
    // would appear twice.
    chunks.removeIf([&](const VaultChunk &chunk) { return chunk.fileRelativePath == file.relativePath; });
    return true;
}

std::optional<Outcome> run(const Input &input, Job &job, const Callbacks &callbacks)
{
    QList<VaultFile> candidates;
    for (const VaultFile &file : input.files) {
        if (isIndexedExtension(file.ext))
            candidates.append(file);
    }

    Outcome outcome;
    outcome.index.modelIdentifier = input.model->modelIdentifier();
    outcome.index.dimension = input.model->dimension();
    QList<VaultFile> work;
    if (input.fullRebuild || !input.index) {
        work = candidates;
    } else {
        QSet<QString> present;
        for (const VaultFile &file : candidates)
            present.insert(file.relativePath);
        // Chunks and dates of notes no longer in the file list are dropped here, so deleted notes
        // leave the index without any embedding work.
        for (const VaultChunk &chunk : input.index->chunks) {
            if (present.contains(chunk.fileRelativePath))
                outcome.index.chunks.append(chunk);
        }
        for (auto it = input.index->fileMTimes.cbegin(); it != input.index->fileMTimes.cend(); ++it) {
            if (present.contains(it.key()))
                outcome.index.fileMTimes.insert(it.key(), it.value());
        }
        for (const VaultFile &file : candidates) {
            if (job.cancelled.load())
                return std::nullopt;
            if (fileNeedsUpdate(file, input.index->fileMTimes, outcome.index.chunks))
                work.append(file);
        }
    }
    if (work.isEmpty())
        return outcome;

    outcome.didWork = true;
    callbacks.started(int(work.size()));
    const EmbeddingModel &model = *input.model;
    for (qsizetype start = 0; start < work.size(); start += CheckpointInterval) {
        if (job.cancelled.load())
            return std::nullopt;
        const QList<VaultFile> batch = work.mid(start, CheckpointInterval);
        // Blocks until the whole batch is done and returns the results in the order of the batch,
        // so results[i] belongs to batch[i] whichever file finished first.
        const QList<FileResult> results = QtConcurrent::blockingMapped(batch, [&](const VaultFile &file) {
            FileResult result = processFile(file, input.vaultFolder, model, job);
            job.processed.fetch_add(1);
            return result;
        });
        // Checked again before merging: files interrupted halfway return only some of their
        // chunks, and with a date stored they would pass for complete.
        if (job.cancelled.load())
            return std::nullopt;
        for (qsizetype i = 0; i < batch.size(); ++i) {
            const FileResult &result = results[i];
            if (!result.skipReason.isEmpty()) {
                // No new date is stored for a skipped file, so the next incremental run tries it
                // again.
                outcome.skipped.append({batch[i].relativePath, result.skipReason});
                continue;
            }
            outcome.index.chunks.append(result.chunks);
            outcome.index.fileMTimes.insert(batch[i].relativePath, result.date);
        }
        // Only a full batch with more work after it is reported: 250 files give checkpoints after
        // 100 and 200, and 200 files give one after 100. The last batch is left to the returned
        // outcome.
        if (batch.size() == CheckpointInterval && start + CheckpointInterval < work.size())
            callbacks.checkpoint(std::make_shared<const VaultEmbeddingIndex>(outcome.index));
    }
    return outcome;
}

} // namespace VaultEmbeddingsBuild
