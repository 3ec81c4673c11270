#pragma once

#include <QWebEngineUrlRequestInterceptor>

// The gate of our web profiles (preview, PDF export) for every request their
// pages make: our own scheme and inline data pass; the network is open to
// images only; file: URLs and every other scheme are blocked. The page's
// content security policy says the same; this holds even for a page that
// slips past it. With the network closed (the slides of a presentation, shown
// to an audience) nothing remote loads, images included; nor for the requests
// of a document's own HTML page (PreviewSchemeHandler::isDocumentPage).
class PreviewRequestGuard : public QWebEngineUrlRequestInterceptor
{
    Q_OBJECT

public:
    enum class Network { imagesOnly, closed };

    explicit PreviewRequestGuard(QObject *parent = nullptr);
    PreviewRequestGuard(Network network, QObject *parent);

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

    static bool isAllowed(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type,
                          Network network = Network::imagesOnly);

private:
    Network m_network = Network::imagesOnly;
};
