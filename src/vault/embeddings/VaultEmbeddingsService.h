#pragma once

#include "vault/VaultFile.h"
#include "vault/embeddings/EmbeddingModel.h"
#include "vault/embeddings/VaultEmbeddingIndex.h"
#include "vault/embeddings/VaultEmbeddingsBuild.h"

#include <QDateTime>
#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QTimer>

#include <memory>

class VaultEmbeddingIndexSaver;

// The owner of the open vault's semantic index: loads it when a vault is set,
// builds it (fully on request, incrementally after each scan), prunes it when
// notes go away, and answers semantic searches. A main-thread object; loading,
// building, saving and searching run on workers, and their results are applied
// here only while they are still current (a newer build, a cancellation or a
// change of vault makes them stale).
class VaultEmbeddingsService : public QObject
{
    Q_OBJECT

public:
    struct Status
    {
        enum class Kind { Indexing, Ready, Error, Idle, NoVault, AssetsMissing, DownloadingAssets };
        Kind kind = Kind::NoVault;
        int processed = 0;
        int total = 0;
        int chunkCount = 0;
        int fileCount = 0;
        QDateTime lastBuilt;
        QString text;

        static Status indexing(int processed, int total) { return {Kind::Indexing, processed, total, 0, 0, {}, {}}; }
        static Status ready(int chunks, int files, const QDateTime &built) { return {Kind::Ready, 0, 0, chunks, files, built, {}}; }
        static Status error(const QString &text) { return {Kind::Error, 0, 0, 0, 0, {}, text}; }
        static Status of(Kind kind) { return {kind, 0, 0, 0, 0, {}, {}}; }
        bool operator==(const Status &) const = default;
    };
    using SkippedFile = VaultEmbeddingsBuild::SkippedFile;
    struct SearchResult
    {
        VaultChunk chunk;
        float score = 0;
    };

    // The process's service, with our hashed n-gram embedder.
    static VaultEmbeddingsService &shared();

    explicit VaultEmbeddingsService(std::shared_ptr<EmbeddingModel> model, QObject *parent = nullptr);
    ~VaultEmbeddingsService() override;

    const Status &status() const { return m_status; }
    // An immutable snapshot; a build publishes a new one at each checkpoint.
    std::shared_ptr<const VaultEmbeddingIndex> index() const { return m_index; }
    const QList<SkippedFile> &skippedFiles() const { return m_skippedFiles; }
    double lastBuildDuration() const { return m_lastBuildDuration; }
    QString vaultFolder() const { return m_vaultFolder; }
    bool isLoading() const { return m_loading; }
    bool isBuilding() const { return bool(m_build); }

    // An empty folder means no vault. The stored index loads on a worker; until
    // it is there, prune and update wait for it. An index file larger than a
    // vault of `noteCount` notes could need is not read (an error status
    // says so; the file stays until a rebuild replaces it).
    void setVault(const QString &folder, int noteCount = 0);
    void prune(const QList<VaultFile> &files);
    void updateIndex(const QList<VaultFile> &files);
    void rebuildIndex(const QList<VaultFile> &files);
    void cancelIndexing();
    void deleteIndex();
    void downloadAssets();

    // Chunks at least `minimumScore` alike to the query, best first, at most
    // `limit`; empty whenever searching is impossible. Runs on a worker over
    // the index as it is now.
    QFuture<QList<SearchResult>> search(const QString &query, int limit, float minimumScore) const;

    // Milliseconds between status updates while a build runs.
    static constexpr int ProgressIntervalMs = 100;

signals:
    void statusChanged();
    void indexChanged();
    void skippedFilesChanged();
    void lastBuildDurationChanged();

private:
    struct Build;

    void setStatus(const Status &status);
    void setIndex(std::shared_ptr<const VaultEmbeddingIndex> index);
    void setSkippedFiles(const QList<SkippedFile> &files);
    void startBuild(const QList<VaultFile> &files, bool fullRebuild);
    void stopBuild();
    // Stops a build and waits for it and for the saves under way.
    void finishWork();
    void stopLoading();
    void applyLoaded(std::optional<VaultEmbeddingIndexFile::Loaded> loaded, qint64 refusedSize);
    void finishBuild(std::optional<VaultEmbeddingsBuild::Outcome> outcome, qint64 elapsedMs);
    void reportProgress();
    void saveIndex();
    Status readyStatus(const QDateTime &built) const;

    std::shared_ptr<EmbeddingModel> m_model;
    std::shared_ptr<VaultEmbeddingIndexSaver> m_saver;
    QThreadPool m_buildPool;
    QTimer m_progressTimer;

    Status m_status;
    std::shared_ptr<const VaultEmbeddingIndex> m_index;
    QList<SkippedFile> m_skippedFiles;
    double m_lastBuildDuration = 0;
    QString m_vaultFolder;

    // Loading: results of an older load are dropped by their token.
    bool m_loading = false;
    quint64 m_loadToken = 0;
    std::optional<QList<VaultFile>> m_pendingPrune;
    std::optional<QList<VaultFile>> m_pendingUpdate;

    std::shared_ptr<Build> m_build;
};
