#include "platform/PreviewRequestGuard.h"

#include "platform/PreviewScheme.h"
#include "platform/PreviewSchemeHandler.h"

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
    // What a document's own HTML page asks for never reaches the network,
    // images included, whatever policy its markup leaves in force; the page a
    // request comes from is known by its address, so a page on its way out
    // is held as firmly as the one coming in.
    const Network network = PreviewSchemeHandler::isDocumentPage(info.firstPartyUrl()) ? Network::closed : m_network;
    if (!isAllowed(info.requestUrl(), info.resourceType(), network))
        info.block(true);
}
