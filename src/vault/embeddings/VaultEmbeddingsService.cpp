/*
 * Holds the semantic index of the open vault in memory, keeps it in step with the notes and
 * answers searches from it. Opening a vault loads the stored index on a worker; updates and
 * rebuilds run on a pool of one thread and post their results back to the service's thread, where
 * the members change. Each index is immutable and shared by pointer, so searches, builds and saves
 * keep using the one they began with while a newer one takes its place. Results that arrive late
 * are recognised by the load token or the build pointer and dropped.
 */
#include "vault/embeddings/VaultEmbeddingsService.h"

#include "platform/OwnerContinuation.h"
#include "vault/embeddings/HashedNgramEmbedder.h"
#include "vault/embeddings/VaultEmbeddingIndexSaver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>

using VaultEmbeddingsBuild::Outcome;

// Also serves as the identity of a build: queued callbacks hold a pointer to it and act only while
// m_build is the same one. The worker's own reference keeps the job's atomics alive after the
// service lets go.
struct VaultEmbeddingsService::Build
{
    VaultEmbeddingsBuild::Job job;
    int total = -1; // main thread only; known once the worker has found the work
};

VaultEmbeddingsService &VaultEmbeddingsService::shared()
{
    static VaultEmbeddingsService *const instance = [] {
        auto *service = new VaultEmbeddingsService(std::make_shared<HashedNgramEmbedder>());
        // The first call may come from a worker thread. The progress timer and the queued
        // callbacks run on the thread the service belongs to, so it is moved to the application's.
        if (QCoreApplication::instance() && service->thread() != QCoreApplication::instance()->thread())
            service->moveToThread(QCoreApplication::instance()->thread());
        // Never destroyed, but its build and saves end with the application:
        // left running, they would outlive what they use as the program exits.
        qAddPostRoutine([] { shared().finishWork(); });
        return service;
    }();
    return *instance;
}

VaultEmbeddingsService::VaultEmbeddingsService(std::shared_ptr<EmbeddingModel> model, QObject *parent)
    : QObject(parent)
    , m_model(std::move(model))
    , m_saver(std::make_shared<VaultEmbeddingIndexSaver>())
{
    // One build at a time: a cancelled build finishes its current file before
    // the next one starts.
    m_buildPool.setMaxThreadCount(1);
    m_progressTimer.setInterval(ProgressIntervalMs);
    connect(&m_progressTimer, &QTimer::timeout, this, &VaultEmbeddingsService::reportProgress);
}

VaultEmbeddingsService::~VaultEmbeddingsService()
{
    finishWork();
}

void VaultEmbeddingsService::finishWork()
{
    // The order matters: the build is told to stop, then waited for, and the saver comes last
    // because a build can still hand it a checkpoint until it ends.
    stopBuild();
    m_buildPool.waitForDone();
    m_saver->waitForDone();
}

void VaultEmbeddingsService::setStatus(const Status &status)
{
    if (m_status == status)
        return;
    m_status = status;
    emit statusChanged();
}

void VaultEmbeddingsService::setIndex(std::shared_ptr<const VaultEmbeddingIndex> index)
{
    // Compares pointers, not contents: a new index object counts as a change even when it holds
    // equal chunks.
    if (m_index == index)
        return;
    std::shared_ptr<const VaultEmbeddingIndex> old = std::exchange(m_index, std::move(index));
    emit indexChanged();
    // Freeing tens of thousands of chunks would hold up the interface: the
    // last reference to an old index is dropped on a worker.
    if (old && old.use_count() == 1)
        QThreadPool::globalInstance()->start([old = std::move(old)]() mutable { old.reset(); });
}

void VaultEmbeddingsService::setSkippedFiles(const QList<SkippedFile> &files)
{
    if (m_skippedFiles == files)
        return;
    m_skippedFiles = files;
    emit skippedFilesChanged();
}

VaultEmbeddingsService::Status VaultEmbeddingsService::readyStatus(const QDateTime &built) const
{
    // Reads m_index without a check, so callers must have set an index first.
    return Status::ready(int(m_index->chunks.size()), int(m_index->fileMTimes.size()), built);
}

void VaultEmbeddingsService::saveIndex()
{
    if (m_index && !m_vaultFolder.isEmpty())
        m_saver->save(m_index, m_vaultFolder, m_saver->generation());
}

void VaultEmbeddingsService::setVault(const QString &folder, int noteCount)
{
    if (folder == m_vaultFolder)
        return;
    stopBuild();
    stopLoading();
    m_vaultFolder = folder;
    setIndex(nullptr);
    setSkippedFiles({});
    if (folder.isEmpty()) {
        setStatus(Status::of(Status::Kind::NoVault));
        return;
    }
    setStatus(Status::of(Status::Kind::Idle));
    // Goes through the saver's queue, so it cannot take the temporary file of a save that this
    // saver is still writing.
    m_saver->removeLeftovers(folder);
    m_loading = true;
    // Identifies this load. If folder A is opened with token 5 and B before A has loaded, the
    // token is 6 by the time A's result arrives, and that result is ignored.
    const quint64 token = m_loadToken;
    using Result = std::pair<std::optional<VaultEmbeddingIndexFile::Loaded>, qint64>;
    const qint64 limit = VaultEmbeddingIndexFile::sizeLimit(noteCount);
    const auto load = [folder, limit] {
        qint64 refusedSize = 0;
        std::optional<VaultEmbeddingIndexFile::Loaded> loaded = VaultEmbeddingIndexFile::load(folder, limit, &refusedSize);
        return Result(std::move(loaded), refusedSize);
    };
    continueOnOwner(this, QtConcurrent::run(load), [this, token](Result result) {
        if (token == m_loadToken)
            applyLoaded(std::move(result.first), result.second);
    });
}

void VaultEmbeddingsService::stopLoading()
{
    m_loading = false;
    // Outdates a load still running, which is not interrupted; its result is dropped on arrival.
    // Requests that waited for that load go with it.
    ++m_loadToken;
    m_pendingPrune.reset();
    m_pendingUpdate.reset();
}

void VaultEmbeddingsService::applyLoaded(std::optional<VaultEmbeddingIndexFile::Loaded> loaded, qint64 refusedSize)
{
    m_loading = false;
    // An index of another model (or another version of ours) holds vectors that
    // cannot be compared with the model's: it is not used, and stays on disk
    // until a build replaces it.
    const bool usable = loaded && m_model && loaded->index.modelIdentifier == m_model->modelIdentifier() &&
                        loaded->index.dimension == m_model->dimension();
    if (usable) {
        setIndex(std::make_shared<const VaultEmbeddingIndex>(std::move(loaded->index)));
        setStatus(readyStatus(loaded->fileDate));
    } else if (refusedSize > 0) {
        // The division drops the fraction: a file of 100,000,000 bytes is shown as 95 MB.
        setStatus(Status::error(tr("The search index is too large to load (%1 MB). Rebuild it to search again.")
                                    .arg(refusedSize / (1024 * 1024))));
    } else {
        setStatus(Status::of(Status::Kind::Idle));
    }
    // Both requests are taken out before either runs. Pruning goes first, so the update starts
    // from an index without the missing notes. If no index was loaded, both calls return without
    // doing anything.
    std::optional<QList<VaultFile>> prune = std::exchange(m_pendingPrune, std::nullopt);
    std::optional<QList<VaultFile>> update = std::exchange(m_pendingUpdate, std::nullopt);
    if (prune)
        this->prune(*prune);
    if (update)
        updateIndex(*update);
}

void VaultEmbeddingsService::prune(const QList<VaultFile> &files)
{
    if (m_vaultFolder.isEmpty())
        return;
    if (m_loading) {
        m_pendingPrune = files;
        return;
    }
    if (!m_index)
        return;
    QSet<QString> present;
    for (const VaultFile &file : files)
        present.insert(file.relativePath);
    // The current index may be in use by a search or a save, so the remaining entries are copied
    // into a new one instead of being removed in place.
    auto pruned = std::make_shared<VaultEmbeddingIndex>();
    pruned->version = m_index->version;
    pruned->modelIdentifier = m_index->modelIdentifier;
    pruned->dimension = m_index->dimension;
    for (const VaultChunk &chunk : m_index->chunks) {
        if (present.contains(chunk.fileRelativePath))
            pruned->chunks.append(chunk);
    }
    for (auto it = m_index->fileMTimes.cbegin(); it != m_index->fileMTimes.cend(); ++it) {
        if (present.contains(it.key()))
            pruned->fileMTimes.insert(it.key(), it.value());
    }
    // Entries are only ever left out above, so equal counts mean nothing was dropped, and the
    // index need not be replaced or written again.
    if (pruned->chunks.size() == m_index->chunks.size() && pruned->fileMTimes.size() == m_index->fileMTimes.size())
        return;
    setIndex(std::move(pruned));
    saveIndex();
    // In any other state, such as a running build, the status shown is left alone.
    if (m_status.kind == Status::Kind::Ready)
        setStatus(readyStatus(QDateTime::currentDateTimeUtc()));
}

void VaultEmbeddingsService::updateIndex(const QList<VaultFile> &files)
{
    if (m_vaultFolder.isEmpty())
        return;
    // While the index loads, and while a build runs, the update waits for it.
    // Restarting the build instead would throw away its work: each checkpoint
    // written into the vault folder makes the folder watch rescan, and every
    // rescan asks for an update.
    if (m_loading || m_build) {
        // Only the newest file list is kept. It describes the whole vault, as files missing from
        // it are dropped from the index, so older waiting lists are not needed.
        m_pendingUpdate = files;
        return;
    }
    // An update needs an index to start from; the first one comes from a full rebuild.
    if (!m_index)
        return;
    startBuild(files, false);
}

void VaultEmbeddingsService::rebuildIndex(const QList<VaultFile> &files)
{
    if (m_vaultFolder.isEmpty())
        return;
    // A full build does not need the stored index; what it makes replaces it.
    if (m_loading)
        stopLoading();
    m_pendingUpdate.reset();
    startBuild(files, true);
}

void VaultEmbeddingsService::stopBuild()
{
    if (m_build) {
        // Only asks the worker to stop and does not wait for it. Clearing m_build makes the
        // callbacks it has already queued do nothing when they arrive.
        m_build->job.cancelled = true;
        m_build.reset();
    }
    m_progressTimer.stop();
}

void VaultEmbeddingsService::startBuild(const QList<VaultFile> &files, bool fullRebuild)
{
    stopBuild();
    if (!m_model || !m_model->hasAssets()) {
        setStatus(Status::of(Status::Kind::AssetsMissing));
        return;
    }
    auto build = std::make_shared<Build>();
    m_build = build;

    // The build gets the index as it is now. Checkpoints replace m_index while it runs, but the
    // worker goes on comparing against this one.
    VaultEmbeddingsBuild::Input input{m_vaultFolder, files, fullRebuild, m_index, m_model};
    // Checkpoints carry the saver's generation of now: a deletion after the
    // start keeps them from writing the file again.
    const quint64 generation = m_saver->generation();
    VaultEmbeddingsBuild::Callbacks callbacks;
    // Called on the build thread, so the members are touched only in the queued part, which first
    // checks that this build is still the current one. Until it runs, total stays -1 and no
    // progress is reported.
    callbacks.started = [this, build](int total) {
        QMetaObject::invokeMethod(
            this,
            [this, build, total] {
                if (m_build != build)
                    return;
                build->total = total;
                setStatus(Status::indexing(0, total));
                m_progressTimer.start();
            },
            Qt::QueuedConnection);
    };
    // Holds the saver itself, so the snapshot can be passed to it straight from the build thread.
    // The queued part then makes the notes embedded so far searchable before the build ends.
    callbacks.checkpoint = [this, build, saver = m_saver, folder = m_vaultFolder,
                            generation](std::shared_ptr<const VaultEmbeddingIndex> snapshot) {
        if (build->job.cancelled.load())
            return;
        saver->saveUnlessBusy(snapshot, folder, generation);
        QMetaObject::invokeMethod(
            this,
            [this, build, snapshot] {
                if (m_build == build)
                    setIndex(snapshot);
            },
            Qt::QueuedConnection);
    };
    m_buildPool.start([this, build, input = std::move(input), callbacks = std::move(callbacks)] {
        // Started inside the pool's job, so time spent waiting for a cancelled build to end is not
        // counted.
        QElapsedTimer clock;
        clock.start();
        // Held through a pointer because the callback below captures by value and is not mutable:
        // a directly captured outcome would be const there, and the whole index would be copied
        // instead of moved.
        auto outcome = std::make_shared<std::optional<Outcome>>(VaultEmbeddingsBuild::run(input, build->job, callbacks));
        const qint64 elapsed = clock.elapsed();
        QMetaObject::invokeMethod(
            this,
            [this, build, outcome, elapsed] {
                if (m_build == build)
                    finishBuild(std::move(*outcome), elapsed);
            },
            Qt::QueuedConnection);
    });
}

void VaultEmbeddingsService::reportProgress()
{
    // The worker only counts files in an atomic, and this timer reads it at intervals, so a build
    // of many small notes does not send a signal for each one.
    if (!m_build || m_build->total < 0)
        return;
    setStatus(Status::indexing(std::min(m_build->job.processed.load(), m_build->total), m_build->total));
}

void VaultEmbeddingsService::finishBuild(std::optional<Outcome> outcome, qint64 elapsedMs)
{
    // Read before stopBuild, which clears m_build.
    const int total = m_build ? m_build->total : -1;
    stopBuild();
    if (!outcome)
        return;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (!outcome->didWork) {
        // With nothing loaded, an empty vault still gets an (empty) index:
        // without one, an incremental update never starts and the vault would
        // stay without an index for good.
        if (!m_index) {
            auto empty = std::make_shared<VaultEmbeddingIndex>();
            empty->modelIdentifier = m_model->modelIdentifier();
            empty->dimension = m_model->dimension();
            setIndex(std::move(empty));
            saveIndex();
        }
        setStatus(Status::ready(int(outcome->index.chunks.size()), int(outcome->index.fileMTimes.size()), now));
        // Updates that came in during the build waited for it. stopBuild has cleared m_build by
        // now, so this call starts a build instead of being put off again.
        if (std::optional<QList<VaultFile>> update = std::exchange(m_pendingUpdate, std::nullopt))
            updateIndex(*update);
        return;
    }
    if (total >= 0)
        setStatus(Status::indexing(total, total));
    // Must come before saveIndex and readyStatus, which both read m_index.
    setIndex(std::make_shared<const VaultEmbeddingIndex>(std::move(outcome->index)));
    setSkippedFiles(outcome->skipped);
    if (m_lastBuildDuration != elapsedMs / 1000.0) {
        // Milliseconds become seconds with the fraction kept: 1500 gives 1.5.
        m_lastBuildDuration = elapsedMs / 1000.0;
        emit lastBuildDurationChanged();
    }
    saveIndex();
    setStatus(readyStatus(now));
    if (std::optional<QList<VaultFile>> update = std::exchange(m_pendingUpdate, std::nullopt))
        updateIndex(*update);
}

void VaultEmbeddingsService::cancelIndexing()
{
    stopBuild();
    // Without this, an update that waited for the cancelled build would stay pending and start
    // after a later one. The index in memory, including any checkpoint taken over from the build,
    // is kept.
    m_pendingUpdate.reset();
    setStatus(m_index ? readyStatus(QDateTime::currentDateTimeUtc()) : Status::of(Status::Kind::Idle));
}

void VaultEmbeddingsService::deleteIndex()
{
    if (m_vaultFolder.isEmpty())
        return;
    // The build and any load are cut off first, so neither can put an index back into memory after
    // it is cleared. The saver then does the same for the file by ending the generation of writes
    // still queued.
    stopBuild();
    stopLoading();
    setIndex(nullptr);
    setSkippedFiles({});
    m_saver->remove(m_vaultFolder);
    setStatus(Status::of(Status::Kind::Idle));
}

void VaultEmbeddingsService::downloadAssets()
{
    if (!m_model) {
        setStatus(Status::error(tr("Failed to initialise embedder")));
        return;
    }
    if (m_model->hasAssets()) {
        // Nothing to fetch, so no worker is started and the status goes straight to Idle.
        setStatus(Status::of(Status::Kind::Idle));
        return;
    }
    setStatus(Status::of(Status::Kind::DownloadingAssets));
    const auto request = [model = m_model] { return model->requestAssets(); };
    continueOnOwner(this, QtConcurrent::run(request), [this](bool available) {
        setStatus(available ? Status::of(Status::Kind::Idle)
                            : Status::error(tr("Couldn't download the embedding model. Try again.")));
    });
}

// Scores the chunks by cosine similarity to the query on a worker and returns the best ones,
// highest first. It works on the index and model held at the time of the call, so a vault change
// or rebuild meanwhile does not affect it. Without an index or a usable model, or with a limit of
// zero or less, the future is ready at once with an empty list.
QFuture<QList<VaultEmbeddingsService::SearchResult>> VaultEmbeddingsService::search(const QString &query, int limit,
                                                                                    float minimumScore) const
{
    std::shared_ptr<const VaultEmbeddingIndex> index = m_index;
    std::shared_ptr<const EmbeddingModel> model = m_model;
    if (!index || index->chunks.isEmpty() || limit <= 0 || !model || !model->hasAssets())
        return QtFuture::makeReadyFuture(QList<SearchResult>());
    return QtConcurrent::run([index, model, query, limit, minimumScore] {
        QList<SearchResult> results;
        const std::optional<QList<float>> q = model->embed(query);
        if (!q)
            return results;
        float queryNorm = 0;
        for (const float value : *q)
            queryNorm += value * value;
        // For the query (3, 4) the length is 5. A chunk (4, 3) has a dot product of 24 and also
        // length 5, so its score is 24 / 25 = 0.96.
        queryNorm = std::sqrt(queryNorm);
        const qsizetype length = q->size();
        const float *qv = q->constData();
        for (const VaultChunk &chunk : index->chunks) {
            // The loop below reads both vectors up to the query's length, so a shorter chunk
            // vector would be read past its end.
            if (chunk.vector.size() != length)
                continue;
            const float *v = chunk.vector.constData();
            float dot = 0;
            float norm = 0;
            for (qsizetype i = 0; i < length; ++i) {
                dot += qv[i] * v[i];
                norm += v[i] * v[i];
            }
            const float denominator = queryNorm * std::sqrt(norm);
            // A vector of zeros has no direction and would divide by zero; it scores 0, so it is
            // listed only when minimumScore is 0 or less.
            const float score = denominator > 0 ? dot / denominator : 0.0f;
            if (score >= minimumScore)
                results.append({chunk, score});
        }
        // Stable, so chunks with equal scores stay in index order and the same search lists them
        // the same way each time. The cut to the limit must follow the sort, or better matches
        // further down the index would be lost.
        std::stable_sort(results.begin(), results.end(),
                         [](const SearchResult &a, const SearchResult &b) { return a.score > b.score; });
        if (results.size() > limit)
            results.resize(limit);
        return results;
    });
}
