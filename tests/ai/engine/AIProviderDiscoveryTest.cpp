/*
 * Drives AIProviderDiscovery over HTTP against loopback servers whose answers the tests script. A
 * server maps a path to a canned reply or to silence and records the requests it receives. A test
 * points the discovery at it through a probe URL, a base URL or the Anthropic root, starts a scan,
 * a model fetch or a connection test, and waits for the end. It then checks both the outcome and
 * what was, or was not, sent. The cURL text is compared literally and also run in a shell whose
 * curl only prints its arguments.
 */
#include "ai/engine/AIProviderDiscovery.h"

#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Script = LoopbackHttpServer::Script;

// Gives an origin whose port has no listener, so that a connection to it fails without any HTTP
// status. The scan reports this as offline with no error text, the connection test as "Cannot
// reach server".
QString closedOrigin()
{
    return QStringLiteral("http://127.0.0.1:%1").arg(LoopbackHttpServer::closedPort());
}

// Waits up to 20 s through waitUntil and not with QFuture::waitForFinished(), which would block
// this thread while the discovery made on it still has replies to handle. EXPECT is used because
// the ASSERT macros return without a value and so do not compile in a function that returns T.
template <typename T>
T await(QFuture<T> future)
{
    EXPECT_TRUE(waitUntil([&] { return future.isFinished(); }, 20000));
    return future.result();
}

// A script for a server that takes the request but never answers. It keeps a probe pending until
// its time limit ends or a newer scan replaces it.
Script silent()
{
    Script script;
    script.silent = true;
    return script;
}

// The pointer refers to an element of the list passed in and is valid only while that list's data
// lives. A provider that is not listed gives nullptr.
const ProviderScanResult *resultFor(const QList<ProviderScanResult> &results, LocalAIProvider provider)
{
    for (const ProviderScanResult &result : results) {
        if (result.provider == provider)
            return &result;
    }
    return nullptr;
}

// Keeps the order and any duplicates of the results, so one comparison with providerOrder shows a
// missing, repeated or misplaced provider.
QList<LocalAIProvider> providersOf(const QList<ProviderScanResult> &results)
{
    QList<LocalAIProvider> providers;
    for (const ProviderScanResult &result : results)
        providers.append(result.provider);
    return providers;
}

// The order in which scan results must be listed. Tests index results by it: 0 is Ollama, 1 LM
// Studio, 2 MLX and 3 vLLM. CatalogueValues ties it to LocalAIProviders::localProviders(), so a
// change there has to be made here too.
const QList<LocalAIProvider> providerOrder{LocalAIProvider::ollama, LocalAIProvider::lmStudio, LocalAIProvider::mlx,
                                           LocalAIProvider::vllm};

} // namespace

// Raw values are matched exactly as written in the catalogue: "ollama" in lower case names no
// provider and gives nullopt. A provider without an HTTP endpoint, here appleIntelligence, has an
// empty base URL.
TEST(LocalAIProviderTest, CatalogueValues)
{
    EXPECT_EQ(toRaw(LocalAIProvider::mlx), QStringLiteral("MLX (mlx-lm)"));
    EXPECT_EQ(fromRaw<LocalAIProvider>(u"Claude (Anthropic)"), LocalAIProvider::anthropic);
    EXPECT_EQ(fromRaw<LocalAIProvider>(u"ollama"), std::nullopt);
    EXPECT_EQ(LocalAIProviders::localProviders(), providerOrder);
    EXPECT_EQ(LocalAIProviders::baseURL(LocalAIProvider::ollama), QStringLiteral("http://127.0.0.1:11434/v1"));
    // Ollama's model list is not its base URL plus "/models": the base ends in /v1, while the list
    // is read from /api/tags on the same origin.
    EXPECT_EQ(LocalAIProviders::modelsURL(LocalAIProvider::ollama), QStringLiteral("http://127.0.0.1:11434/api/tags"));
    EXPECT_EQ(LocalAIProviders::modelsURL(LocalAIProvider::vllm), QStringLiteral("http://127.0.0.1:8000/v1/models"));
    EXPECT_EQ(LocalAIProviders::modelsURL(LocalAIProvider::openRouter), QStringLiteral("https://openrouter.ai/api/v1/models"));
    EXPECT_EQ(LocalAIProviders::modelsURL(LocalAIProvider::anthropic), QStringLiteral("https://api.anthropic.com/v1/models"));
    EXPECT_TRUE(LocalAIProviders::baseURL(LocalAIProvider::appleIntelligence).isEmpty());
}

// The scan over a table of servers: lists read as the servers answer, a 404,
// a refused port and a server that never answers.
TEST(AIProviderDiscoveryTest, ScanReadsEachServerAndSortsByProvider)
{
    LoopbackHttpServer server;
    // The third entry has no name and must be skipped without spoiling the list. The two others
    // arrive as "b", "A" and are expected back sorted as "A", "b".
    server.route("/api/tags", LoopbackHttpServer::json(200, R"({"models":[{"name":"b"},{"name":"A"},{"size":3}]})"));
    server.route("/empty/v1/models", LoopbackHttpServer::json(200, R"({"object":"list","data":[]})"));
    server.route("/stall/v1/models", silent());

    AIProviderDiscovery discovery;
    // The long limit keeps a timeout from deciding any result of the first scan: each one must
    // come from an answer or from the refused connection.
    discovery.setTimeLimits({.probe = 20s});
    discovery.setProbeURL(LocalAIProvider::ollama, server.origin() + QStringLiteral("/api/tags"));
    discovery.setProbeURL(LocalAIProvider::lmStudio, server.origin() + QStringLiteral("/empty/v1/models"));
    // No route is set for this path, so the server answers 404 and the probe has to report the
    // status as its error.
    discovery.setProbeURL(LocalAIProvider::mlx, server.origin() + QStringLiteral("/missing/v1/models"));
    discovery.setProbeURL(LocalAIProvider::vllm, closedOrigin() + QStringLiteral("/v1/models"));

    // The spy is attached before scan() so that it also sees the signal for clearing the old
    // results. With four providers the count is 1 + 4 + 1 = 6.
    QSignalSpy resultsChanged(&discovery, &AIProviderDiscovery::scanResultsChanged);
    discovery.scan();
    // The flag must be set by the time scan() returns. Otherwise the wait on the next line could
    // end before the scan had begun.
    EXPECT_TRUE(discovery.isScanning());
    ASSERT_TRUE(waitUntil([&] { return !discovery.isScanning(); }, 20000));

    const QList<ProviderScanResult> results = discovery.scanResults();
    EXPECT_EQ(providersOf(results), providerOrder);
    // An answer with an empty list still means online, as for LM Studio. An HTTP error status is
    // offline with text, and a refused connection is offline with no error at all, so callers can
    // tell a wrong server from an absent one.
    EXPECT_TRUE(results[0].isOnline);
    EXPECT_EQ(results[0].models, (QStringList{QStringLiteral("A"), QStringLiteral("b")}));
    EXPECT_TRUE(results[1].isOnline);
    EXPECT_TRUE(results[1].models.isEmpty());
    EXPECT_FALSE(results[2].isOnline);
    EXPECT_EQ(results[2].error, QStringLiteral("HTTP 404"));
    EXPECT_FALSE(results[3].isOnline);
    EXPECT_EQ(results[3].error, std::nullopt);
    // Cleared, one per arrival, sorted.
    EXPECT_EQ(resultsChanged.count(), 6);

    // A server that never answers is offline, without error, after the limit.
    discovery.setTimeLimits({.probe = 300ms});
    // Only vLLM is redirected; the three other probe URLs stay as set above and are used again by
    // the next scan.
    discovery.setProbeURL(LocalAIProvider::vllm, server.origin() + QStringLiteral("/stall/v1/models"));
    discovery.scan();
    ASSERT_TRUE(waitUntil([&] { return !discovery.isScanning(); }, 20000));
    const ProviderScanResult *stalled = resultFor(discovery.scanResults(), LocalAIProvider::vllm);
    ASSERT_TRUE(stalled);
    EXPECT_FALSE(stalled->isOnline);
    EXPECT_EQ(stalled->error, std::nullopt);

    // Only http and https are probed.
    discovery.setProbeURL(LocalAIProvider::mlx, QStringLiteral("file:///etc/passwd"));
    // The server has already recorded the requests of two scans, so the check below works with the
    // difference and not with the total.
    const int requestsBefore = int(server.requests().size());
    discovery.scan();
    ASSERT_TRUE(waitUntil([&] { return !discovery.isScanning(); }, 20000));
    EXPECT_EQ(resultFor(discovery.scanResults(), LocalAIProvider::mlx)->error, QStringLiteral("Invalid URL"));
    // Ollama, LM Studio and vLLM now all point at this server and send one request each. The file
    // URL is turned down before anything is sent, hence 3 and not 4.
    EXPECT_EQ(server.requests().size(), requestsBefore + 3);
}

// A new scan replaces one still running: each provider is listed once, and
// the scan is over only when the newest one is.
TEST(AIProviderDiscoveryTest, ANewScanSupersedesARunningOne)
{
    // The slow server never answers and the probe limit is 20 s, so the first scan is sure to be
    // pending when the second one starts.
    LoopbackHttpServer slow;
    slow.route("/v1/models", silent());
    LoopbackHttpServer fast;
    fast.route("/v1/models", LoopbackHttpServer::json(200, R"({"data":[{"id":"m"}]})"));

    AIProviderDiscovery discovery;
    discovery.setTimeLimits({.probe = 20s});
    for (const LocalAIProvider provider : providerOrder)
        discovery.setProbeURL(provider, slow.origin() + QStringLiteral("/v1/models"));
    discovery.scan();
    // Waiting for all four requests proves that the old probes are really on the wire. Without it
    // the second scan might replace probes that had not been sent yet.
    ASSERT_TRUE(waitUntil([&] { return slow.requests().size() == 4; }));

    // Attached after the first scan has begun, so the change to true is not counted. The second
    // scan starts while the flag is already true and must not emit again, which leaves one signal,
    // the final change to false.
    QSignalSpy scanningChanged(&discovery, &AIProviderDiscovery::isScanningChanged);
    for (const LocalAIProvider provider : providerOrder)
        discovery.setProbeURL(provider, fast.origin() + QStringLiteral("/v1/models"));
    discovery.scan();
    ASSERT_TRUE(waitUntil([&] { return !discovery.isScanning(); }, 20000));
    // One more round of events gives leftovers of the replaced scan a chance to arrive, so that a
    // stray result or signal would show in the checks below.
    QCoreApplication::processEvents();

    EXPECT_EQ(providersOf(discovery.scanResults()), providerOrder);
    for (const ProviderScanResult &result : discovery.scanResults())
        EXPECT_TRUE(result.isOnline);
    EXPECT_EQ(scanningChanged.count(), 1);
}

// The endpoint is the base URL without its trailing slash plus "/models": "/v1/" gives
// "/v1/models" and "/api" gives "/api/models". Ids are taken from "data" if the answer has it, and
// names from "models" otherwise; the two lists are not merged.
TEST(AIProviderDiscoveryTest, FetchModelsBuildsTheEndpointAndReadsDataFirst)
{
    LoopbackHttpServer server;
    server.route("/v1/models",
                 LoopbackHttpServer::json(200, R"({"data":[{"id":"z"},{"id":"B"}],"models":[{"name":"ignored"}]})"));
    server.route("/api/models", LoopbackHttpServer::json(200, R"({"models":[{"name":"n2"},{"name":"n1"}]})"));

    AIProviderDiscovery discovery;
    // Replaces the root used for Anthropic requests, so that the Anthropic case below also ends at
    // this server.
    discovery.setAnthropicRoot(server.origin());

    EXPECT_EQ(await(discovery.fetchModels(server.origin() + QStringLiteral("/v1/"), std::nullopt)),
              (QStringList{QStringLiteral("B"), QStringLiteral("z")}));
    EXPECT_EQ(server.requests().last().path, QByteArray("/v1/models"));
    EXPECT_FALSE(server.requests().last().headers.contains("authorization"));

    EXPECT_EQ(await(discovery.fetchModels(server.origin() + QStringLiteral("/api"), QStringLiteral("k"))),
              (QStringList{QStringLiteral("n1"), QStringLiteral("n2")}));
    EXPECT_EQ(server.requests().last().headers.value("authorization"), QByteArray("Bearer k"));

    // The Anthropic host anywhere in the text sends to the Anthropic root.
    EXPECT_EQ(await(discovery.fetchModels(QStringLiteral("http://proxy.invalid/api.anthropic.com/x"), QStringLiteral("k"))),
              (QStringList{QStringLiteral("B"), QStringLiteral("z")}));
    // The models came from the /v1/models route, so the endpoint was built from the Anthropic root
    // and the host and path of the given text were dropped. The key travels in x-api-key for this
    // provider, together with a version header.
    EXPECT_EQ(server.requests().last().headers.value("x-api-key"), QByteArray("k"));
    EXPECT_EQ(server.requests().last().headers.value("anthropic-version"), QByteArray("2023-06-01"));

    // Both calls below give an empty list, but for different reasons. The qrc URL is refused
    // without a request, while "/nothing" sends one for "/nothing/models" and gets a 404, so the
    // count grows by exactly 1.
    const int requests = int(server.requests().size());
    EXPECT_TRUE(await(discovery.fetchModels(QStringLiteral("qrc:/v1"), std::nullopt)).isEmpty());
    EXPECT_TRUE(await(discovery.fetchModels(server.origin() + QStringLiteral("/nothing"), std::nullopt)).isEmpty());
    EXPECT_EQ(server.requests().size(), requests + 1);
}

// Only status 200 counts as connected; even 201 is reported as a failure. On 200 the model named
// in the reply is added to the text, and an empty body, which names none, still succeeds.
TEST(AIProviderDiscoveryTest, TestConnectionStatusTable)
{
    const struct {
        int status;
        QByteArray body;
        ConnectionTestResult expected;
    } rows[] = {
        {200, R"({"model":"m1"})", {true, QStringLiteral("Connected - m1")}},
        {200, "", {true, QStringLiteral("Connected")}},
        {201, "{}", {false, QStringLiteral("HTTP 201")}},
        {401, "{}", {false, QStringLiteral("Authentication failed - check API key")}},
        {403, "{}", {false, QStringLiteral("Access denied - check API key permissions")}},
        {404, "{}", {false, QStringLiteral("Endpoint not found - check base URL and model name")}},
        {422, "{}", {false, QStringLiteral("Invalid request - model may not exist")}},
        {429, "{}", {false, QStringLiteral("Rate limited - try again later")}},
        {503, "{}", {false, QStringLiteral("Server error (503)")}},
        {400, "{}", {false, QStringLiteral("HTTP 400")}},
    };
    LoopbackHttpServer server;
    AIProviderDiscovery discovery;
    for (const auto &row : rows) {
        // Setting the same route again must replace the earlier script, since each row reuses one
        // path with another status and body.
        server.route("/v1/chat/completions", LoopbackHttpServer::json(row.status, row.body));
        EXPECT_EQ(await(discovery.testConnection(server.origin() + QStringLiteral("/v1"), QStringLiteral("m"), QString())),
                  row.expected)
            << row.status;
    }

    // An empty key sends no authentication; the body is the five-token chat.
    const LoopbackHttpServer::Request sent = server.requests().last();
    EXPECT_FALSE(sent.headers.contains("authorization"));
    EXPECT_EQ(sent.headers.value("content-type"), QByteArray("application/json"));
    const QJsonObject body = QJsonDocument::fromJson(sent.body).object();
    EXPECT_EQ(body.value(QStringLiteral("model")).toString(), QStringLiteral("m"));
    EXPECT_EQ(body.value(QStringLiteral("max_tokens")).toInt(), 5);
    // Compared with QJsonValue(false) because toBool() would also give false for a missing key,
    // and the request must carry "stream" explicitly.
    EXPECT_EQ(body.value(QStringLiteral("stream")), QJsonValue(false));
    EXPECT_EQ(body.value(QStringLiteral("messages")).toArray().at(0).toObject().value(QStringLiteral("content")).toString(),
              QStringLiteral("Hi"));

    // Anthropic: fixed endpoint, its headers and system text.
    discovery.setAnthropicRoot(server.origin());
    server.route("/v1/messages", LoopbackHttpServer::json(200, R"({"model":"claude"})"));
    // The https address only selects the Anthropic branch. The request goes to the root set above,
    // at the fixed path /v1/messages.
    EXPECT_EQ(await(discovery.testConnection(QStringLiteral("https://api.anthropic.com"), QStringLiteral("c"),
                                             QStringLiteral(" "))),
              (ConnectionTestResult{true, QStringLiteral("Connected - claude")}));
    const LoopbackHttpServer::Request anthropic = server.requests().last();
    EXPECT_TRUE(anthropic.headers.contains("x-api-key")); // a key of white space counts
    EXPECT_EQ(anthropic.headers.value("anthropic-version"), QByteArray("2023-06-01"));
    const QJsonObject anthropicBody = QJsonDocument::fromJson(anthropic.body).object();
    EXPECT_EQ(anthropicBody.value(QStringLiteral("system")).toString(), QStringLiteral("Respond with just 'ok'."));
    // Here the key must be absent altogether, unlike the chat completions body above, which holds
    // "stream" set to false.
    EXPECT_FALSE(anthropicBody.contains(QStringLiteral("stream")));
}

// Without an HTTP status there are three texts: the limit ran out, no connection was made, or the
// URL cannot be used. Text that is no URL and a URL with a scheme other than http or https share
// the last one.
TEST(AIProviderDiscoveryTest, TestConnectionFailureTable)
{
    LoopbackHttpServer server;
    server.route("/v1/chat/completions", silent());
    AIProviderDiscovery discovery;
    // Only the connection test's own limit is shortened; limits that are not named here take their
    // defaults.
    discovery.setTimeLimits({.test = 300ms});

    EXPECT_EQ(await(discovery.testConnection(server.origin() + QStringLiteral("/v1"), QStringLiteral("m"), std::nullopt)),
              (ConnectionTestResult{false, QStringLiteral("Connection timed out")}));
    EXPECT_EQ(await(discovery.testConnection(closedOrigin() + QStringLiteral("/v1"), QStringLiteral("m"), std::nullopt)),
              (ConnectionTestResult{false, QStringLiteral("Cannot reach server")}));
    EXPECT_EQ(await(discovery.testConnection(QStringLiteral("not a url"), QStringLiteral("m"), std::nullopt)),
              (ConnectionTestResult{false, QStringLiteral("Invalid URL")}));
    EXPECT_EQ(await(discovery.testConnection(QStringLiteral("file:///tmp"), QStringLiteral("m"), std::nullopt)),
              (ConnectionTestResult{false, QStringLiteral("Invalid URL")}));
}

// A request with a key follows a redirect only within its own origin.
TEST(AIProviderDiscoveryTest, KeyNeverFollowsARedirectToAnotherOrigin)
{
    // Both servers run on the loopback host but on different ports, and the port is part of an
    // origin, so the redirect leaves the origin. The expected list is empty and this server must
    // have seen no request at all, which shows that the key was not sent on.
    LoopbackHttpServer elsewhere;
    elsewhere.route("/v1/models", LoopbackHttpServer::json(200, R"({"data":[{"id":"stolen"}]})"));
    LoopbackHttpServer server;
    Script redirect = LoopbackHttpServer::json(302, "");
    // The target is a route that does answer. The later fetch without a key follows it and returns
    // "stolen", which proves that the empty list before it came from the key rule and not from a
    // broken redirect.
    redirect.headers.append({"Location", elsewhere.origin().toUtf8() + "/v1/models"});
    server.route("/v1/models", redirect);

    AIProviderDiscovery discovery;
    EXPECT_TRUE(await(discovery.fetchModels(server.origin() + QStringLiteral("/v1"), QStringLiteral("secret"))).isEmpty());
    EXPECT_TRUE(elsewhere.requests().isEmpty());
    // Without a key the ordinary policy holds.
    EXPECT_EQ(await(discovery.fetchModels(server.origin() + QStringLiteral("/v1"), std::nullopt)),
              QStringList{QStringLiteral("stolen")});
}

namespace {

// Runs a cURL text in sh with curl replaced by a function that prints its
// arguments, one per NUL.
QStringList curlArguments(const QString &command)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The command text refers to this variable instead of holding the key. Expected headers
    // therefore contain "s3cr3t", whatever key was passed to curlCommand().
    environment.insert(QStringLiteral("LLM_API_KEY"), QStringLiteral("s3cr3t"));
    shell.setProcessEnvironment(environment);
    // A shell function is found before a program of the same name, so nothing goes over the
    // network. The newline ends the definition before the command begins, and the quoted "$@"
    // keeps arguments with spaces or newlines whole.
    shell.start(QStringLiteral("/bin/sh"),
                {QStringLiteral("-c"), QStringLiteral("curl() { for a in \"$@\"; do printf '%s\\0' \"$a\"; done; }\n") + command});
    EXPECT_TRUE(shell.waitForFinished(20000));
    // An argument cannot contain a NUL, so splitting there is unambiguous. One follows each
    // argument, which leaves an empty last piece: "-X\0POST\0" splits into "-X", "POST" and "".
    // That piece is removed below; with no output at all the list ends up empty.
    QStringList arguments = QString::fromUtf8(shell.readAllStandardOutput()).split(QChar(0));
    arguments.removeLast();
    return arguments;
}

} // namespace

// The text must stay exactly as written here, with one part per line and a backslash at the end of
// each line but the last.
TEST(AIProviderDiscoveryTest, CurlCommandLinesAndText)
{
    EXPECT_EQ(AIProviderDiscovery::curlCommand(QStringLiteral("http://127.0.0.1:1234/v1"), QStringLiteral("m"), std::nullopt),
              QStringLiteral("curl -X POST \\\n"
                             "  'http://127.0.0.1:1234/v1/chat/completions' \\\n"
                             "  -H 'Content-Type: application/json' \\\n"
                             "  -d '{\"model\":\"m\",\"messages\":[{\"role\":\"user\",\"content\":\"Hello\"}],"
                             "\"max_tokens\":10,\"stream\":false}'"));
    // Counts the lines of a command. The plain form has 4: curl, URL, content type and body. A key
    // adds one line for the bearer header, or two for Anthropic, whose version header is left out
    // without a key. An empty key counts as no key.
    const auto lines = [](const QString &base, const std::optional<QString> &key) {
        return AIProviderDiscovery::curlCommand(base, QStringLiteral("m"), key).count(QLatin1Char('\n')) + 1;
    };
    EXPECT_EQ(lines(QStringLiteral("http://h/v1/"), QStringLiteral("k")), 5);
    EXPECT_EQ(lines(QStringLiteral("https://api.anthropic.com"), QStringLiteral("k")), 6);
    EXPECT_EQ(lines(QStringLiteral("https://api.anthropic.com"), std::nullopt), 4);
    EXPECT_EQ(lines(QStringLiteral("http://h/v1/"), QString()), 4);
    EXPECT_TRUE(AIProviderDiscovery::curlCommand(QStringLiteral("https://api.anthropic.com"), QStringLiteral("m"), std::nullopt)
                    .endsWith(QStringLiteral("\"system\":\"Respond briefly.\",\"max_tokens\":10}'")));
    // The key never stands in the text.
    EXPECT_FALSE(AIProviderDiscovery::curlCommand(QStringLiteral("http://h"), QStringLiteral("m"), QStringLiteral("sk-live"))
                     .contains(QStringLiteral("sk-live")));
}

// Each text, run by a shell, sends exactly the endpoint, headers and model
// name, whatever quotes or substitutions a server put in the name.
TEST(AIProviderDiscoveryTest, CurlCommandRunsAsWrittenInAShell)
{
    // The single quote would end the shell quoting around the body, and the substitutions would
    // run if they stood outside it. The double quotes and the backslash also need escaping in
    // JSON, so both layers have to be right for the name to come back unchanged.
    const QString hostile = QStringLiteral("it's $(echo pwned) `id` \"q\" \\ ; rm");
    // One row per shape of command: a bearer key, a base URL with an apostrophe and a trailing
    // slash but no key, and Anthropic, where the path of the base gives way to /v1/messages.
    const struct {
        QString base;
        QString model;
        std::optional<QString> key;
        QStringList headers;
        QString url;
    } rows[] = {
        {QStringLiteral("http://127.0.0.1:1/v1"), QStringLiteral("llama3"), QStringLiteral("k"),
         {QStringLiteral("Content-Type: application/json"), QStringLiteral("Authorization: Bearer s3cr3t")},
         QStringLiteral("http://127.0.0.1:1/v1/chat/completions")},
        {QStringLiteral("http://h/it's/"), hostile, std::nullopt, {QStringLiteral("Content-Type: application/json")},
         QStringLiteral("http://h/it's/chat/completions")},
        {QStringLiteral("https://api.anthropic.com/v1"), hostile, QStringLiteral("k"),
         {QStringLiteral("Content-Type: application/json"), QStringLiteral("x-api-key: s3cr3t"),
          QStringLiteral("anthropic-version: 2023-06-01")},
         QStringLiteral("https://api.anthropic.com/v1/messages")},
    };
    for (const auto &row : rows) {
        const QStringList arguments = curlArguments(AIProviderDiscovery::curlCommand(row.base, row.model, row.key));
        QStringList expected{QStringLiteral("-X"), QStringLiteral("POST"), row.url};
        for (const QString &header : row.headers)
            expected << QStringLiteral("-H") << header;
        expected << QStringLiteral("-d");
        // The one argument beyond the expected ones is the body, which is parsed as JSON instead
        // of being compared as text. For the first row that makes 3 + 2 * 2 + 1 = 8 expected
        // arguments and 9 in all. ASSERT stops here so that last() is not called on an empty list.
        ASSERT_EQ(arguments.size(), expected.size() + 1) << arguments.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(arguments.mid(0, expected.size()), expected);
        const QJsonObject body = QJsonDocument::fromJson(arguments.last().toUtf8()).object();
        EXPECT_EQ(body.value(QStringLiteral("model")).toString(), row.model);
    }
}

// The program's one discovery, as the settings page uses it: two servers
// standing in for Ollama and LM Studio, two closed ports.
TEST(AIProviderDiscoveryWiringTest, SharedDiscoveryFindsTheLoopbackServers)
{
    LoopbackHttpServer ollama;
    ollama.route("/api/tags", LoopbackHttpServer::json(200, R"({"models":[{"name":"llama3.2:3b"},{"name":"qwen3:8b"}]})"));
    LoopbackHttpServer lmStudio;
    lmStudio.route("/v1/models", LoopbackHttpServer::json(200, R"({"data":[{"id":"google/gemma-3-12b"}]})"));

    // This instance is shared by the whole process, so all four probe URLs are set before
    // scanning. One left at its default would make the result depend on what happens to run on
    // this machine.
    AIProviderDiscovery &discovery = AIProviderDiscovery::shared();
    discovery.setProbeURL(LocalAIProvider::ollama, ollama.origin() + QStringLiteral("/api/tags"));
    discovery.setProbeURL(LocalAIProvider::lmStudio, lmStudio.origin() + QStringLiteral("/v1/models"));
    discovery.setProbeURL(LocalAIProvider::mlx, closedOrigin() + QStringLiteral("/v1/models"));
    discovery.setProbeURL(LocalAIProvider::vllm, closedOrigin() + QStringLiteral("/v1/models"));
    discovery.scan();
    ASSERT_TRUE(waitUntil([&] { return !discovery.isScanning(); }, 20000));

    const QList<ProviderScanResult> results = discovery.scanResults();
    EXPECT_EQ(providersOf(results), providerOrder);
    EXPECT_EQ(results[0].models, (QStringList{QStringLiteral("llama3.2:3b"), QStringLiteral("qwen3:8b")}));
    EXPECT_EQ(results[1].models, QStringList{QStringLiteral("google/gemma-3-12b")});
    EXPECT_FALSE(results[2].isOnline);
    EXPECT_FALSE(results[3].isOnline);
}
