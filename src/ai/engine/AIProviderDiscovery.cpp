/*
 * Finds out over HTTP which model servers respond and what models they list, and tests one
 * configured endpoint with a tiny chat request. A scan probes the local providers in parallel and
 * gathers their answers in shared members, with a generation number separating the current scan
 * from older ones. Model lists and connection tests keep no such state: each call returns a future
 * that its own callback fulfils. The two kinds of server, Anthropic and OpenAI-style, differ in
 * path, headers and body, and the same split shapes the curl text built for the user. Nothing here
 * takes a lock, so calls belong on the object's thread.
 */
#include "ai/engine/AIProviderDiscovery.h"

#include "ai/engine/BoundedRequest.h"
#include "ai/engine/ProviderEndpoint.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPromise>

#include <algorithm>
#include <memory>

namespace {

// curlCommand spells the same version out in its own text, so a change here has to be made there
// too.
const QByteArray anthropicVersion = QByteArrayLiteral("2023-06-01");

// The text members `field` of the objects in `array`, sorted ascending.
QStringList namesIn(const QJsonValue &array, const QString &field)
{
    QStringList names;
    for (const QJsonValue &item : array.toArray()) {
        const QJsonValue name = item.toObject().value(field);
        if (name.isString())
            names.append(name.toString());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// One item of another type rejects the whole array, while an empty array passes and simply yields
// no names.
bool isArrayOfObjects(const QJsonValue &value)
{
    if (!value.isArray())
        return false;
    const QJsonArray array = value.toArray();
    return std::all_of(array.begin(), array.end(), [](const QJsonValue &item) { return item.isObject(); });
}

// Text that is not JSON, or has an array at the top, gives an empty object. Lookups in it return
// undefined values, so callers need no parse check of their own.
QJsonObject bodyObject(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

// addKeyHeader has to stay the left operand: it sets the key for both kinds of server, and behind
// the anthropic test it would be skipped for all others.
void addKeyHeaders(QNetworkRequest &request, bool anthropic, const std::optional<QString> &apiKey)
{
    // Without a key the Anthropic version header stays off too.
    if (ProviderEndpoint::addKeyHeader(request, anthropic, apiKey) && anthropic)
        request.setRawHeader("anthropic-version", anthropicVersion);
}

// The timeout flag is checked before the error code, so a request that ran out of time gets the
// timeout text whatever network error came with it.
QString failureMessage(const RequestOutcome &outcome)
{
    if (outcome.timedOut)
        return QStringLiteral("Connection timed out");
    switch (outcome.error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Cannot reach server");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return QStringLiteral("No network connection");
    default:
        return outcome.errorString;
    }
}

// One word for a POSIX shell: single-quoted, a quote inside written '\''.
QString shellQuoted(const QString &word)
{
    // For example, it's becomes 'it'\''s': close the quote, add an escaped one, open again.
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// A JSON string literal holding text.
QString jsonString(const QString &text)
{
    // The text is wrapped in a one-element array so that the JSON writer does the escaping, then
    // the brackets are cut off: ["ab"] has 6 bytes, and the 4 from position 1 are "ab" with its
    // quotes. This relies on the compact form, as the indented one adds line breaks inside the
    // brackets.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

// Gives the early exits the same return type as a real request. The promise must be finished
// before it goes out of scope, because destroying an unfinished one cancels its future.
template <typename T>
QFuture<T> readyFuture(const T &value)
{
    QPromise<T> promise;
    promise.start();
    promise.addResult(value);
    promise.finish();
    return promise.future();
}

} // namespace

AIProviderDiscovery &AIProviderDiscovery::shared()
{
    // Created on first use and never deleted here. That first call may come from a worker thread,
    // so the object is moved to the application's thread; the network manager is its child and
    // moves along.
    static AIProviderDiscovery *const instance = [] {
        auto *discovery = new AIProviderDiscovery;
        if (QCoreApplication::instance())
            discovery->moveToThread(QCoreApplication::instance()->thread());
        return discovery;
    }();
    return *instance;
}

AIProviderDiscovery::AIProviderDiscovery(QObject *parent)
    : QObject(parent)
    , m_network(new QNetworkAccessManager(this))
    , m_anthropicRoot(ProviderEndpoint::anthropicRoot())
{
}

AIProviderDiscovery::~AIProviderDiscovery() = default;

void AIProviderDiscovery::setProbeURL(LocalAIProvider provider, const QString &url)
{
    m_probeURLs.insert(provider, url);
}

// Applies to the requests this object sends; curlCommand takes its root from ProviderEndpoint
// instead.
void AIProviderDiscovery::setAnthropicRoot(const QString &root)
{
    m_anthropicRoot = root;
}

// The limits are read as each request is sent: probe by scan, fetch by fetchModels, test by
// testConnection.
void AIProviderDiscovery::setTimeLimits(const TimeLimits &limits)
{
    m_limits = limits;
}

QString AIProviderDiscovery::probeURL(LocalAIProvider provider) const
{
    // An address set through setProbeURL wins over the provider's usual one.
    return m_probeURLs.value(provider, LocalAIProviders::modelsURL(provider));
}

// Signals only a real change, so a scan that replaces a running one leaves the flag true without a
// second signal.
void AIProviderDiscovery::setIsScanning(bool scanning)
{
    if (m_isScanning == scanning)
        return;
    m_isScanning = scanning;
    Q_EMIT isScanningChanged();
}

void AIProviderDiscovery::scan()
{
    // The older scan's requests are of no use any more; their answers would
    // only list a provider twice.
    const int generation = ++m_generation;
    // The list is emptied before the aborts, and the generation is already raised. A callback that
    // runs during abort() therefore carries an old number and is dropped by finishProbe, without
    // touching the list being walked.
    const auto superseded = std::exchange(m_probes, {});
    for (const LivePointer<QNetworkReply> &reply : superseded) {
        if (reply)
            reply->abort();
    }

    m_scanResults.clear();
    Q_EMIT scanResultsChanged();
    setIsScanning(true);

    const QList<LocalAIProvider> providers = LocalAIProviders::localProviders();
    // Set to the full count before the first probe starts, because both paths through the loop end
    // in finishProbe, which counts it down.
    m_pendingProbes = int(providers.size());
    for (const LocalAIProvider provider : providers) {
        ProviderScanResult offline;
        offline.provider = provider;
        const std::optional<QUrl> url = ProviderEndpoint::webURL(probeURL(provider));
        if (!url) {
            offline.error = QStringLiteral("Invalid URL");
            // Queued so that this result arrives after scan() has returned, as a network answer
            // would, and not in the middle of the loop.
            QMetaObject::invokeMethod(this, [this, generation, offline] { finishProbe(generation, offline); },
                                      Qt::QueuedConnection);
            continue;
        }
        QNetworkRequest request(*url);
        m_probes.append(sendBoundedRequest(
            *m_network, request, "GET", {}, m_limits.probe,
            [this, generation, offline](const RequestOutcome &outcome) {
                // With no HTTP answer at all the result stays as prepared, without an error text;
                // only an answer with a failing status is given one.
                ProviderScanResult result = offline;
                if (outcome.isSuccess()) {
                    result.isOnline = true;
                    result.models = parseModels(result.provider, outcome.body);
                } else if (outcome.answered()) {
                    result.error = QStringLiteral("HTTP %1").arg(*outcome.status);
                }
                finishProbe(generation, result);
            }));
    }
}

// Results are published as they arrive, so the list is in order of arrival until the last one.
// With three providers the count goes 2, 1, 0, and only at 0 is the list sorted and announced
// again. The scanning flag drops after that, so whoever reacts to it sees the final order.
void AIProviderDiscovery::finishProbe(int generation, ProviderScanResult result)
{
    if (generation != m_generation)
        return;
    m_scanResults.append(std::move(result));
    Q_EMIT scanResultsChanged();
    if (--m_pendingProbes > 0)
        return;
    m_probes.clear();
    std::stable_sort(m_scanResults.begin(), m_scanResults.end(), [](const auto &a, const auto &b) {
        return LocalAIProviders::order(a.provider) < LocalAIProviders::order(b.provider);
    });
    Q_EMIT scanResultsChanged();
    setIsScanning(false);
}

QStringList AIProviderDiscovery::parseModels(LocalAIProvider provider, const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    switch (provider) {
    // Has no list to read, so the body is ignored.
    case LocalAIProvider::appleIntelligence:
        return {};
    case LocalAIProvider::ollama: {
        const QJsonValue models = object.value(QLatin1String("models"));
        return isArrayOfObjects(models) ? namesIn(models, QStringLiteral("name")) : QStringList();
    }
    default: {
        const QJsonValue data = object.value(QLatin1String("data"));
        return isArrayOfObjects(data) ? namesIn(data, QStringLiteral("id")) : QStringList();
    }
    }
}

// Used where the kind of server is not known, so the shape of the answer decides. "data" is tried
// first, and even an empty "data" array settles it: "models" is then not looked at.
QStringList AIProviderDiscovery::parseModelList(const QByteArray &body)
{
    const QJsonObject object = bodyObject(body);
    const QJsonValue data = object.value(QLatin1String("data"));
    if (isArrayOfObjects(data))
        return namesIn(data, QStringLiteral("id"));
    const QJsonValue models = object.value(QLatin1String("models"));
    if (isArrayOfObjects(models))
        return namesIn(models, QStringLiteral("name"));
    return {};
}

// For Anthropic any path in baseURL is dropped and the fixed root used, which is why anthropicPath
// starts with a slash and openAIPath does not.
QString AIProviderDiscovery::endpoint(const QString &baseURL, const QString &openAIPath,
                                      const QString &anthropicPath) const
{
    if (ProviderEndpoint::isAnthropic(baseURL))
        return m_anthropicRoot + anthropicPath;
    return ProviderEndpoint::appendPath(baseURL, openAIPath);
}

// An unusable address, a failed request and an unreadable answer all end as an empty list, so
// callers cannot tell them from a server without models.
QFuture<QStringList> AIProviderDiscovery::fetchModels(const QString &baseURL, const std::optional<QString> &apiKey)
{
    const std::optional<QUrl> url
        = ProviderEndpoint::webURL(endpoint(baseURL, QStringLiteral("models"), QStringLiteral("/v1/models")));
    if (!url)
        return readyFuture(QStringList());

    QNetworkRequest request(*url);
    addKeyHeaders(request, ProviderEndpoint::isAnthropic(baseURL), apiKey);
    // QPromise can only be moved; sharing it lets the callback be copied and keeps the promise
    // alive until the answer comes.
    auto promise = std::make_shared<QPromise<QStringList>>();
    promise->start();
    sendBoundedRequest(*m_network, request, "GET", {}, m_limits.fetch, [promise](const RequestOutcome &outcome) {
        promise->addResult(outcome.isSuccess() ? parseModelList(outcome.body) : QStringList());
        promise->finish();
    });
    return promise->future();
}

// Only 200 counts as connected, even if its body cannot be read; 204 would give "HTTP 204" as a
// failure. A body with "model":"m1" gives "Connected - m1", and 503 gives "Server error (503)".
ConnectionTestResult AIProviderDiscovery::testVerdict(int status, const QByteArray &body)
{
    switch (status) {
    case 200: {
        const QJsonValue model = bodyObject(body).value(QLatin1String("model"));
        if (model.isString())
            return {true, QStringLiteral("Connected - ") + model.toString()};
        return {true, QStringLiteral("Connected")};
    }
    case 401:
        return {false, QStringLiteral("Authentication failed - check API key")};
    case 403:
        return {false, QStringLiteral("Access denied - check API key permissions")};
    case 404:
        return {false, QStringLiteral("Endpoint not found - check base URL and model name")};
    case 422:
        return {false, QStringLiteral("Invalid request - model may not exist")};
    case 429:
        return {false, QStringLiteral("Rate limited - try again later")};
    default:
        if (status >= 500 && status <= 599)
            return {false, QStringLiteral("Server error (%1)").arg(status)};
        return {false, QStringLiteral("HTTP %1").arg(status)};
    }
}

QFuture<ConnectionTestResult> AIProviderDiscovery::testConnection(const QString &baseURL, const QString &modelName,
                                                                  const std::optional<QString> &apiKey)
{
    const bool anthropic = ProviderEndpoint::isAnthropic(baseURL);
    const std::optional<QUrl> url
        = ProviderEndpoint::webURL(endpoint(baseURL, QStringLiteral("chat/completions"), QStringLiteral("/v1/messages")));
    if (!url)
        return readyFuture(ConnectionTestResult{false, QStringLiteral("Invalid URL")});

    QJsonObject body{
        {QStringLiteral("model"), modelName},
        {QStringLiteral("messages"),
         QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")}, {QStringLiteral("content"), QStringLiteral("Hi")}}}},
        {QStringLiteral("max_tokens"), 5},
    };
    // Anthropic takes the system text as a field beside the messages. The others are told not to
    // stream, so the answer arrives as one JSON body that testVerdict can parse.
    if (anthropic)
        body.insert(QStringLiteral("system"), QStringLiteral("Respond with just 'ok'."));
    else
        body.insert(QStringLiteral("stream"), false);

    QNetworkRequest request(*url);
    request.setRawHeader("Content-Type", "application/json");
    addKeyHeaders(request, anthropic, apiKey);
    auto promise = std::make_shared<QPromise<ConnectionTestResult>>();
    promise->start();
    sendBoundedRequest(*m_network, request, "POST", QJsonDocument(body).toJson(QJsonDocument::Compact), m_limits.test,
                       [promise](const RequestOutcome &outcome) {
                           // An error status is still an answer and gets its verdict from
                           // testVerdict; failureMessage covers the case where no status exists to
                           // read.
                           promise->addResult(outcome.answered() ? testVerdict(*outcome.status, outcome.body)
                                                                 : ConnectionTestResult{false, failureMessage(outcome)});
                           promise->finish();
                       });
    return promise->future();
}

QString AIProviderDiscovery::curlCommand(const QString &baseURL, const QString &modelName,
                                         const std::optional<QString> &apiKey)
{
    const bool anthropic = ProviderEndpoint::isAnthropic(baseURL);
    const QString url = anthropic ? ProviderEndpoint::anthropicRoot() + QStringLiteral("/v1/messages")
                                  : ProviderEndpoint::appendPath(baseURL, QStringLiteral("chat/completions"));

    QStringList lines{
        QStringLiteral("curl -X POST"),
        QStringLiteral("  ") + shellQuoted(url),
        QStringLiteral("  -H 'Content-Type: application/json'"),
    };
    // The one double-quoted word: the shell fills in the key from the user's
    // environment, so the clipboard never holds it.
    if (ProviderEndpoint::hasKey(apiKey)) {
        if (anthropic) {
            lines.append(QStringLiteral("  -H \"x-api-key: $LLM_API_KEY\""));
            lines.append(QStringLiteral("  -H 'anthropic-version: 2023-06-01'"));
        } else {
            lines.append(QStringLiteral("  -H \"Authorization: Bearer $LLM_API_KEY\""));
        }
    }
    // The model name is escaped twice, first for JSON here and then for the shell when the whole
    // body is quoted below, so quotes in a name break neither layer.
    QString body = QStringLiteral("{\"model\":") + jsonString(modelName)
        + QStringLiteral(",\"messages\":[{\"role\":\"user\",\"content\":\"Hello\"}]");
    body += anthropic ? QStringLiteral(",\"system\":\"Respond briefly.\",\"max_tokens\":10}")
                      : QStringLiteral(",\"max_tokens\":10,\"stream\":false}");
    lines.append(QStringLiteral("  -d ") + shellQuoted(body));
    // The backslash and line break go only between the lines; the last one has none, so the shell
    // does not wait for more input.
    return lines.join(QStringLiteral(" \\\n"));
}
