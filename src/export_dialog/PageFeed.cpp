/*
 * Gathers a job's page images in one mutex-guarded batch and signals the receiver when a batch
 * begins; take() empties it and re-arms the signal.
 */
#include "export_dialog/PageFeed.h"

#include <QMutexLocker>

std::shared_ptr<PageFeed> PageFeed::create()
{
    return std::shared_ptr<PageFeed>(new PageFeed, [](PageFeed *feed) { feed->deleteLater(); });
}

void PageFeed::update(const std::function<void(Batch &)> &change)
{
    bool tell = false;
    {
        QMutexLocker locker(&m_lock);
        change(m_pending);
        // The old flag is false only for the first change since take(), so three adds in a row
        // emit once.
        tell = !std::exchange(m_posted, true);
    }
    // Emitted after unlocking, so a directly connected slot can call take() without deadlock.
    if (tell)
        Q_EMIT arrived();
}

void PageFeed::setPageCount(int count)
{
    update([count](Batch &batch) { batch.pageCount = count; });
}

void PageFeed::add(const QImage &page)
{
    update([&page](Batch &batch) { batch.pages.append(page); });
}

void PageFeed::finish()
{
    update([](Batch &batch) { batch.finished = true; });
}

PageFeed::Batch PageFeed::take()
{
    QMutexLocker locker(&m_lock);
    m_posted = false;
    return std::exchange(m_pending, Batch{});
}
