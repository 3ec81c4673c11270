#include "export/PDFWebViewDelegate.h"

#include "platform/ProcessorTime.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

PDFWebViewDelegate::PDFWebViewDelegate(QWebEnginePage *page, const QUrl &url, int timeoutMilliseconds,
                                       Completion completion)
    : QObject(page)
    , m_page(page)
    , m_url(url)
    , m_completion(std::move(completion))
    , m_deadline(timeoutMilliseconds)
{
    connect(page, &QWebEnginePage::loadingChanged, this, &PDFWebViewDelegate::loadingChanged);
    // Progress only counts while it rises, so a page cannot keep the wait
    // going for ever by loading something again and again.
    connect(page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (progress > m_progress) {
            m_progress = progress;
            noteProgress();
        }
    });
    // Its work counts from now, or from its start.
    webProcessWorked();
    connect(page, &QWebEnginePage::renderProcessPidChanged, this, [this] {
        m_webProcessTime = -1;
        webProcessWorked();
        noteProgress();
    });
    m_clock.start();
    m_deadline.start(0);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, &PDFWebViewDelegate::checkDeadline);
    m_timeout.start(timeoutMilliseconds);
}

void PDFWebViewDelegate::noteProgress()
{
    // The timer is left running: when it ends, the wait is measured from the
    // last sign, which costs nothing per sign.
    m_deadline.noteProgress(m_clock.elapsed());
}

bool PDFWebViewDelegate::webProcessWorked()
{
    const std::optional<qint64> time = ProcessorTime::ofProcess(m_page->renderProcessPid());
    if (!time || *time <= m_webProcessTime)
        return false;
    m_webProcessTime = *time;
    return true;
}

void PDFWebViewDelegate::checkDeadline()
{
    // Looked at only when the time-out would end the wait: a page at work
    // for the whole of it is waited for again.
    if (webProcessWorked())
        noteProgress();
    const qint64 now = m_clock.elapsed();
    if (m_deadline.hasExpired(now))
        complete(ExportError::webViewLoadFailed(timeoutMessage()));
    else
        m_timeout.start(int(m_deadline.remaining(now)));
}

void PDFWebViewDelegate::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.url().adjusted(QUrl::RemoveFragment) != m_url)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        noteProgress();
        return;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        complete(std::nullopt);
        return;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
    case QWebEngineLoadingInfo::LoadFailedStatus:
        complete(ExportError::webViewLoadFailed(
            info.errorString().isEmpty() ? QStringLiteral("The page stopped loading") : info.errorString()));
        return;
    }
}

void PDFWebViewDelegate::complete(const std::optional<ExportError> &error)
{
    if (m_hasCompleted)
        return;
    m_hasCompleted = true;
    m_timeout.stop();
    if (m_completion)
        m_completion(error);
}
