#include "export_dialog/PageFeed.h"

#include <QMutexLocker>

std::shared_ptr<PageFeed> PageFeed::create()
{
    return std::shared_ptr<PageFeed>(new PageFeed, [](PageFeed *feed) { feed->deleteLater(); });
}

bool PageFeed::markPosted()
{
    if (m_posted)
        return false;
    m_posted = true;
    return true;
}

void PageFeed::setPageCount(int count)
{
    bool tell = false;
    {
        QMutexLocker locker(&m_lock);
        m_pending.pageCount = count;
        tell = markPosted();
    }
    if (tell)
        Q_EMIT arrived();
}

void PageFeed::add(const QImage &page)
{
    bool tell = false;
    {
        QMutexLocker locker(&m_lock);
        m_pending.pages.append(page);
        tell = markPosted();
    }
    if (tell)
        Q_EMIT arrived();
}

void PageFeed::finish()
{
    bool tell = false;
    {
        QMutexLocker locker(&m_lock);
        m_pending.finished = true;
        tell = markPosted();
    }
    if (tell)
        Q_EMIT arrived();
}

PageFeed::Batch PageFeed::take()
{
    QMutexLocker locker(&m_lock);
    m_posted = false;
    return std::exchange(m_pending, Batch{});
}
