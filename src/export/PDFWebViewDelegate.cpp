#include "export/PDFWebViewDelegate.h"

#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>

PDFWebViewDelegate::PDFWebViewDelegate(QWebEnginePage *page, const QUrl &url, int timeoutMilliseconds,
                                       Completion completion)
    : QObject(page)
    , m_url(url)
    , m_completion(std::move(completion))
{
    connect(page, &QWebEnginePage::loadingChanged, this, &PDFWebViewDelegate::loadingChanged);
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this,
            [this] { complete(ExportError::webViewLoadFailed(timeoutMessage())); });
    m_timeout.start(timeoutMilliseconds);
}

void PDFWebViewDelegate::loadingChanged(const QWebEngineLoadingInfo &info)
{
    if (info.url().adjusted(QUrl::RemoveFragment) != m_url)
        return;
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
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
