#pragma once

#include <QWebEngineUrlRequestInterceptor>

// The gate of our web profiles (preview, PDF export) for every request their
// pages make: our own scheme and inline data pass; the network is open to
// images only; file: URLs and every other scheme are blocked. The page's
// content security policy says the same; this holds even for a page that
// slips past it.
class PreviewRequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    static bool isAllowed(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type);
};
