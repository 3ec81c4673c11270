/*
 * Runs the grid build in the background and reports only the newest request's result. A shared
 * counter ties it together: starting or cancelling raises it, the worker compares it with its own
 * number to stop early, and the finished handler compares again before emitting.
 */
#include "preview/PdfGridLoader.h"

#include "preview/PdfPageGrid.h"

#include "platform/WaitingJobs.h"

#include <QFutureWatcher>
#include <QtConcurrent>

PdfGridLoader::~PdfGridLoader()
{
    cancel();
}

void PdfGridLoader::start(const QByteArray &pdf)
{
    const quint64 generation = ++*m_generation;
    // The worker holds its own reference to the counter, so it can still read it after the loader
    // is gone.
    auto current = m_generation;
    auto *watcher = new QFutureWatcher<std::optional<QString>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != m_generation->load())
            return;
        const std::optional<QString> html = watcher->result();
        if (html)
            Q_EMIT gridReady(*html);
        else
            Q_EMIT gridFailed();
    });
    // Its pages are drawn on the shared pool while it waits for them.
    watcher->setFuture(QtConcurrent::run(&WaitingJobs::pool(), [pdf, generation, current]() -> std::optional<QString> {
        const auto superseded = [&] { return current->load() != generation; };
        const std::optional<QStringList> images = PdfPageGrid::pageImages(pdf, superseded);
        if (!images)
            return std::nullopt;
        return PdfPageGrid::pdfGridHTML(*images);
    }));
}

void PdfGridLoader::cancel()
{
    // With generation 1 running, this makes the counter 2, and nothing matches until the next
    // start().
    ++*m_generation;
}
