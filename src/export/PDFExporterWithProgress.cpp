/*
 * Wraps the caller's reply in one of its own, which works out the elapsed time, informs the
 * delegate if it still exists and then passes the result on unchanged.
 */
#include "export/PDFExporterWithProgress.h"

#include <QElapsedTimer>

PDFExporterWithProgress::PDFExporterWithProgress(std::weak_ptr<ExportDelegate> delegate, QObject *parent)
    : QObject(parent)
    , m_delegate(std::move(delegate))
{
}

int64_t PDFExporterWithProgress::estimatedPageCount(qsizetype bytes)
{
    // Integer division drops the remainder: 49,999 bytes give 1 page and 120,000 give 2.
    constexpr qsizetype bytesPerPage = 50000;
    return bytes < bytesPerPage ? 1 : int64_t(bytes / bytesPerPage);
}

void PDFExporterWithProgress::exportToPDF(const QString &html, const ExportSettings &settings, ExportReply reply)
{
    QElapsedTimer clock;
    clock.start();
    // The base exporter answers here first; the delegate hears of the end
    // before the caller does.
    const ExportCancelToken cancel = reply.cancelToken();
    m_baseExporter.exportToPDF(
        html, settings,
        ExportReply(
            this,
            [this, clock, reply](const ExportResult &result) {
                // Locked only when the export ends, so a delegate set meanwhile is the one told,
                // and it stays alive during the call.
                const std::shared_ptr<ExportDelegate> delegate = m_delegate.lock();
                if (result.hasBytes()) {
                    if (delegate)
                        delegate->exportDidComplete({result.bytes(), estimatedPageCount(result.bytes().size()),
                                                     double(clock.nsecsElapsed()) / 1e9});
                } else if (delegate) {
                    delegate->exportDidFail(result.error());
                }
                reply.deliver(result);
            },
            cancel));
}
