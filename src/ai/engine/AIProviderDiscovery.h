#pragma once

#include "ai/engine/LocalAIProvider.h"
#include "platform/LiveObjects.h"

#include <QFuture>
#include <QMap>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <chrono>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// One outcome of a probe of a local server.
struct ProviderScanResult {
    QUuid id = QUuid::createUuid();
    LocalAIProvider provider = LocalAIProvider::ollama;
    // The server answered its model list with a 2xx status.
    bool isOnline = false;
    // Sorted ascending; empty unless online.
    QStringList models;
    // "Invalid URL" or "HTTP " + status; none when online or when no answer came.
    std::optional<QString> error;
};

// The connection test's verdict, as the settings page shows it.
struct ConnectionTestResult {
    bool success = false;
    QString message;

    bool operator==(const ConnectionTestResult &) const = default;
};

// Finds the model servers running on this computer and checks whatever
// endpoint the user typed: its model list, a one-word chat, and the cURL
// command that sends the same request from a terminal. One instance lives
// for the whole program, so results survive closing the settings window.
class AIProviderDiscovery : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)

public:
    // How long each kind of request may take, end to end.
    struct TimeLimits {
        std::chrono::milliseconds probe{3000};
        std::chrono::milliseconds fetch{10000};
        std::chrono::milliseconds test{30000};
    };

    static AIProviderDiscovery &shared();

    explicit AIProviderDiscovery(QObject *parent = nullptr);
    ~AIProviderDiscovery() override;

    // Every result of the newest scan, in order of arrival while it runs and
    // in provider order once it ends.
    QList<ProviderScanResult> scanResults() const { return m_scanResults; }
    bool isScanning() const { return m_isScanning; }

    // Probes the four local servers at once. A scan started while another
    // runs replaces it: the older one's late answers are dropped.
    void scan();

    // The models the endpoint lists; empty on any failure.
    QFuture<QStringList> fetchModels(const QString &baseURL, const std::optional<QString> &apiKey);
    // Sends a five-token chat to the endpoint and says how it went.
    QFuture<ConnectionTestResult> testConnection(const QString &baseURL, const QString &modelName,
                                                 const std::optional<QString> &apiKey);

    // A shell command that sends a request like the connection test. Every
    // word is quoted for the shell and every body value escaped for JSON, so
    // names that came from a server cannot run commands of their own; the
    // key is left to the shell as $LLM_API_KEY instead of being written out.
    static QString curlCommand(const QString &baseURL, const QString &modelName,
                               const std::optional<QString> &apiKey);

    // Model names of a probe answer, by the provider's own list format.
    static QStringList parseModels(LocalAIProvider provider, const QByteArray &body);
    // Model names of a model-list answer: "data" first, else "models".
    static QStringList parseModelList(const QByteArray &body);
    // The test's verdict for an answer that came with an HTTP status.
    static ConnectionTestResult testVerdict(int status, const QByteArray &body);

    // Where the probes, the Anthropic requests and the limits point; tests
    // move them to servers on free loopback ports.
    void setProbeURL(LocalAIProvider provider, const QString &url);
    void setAnthropicRoot(const QString &root);
    void setTimeLimits(const TimeLimits &limits);

Q_SIGNALS:
    void scanResultsChanged();
    void isScanningChanged();

private:
    QString probeURL(LocalAIProvider provider) const;
    QString endpoint(const QString &baseURL, const QString &openAIPath, const QString &anthropicPath) const;
    void finishProbe(int generation, ProviderScanResult result);
    void setIsScanning(bool scanning);

    QNetworkAccessManager *m_network;
    QList<ProviderScanResult> m_scanResults;
    bool m_isScanning = false;
    int m_generation = 0;
    int m_pendingProbes = 0;
    LiveList<QNetworkReply> m_probes;
    QMap<LocalAIProvider, QString> m_probeURLs;
    QString m_anthropicRoot;
    TimeLimits m_limits;
};
