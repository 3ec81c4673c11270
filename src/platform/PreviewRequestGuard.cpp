#include "platform/PreviewRequestGuard.h"

#include "platform/PreviewScheme.h"

PreviewRequestGuard::PreviewRequestGuard(QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
{
}

PreviewRequestGuard::PreviewRequestGuard(Network network, QObject *parent)
    : QWebEngineUrlRequestInterceptor(parent)
    , m_network(network)
{
}

bool PreviewRequestGuard::isAllowed(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type, Network network)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(PreviewScheme::name()))
        return url.host() == PreviewScheme::host();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("qrc"))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return network == Network::imagesOnly
            && (type == QWebEngineUrlRequestInfo::ResourceTypeImage
                || type == QWebEngineUrlRequestInfo::ResourceTypeFavicon);
    return false;
}

void PreviewRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!isAllowed(info.requestUrl(), info.resourceType(), m_network))
        info.block(true);
}
