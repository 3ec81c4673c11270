#pragma once

#include <QString>
#include <QUrl>

#include <optional>

class QNetworkRequest;

// Rules every request to a language-model server follows, whether it comes
// from the settings page's checks or from a chat.
namespace ProviderEndpoint {

// The Anthropic API root, "https://api.anthropic.com".
QString anthropicRoot();

// A base URL counts as Anthropic when it names the Anthropic API host
// anywhere, so a proxy path that holds the host counts too.
bool isAnthropic(const QString &baseURL);

// The base URL followed by path: directly after a trailing "/", else after
// one. Nothing is trimmed.
QString appendPath(const QString &baseURL, const QString &path);

// The text as a URL we may send to: http or https with a host. Anything else
// (the network manager would also read file:, qrc: and data:) is none.
std::optional<QUrl> webURL(const QString &text);

// A key counts when present and not empty; white space counts.
bool hasKey(const std::optional<QString> &key);

// Adds the key's header when there is a key: "x-api-key" for Anthropic,
// "Authorization: Bearer" otherwise. Such a request then follows redirects
// only within its own origin, so the key never travels to another host.
// Returns whether a key was added.
bool addKeyHeader(QNetworkRequest &request, bool anthropic, const std::optional<QString> &key);

} // namespace ProviderEndpoint
