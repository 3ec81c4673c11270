/*
 * Builds and checks the addresses of model servers and attaches the key in the form each backend
 * expects.
 */
#include "ai/engine/ProviderEndpoint.h"

#include <QNetworkRequest>

namespace ProviderEndpoint {

QString anthropicRoot()
{
    return QStringLiteral("https://api.anthropic.com");
}

bool isAnthropic(const QString &baseURL)
{
    return baseURL.contains(QLatin1String("api.anthropic.com"));
}

QString appendPath(const QString &baseURL, const QString &path)
{
    if (baseURL.endsWith(QLatin1Char('/')))
        return baseURL + path;
    return baseURL + QLatin1Char('/') + path;
}

std::optional<QUrl> webURL(const QString &text)
{
    const QUrl url(text, QUrl::StrictMode);
    // The host test also catches "localhost:1234/v1", where "localhost" is parsed as the scheme.
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    return url;
}

bool hasKey(const std::optional<QString> &key)
{
    return key.has_value() && !key->isEmpty();
}

bool addKeyHeader(QNetworkRequest &request, bool anthropic, const std::optional<QString> &key)
{
    // Without a key the request is left untouched, its redirect policy included.
    if (!hasKey(key))
        return false;
    if (anthropic)
        request.setRawHeader("x-api-key", key->toUtf8());
    else
        request.setRawHeader("Authorization", "Bearer " + key->toUtf8());
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    return true;
}

} // namespace ProviderEndpoint
