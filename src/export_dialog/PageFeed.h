#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// Hands the page images of one page job over to the main thread. The job
// adds pages from its own thread as it makes them; the receiver takes
// whatever has gathered since it last looked, so a busy main thread gets the
// pages in batches and an idle one page by page. `arrived` is emitted once
// per batch, never while an earlier one waits to be taken.
class PageFeed : public QObject
{
    Q_OBJECT

public:
    struct Batch
    {
        // The number of pages to come, in the batch that first learns it.
        std::optional<int> pageCount;
        QList<QImage> pages;
        // The job has ended; nothing follows.
        bool finished = false;
    };

    // A feed made and used on the main thread, shared with a job on another
    // thread: whichever lets go last deletes it in the main thread's loop.
    static std::shared_ptr<PageFeed> create();

    // ---- the job's side (any thread) -------------------------------------------
    void setPageCount(int count);
    void add(const QImage &page);
    void finish();
    // Set by the receiver when it no longer wants pages; the job stops.
    bool isCancelled() const { return m_cancelled; }

    // ---- the receiver's side -----------------------------------------------------
    Batch take();
    void cancel() { m_cancelled = true; }

Q_SIGNALS:
    void arrived();

private:
    PageFeed() = default;
    // Applies `change` to the pending batch under the lock and tells the
    // receiver unless it has been told since it last took a batch.
    void update(const std::function<void(Batch &)> &change);

    QMutex m_lock;
    Batch m_pending;
    bool m_posted = false;
    std::atomic_bool m_cancelled = false;
};
