#include "platform/PreviewRequestGuard.h"

#include "platform/PreviewScheme.h"

bool PreviewRequestGuard::isAllowed(const QUrl &url, QWebEngineUrlRequestInfo::ResourceType type)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String(PreviewScheme::name()))
        return url.host() == PreviewScheme::host();
    if (scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("qrc"))
        return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return type == QWebEngineUrlRequestInfo::ResourceTypeImage
            || type == QWebEngineUrlRequestInfo::ResourceTypeFavicon;
    return false;
}

void PreviewRequestGuard::interceptRequest(QWebEngineUrlRequestInfo &info)
{
    if (!isAllowed(info.requestUrl(), info.resourceType()))
        info.block(true);
}
