/*
 * Drives LLMReply against a loopback HTTP server whose scripted pieces, pacing and endings play
 * the provider, then checks the text, the kind of end and the error that come out. Most tests go
 * through converse, which prepares a request, starts a reply, runs the event loop until the reply
 * finishes or fails, and returns what its signals recorded in an Outcome. Tests that must act or
 * measure while a reply is running connect the signals themselves. A route has to be set before
 * its chat starts, and the server has to outlive that chat.
 */
#include "ai/engine/LLMReply.h"
#include "ai/engine/LLMRequests.h"

#include "LoopbackHttpServer.h"
#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

using Script = LoopbackHttpServer::Script;

// The two ends are kept in separate fields rather than as one state, so a reply that signals both
// finished and failed can be noticed.
struct Outcome {
    QStringList chunks;
    bool finished = false;
    std::optional<LLMError> error;

    // Joined without a separator, so a comparison does not depend on how the reply divided the
    // text. A test that cares about the division compares chunks itself.
    QString text() const { return chunks.join(QString()); }
    bool done() const { return finished || error; }
};

// Sends one chat to `baseURL` and follows the reply to its end.
Outcome converse(const QString &baseURL, const LLMReply::TimeLimits &limits = {},
                 const std::optional<QString> &key = std::nullopt, const QString &anthropicRoot = {})
{
    // Locals go in reverse order: the reply, declared last, is destroyed before the outcome its
    // lambdas write to and before the session it was started with.
    QNetworkAccessManager session;
    // The result holds either a prepared request or an error.
    const auto prepared = LLMRequests::prepare({WireMessage{QStringLiteral("user"), QStringLiteral("Hi"), {}}},
                                               {baseURL, QStringLiteral("m"), QStringLiteral("Be brief."), key, anthropicRoot});
    Outcome outcome;
    // A request that cannot be prepared ends here with nothing sent. Callers find its error in the
    // same field as one from the network.
    if (const auto *error = std::get_if<LLMError>(&prepared)) {
        outcome.error = *error;
        return outcome;
    }
    // A reference into the variant above, which lives until the return. The reply gets the format
    // that was chosen together with the request, so that the two agree.
    const auto &request = std::get<PreparedRequest>(prepared);
    LLMReply reply(request.format, limits);
    // The signals are connected before start, so none can be missed. The lambdas hold the outcome
    // by reference.
    QObject::connect(&reply, &LLMReply::chunk, [&](const QString &text) { outcome.chunks.append(text); });
    QObject::connect(&reply, &LLMReply::finished, [&] { outcome.finished = true; });
    QObject::connect(&reply, &LLMReply::failed, [&](const LLMError &error) { outcome.error = error; });
    reply.start(session, request.request, request.body);
    // An EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
    // If the wait runs out, the outcome comes back with neither end set.
    EXPECT_TRUE(waitUntil([&] { return outcome.done(); }, 30000));
    // Nothing more after the end.
    QCoreApplication::processEvents();
    // A second end signal delivered by the processEvents above would show here.
    EXPECT_FALSE(outcome.finished && outcome.error);
    return outcome;
}

// One chat with a server that answers with `script`, as Anthropic's API or as
// an OpenAI-style one.
Outcome converseOver(const Script &script, bool anthropic)
{
    // Each call has a server of its own, so nothing carries over between rows of a table. For
    // Anthropic the base URL stays the public one and the loopback origin goes in as the root. For
    // the other style the base URL is itself the loopback's, and the request adds
    // /chat/completions to it.
    LoopbackHttpServer server;
    server.route(anthropic ? "/v1/messages" : "/v1/chat/completions", script);
    return anthropic ? converse(QStringLiteral("https://api.anthropic.com"), {}, QStringLiteral("k"), server.origin())
                     : converse(server.origin() + QStringLiteral("/v1"));
}

// Gives the plain case, an event stream that ends properly unless told otherwise. Callers change
// untilClose, chunked or paceMs on the returned script where they need more.
Script stream(const QList<QByteArray> &pieces, Script::End end = Script::End::complete)
{
    Script script;
    script.headers = {{"Content-Type", "text/event-stream"}};
    script.pieces = pieces;
    script.end = end;
    return script;
}

// The content is pasted into the JSON as it is, so a caller must escape quotes and line feeds
// first. The blank line at the end is what closes an event in a server-sent event stream.
QByteArray openAIEvent(const QByteArray &content)
{
    return R"(data: {"id":"c","object":"chat.completion.chunk","choices":[{"index":0,"delta":{"content":")" + content
        + R"("},"finish_reason":null}]})" "\n\n";
}

} // namespace

// The expected text is "Hel" + "lo" + " again". The role-only delta and the null content add
// nothing, the second choice's "X" is left out, and the line that is not JSON is passed over
// without failing the reply. Text that follows [DONE] still counts.
TEST(LLMReplyTest, OpenAICompatibleStreamReadsOnPastDone)
{
    LoopbackHttpServer server;
    server.route("/v1/chat/completions",
                 stream({"data: {\"choices\":[{\"delta\":{\"role\":\"assistant\"}}]}\n\n", openAIEvent("Hel"),
                         "data: {\"choices\":[{\"delta\":{\"content\":null}}]}\n\n",
                         "data: {\"choices\":[{\"delta\":{\"content\":\"lo\"}},{\"delta\":{\"content\":\"X\"}}]}\n\n",
                         "data: not json\n\n", "data:  [DONE] \n\n", openAIEvent(" again")}));
    const Outcome outcome = converse(server.origin() + QStringLiteral("/v1"));
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.text(), QStringLiteral("Hello again"));
    EXPECT_EQ(server.requests().first().headers.value("accept"), QByteArray("text/event-stream"));
}

// The chunks are compared as a list rather than as joined text, so even an empty chunk from the
// ping or the input_json_delta would fail the test.
TEST(LLMReplyTest, AnthropicStreamReadsTextDeltasOnly)
{
    LoopbackHttpServer server;
    server.route("/v1/messages",
                 stream({"event: message_start\ndata: {\"type\":\"message_start\",\"message\":{\"id\":\"m\"}}\n\n",
                         "event: content_block_start\ndata: {\"type\":\"content_block_start\",\"index\":0}\n\n",
                         "event: ping\ndata: {\"type\": \"ping\"}\n\n",
                         "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"Bon\"}}\n\n",
                         "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{\"}}\n\n",
                         "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\"jour\"}}\n\n",
                         "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n"}));
    const Outcome outcome = converse(QStringLiteral("https://api.anthropic.com"), {}, QStringLiteral("k"), server.origin());
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.chunks, (QStringList{QStringLiteral("Bon"), QStringLiteral("jour")}));
    // The key given to converse must arrive in Anthropic's own header, along with the version
    // header its API asks for.
    const LoopbackHttpServer::Request request = server.requests().first();
    EXPECT_EQ(request.headers.value("x-api-key"), QByteArray("k"));
    EXPECT_EQ(request.headers.value("anthropic-version"), QByteArray("2023-06-01"));
}

// Qt's warnings while alive (Qt reports an error set twice on a reply only
// as a warning).
class WarningLog
{
public:
    // Qt takes a plain function as its handler, so the static pointer is how that function finds
    // this object. There is one such pointer, so only one log may be alive at a time.
    WarningLog() { s_log = this; m_previous = qInstallMessageHandler(&WarningLog::handle); }
    ~WarningLog()
    {
        // The earlier handler goes back in before the pointer is cleared, so later messages no
        // longer come through this class.
        qInstallMessageHandler(m_previous);
        s_log = nullptr;
    }
    QStringList warnings;

private:
    // Warnings are recorded, and messages of every type are still passed to the handler that was
    // there before, so the test's output loses nothing. The null checks cover a message that
    // arrives while the log is being set up or taken down.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (s_log && type == QtWarningMsg)
            s_log->warnings << text;
        if (s_log && s_log->m_previous)
            s_log->m_previous(type, context, text);
    }
    static inline WarningLog *s_log = nullptr;
    QtMessageHandler m_previous = nullptr;
};

TEST(LLMReplyTest, StatusOutsideTwoHundredsFailsWithItsText)
{
    WarningLog log;
    // 500 and 599 are the two ends of the server error range and share one wording. 400 and 300
    // have no wording of their own and fall to the general one, which carries the number.
    const struct {
        int status;
        QString description;
    } rows[] = {
        {401, QStringLiteral("Authentication failed - check API key")},
        {403, QStringLiteral("Access forbidden - check API key permissions")},
        {404, QStringLiteral("Model or endpoint not found - check URL and model name")},
        {429, QStringLiteral("Rate limited - too many requests")},
        {500, QStringLiteral("LLM server error (500) - try again later")},
        {599, QStringLiteral("LLM server error (599) - try again later")},
        {400, QStringLiteral("HTTP error 400 from LLM server")},
        {300, QStringLiteral("HTTP error 300 from LLM server")},
    };
    LoopbackHttpServer server;
    for (const auto &row : rows) {
        // The body is never shown.
        server.route("/v1/chat/completions", LoopbackHttpServer::json(row.status, R"({"error":"secret detail"})"));
        const Outcome outcome = converse(server.origin() + QStringLiteral("/v1"));
        ASSERT_TRUE(outcome.error) << row.status;
        EXPECT_EQ(outcome.error->description(), row.description);
    }
    // Such a reply ends by itself; it is not aborted on top of its error.
    QCoreApplication::processEvents();
    // Checked before the stalled case below, so a warning from that one does not count here.
    // Comparing with an empty list makes a failure print the warnings themselves.
    EXPECT_EQ(log.warnings, QStringList());

    // A failing head whose body never ends: the connection still closes.
    Script stalled = LoopbackHttpServer::json(500, R"({"error":)");
    // With a chunked body that stalls, the client never learns that the body is over, so the error
    // has to come from the status alone.
    stalled.chunked = true;
    stalled.end = Script::End::stall;
    server.route("/stalled/chat/completions", stalled);
    // Earlier rows may already have added to this count, so the check below looks for a rise and
    // not for a fixed number.
    const int closedBefore = server.closedByClient();
    const Outcome outcome = converse(server.origin() + QStringLiteral("/stalled"));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->status, 500);
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient() > closedBefore; }, 30000));
}

TEST(LLMReplyTest, TransportFailures)
{
    // Each case has a path prefix of its own, which converse receives as the end of the base URL,
    // so one server can serve them all.
    LoopbackHttpServer server;
    Script stall = stream({openAIEvent("partial")}, Script::End::stall);
    server.route("/stall-after/chat/completions", stall);
    Script silent;
    silent.silent = true;
    server.route("/silent/chat/completions", silent);
    server.route("/drop/chat/completions", stream({openAIEvent("a"), "data: {\"choi"}, Script::End::drop));

    // Nothing listens on this port, so the connection is refused before any HTTP is spoken.
    const Outcome refused = converse(
        QStringLiteral("http://127.0.0.1:%1/v1").arg(LoopbackHttpServer::closedPort()));
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->kind, LLMError::Kind::serverUnreachable);
    EXPECT_TRUE(refused.error->description().startsWith(QStringLiteral("Cannot reach LLM server: ")));

    // Nothing at all within the first limit.
    const Outcome noHead = converse(server.origin() + QStringLiteral("/silent"), {.firstByte = 300ms, .idle = 20s});
    // The idle limit of 20 s is far off, so it is the 300 ms limit on the first byte that runs
    // out.
    ASSERT_TRUE(noHead.error);
    EXPECT_EQ(noHead.error->description(), QStringLiteral("Request timed out - server not responding"));

    // Data flowed, then stopped for longer than the idle limit.
    const Outcome stalled = converse(server.origin() + QStringLiteral("/stall-after"), {.firstByte = 20s, .idle = 300ms});
    // The limits are the other way round here: the first byte has 20 s, and the 300 ms of idling
    // run out after the text. A timeout does not take back text already handed on.
    EXPECT_EQ(stalled.text(), QStringLiteral("partial"));
    ASSERT_TRUE(stalled.error);
    EXPECT_EQ(stalled.error->kind, LLMError::Kind::timeout);

    // The server hangs up in the middle of an event: a failure, not a short answer.
    const Outcome dropped = converse(server.origin() + QStringLiteral("/drop"));
    // Only the whole event gives text; the broken piece after it gives none.
    EXPECT_EQ(dropped.text(), QStringLiteral("a"));
    ASSERT_TRUE(dropped.error);
    EXPECT_EQ(dropped.error->kind, LLMError::Kind::replyCutOff);
}

// Whether a reply is whole is read from its body, whatever the close looked
// like to the transport: as every provider spoken here ends its stream with
// a marker, a whole event must have carried that marker; what follows it may
// be cut off.
TEST(LLMReplyTest, AReplyThatEndsEarlyIsCutOffHoweverTheConnectionCloses)
{
    // The delta is empty, so this event marks the end of the answer without adding text.
    const QByteArray finishEvent
        = R"(data: {"choices":[{"index":0,"delta":{},"finish_reason":"stop"}]})" "\n\n";
    const auto anthropicDelta = [](const QByteArray &text) {
        return "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\""
            + text + "\"}}\n\n";
    };
    const QByteArray messageStop = "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
    // The text is what must have been handed on whether or not the reply was whole. The last field
    // decides between finished and a replyCutOff error.
    struct Row {
        const char *what;
        bool anthropic;
        Script script;
        const char *text;
        bool whole;
    };
    // A body that runs until the close has neither a length nor chunk framing, so to the transport
    // a break looks the same as a proper end. Only the missing marker can tell them apart.
    Script untilClose = stream({openAIEvent("a"), "data: {\"choi"}, Script::End::drop);
    untilClose.untilClose = true;
    // This one stops exactly between two events, so not even a broken line hints that something is
    // missing.
    Script untilCloseWithoutMarker = stream({openAIEvent("a"), openAIEvent("b")});
    untilCloseWithoutMarker.untilClose = true;
    Script finishedUntilClose = stream({openAIEvent("a"), finishEvent, "data: {\"choi"}, Script::End::drop);
    finishedUntilClose.untilClose = true;
    // Text needs its event to be complete: chopped(2) takes the closing line feeds off the second
    // event, and its "b" is not handed on. A marker needs less: "data: [DONE]" with a single line
    // feed is enough, and so is a finish reason with no [DONE] at all. For Anthropic, first(30)
    // keeps the 27 bytes of the event line and its line feed, then stops after "dat".
    const Row rows[] = {
        {"mid-event, chunked body broken off", false, stream({openAIEvent("a"), "data: {\"choi"}, Script::End::drop), "a", false},
        {"mid-event, body until the close", false, untilClose, "a", false},
        {"mid-line, a whole event before", false, stream({openAIEvent("a"), openAIEvent("b").chopped(2)}), "a", false},
        {"no [DONE], chunked body ended cleanly", false, stream({openAIEvent("a"), openAIEvent("b")}), "ab", false},
        {"no [DONE], body until the close", false, untilCloseWithoutMarker, "ab", false},
        {"a finish reason and no [DONE]", false, stream({openAIEvent("a"), openAIEvent("b"), finishEvent}), "ab", true},
        {"[DONE] on its last line without a blank line", false, stream({openAIEvent("a"), openAIEvent("b"), "data: [DONE]\n"}), "ab", true},
        {"a finish reason, then cut in the line of [DONE]", false, stream({openAIEvent("a"), finishEvent, "data: [DO"}, Script::End::drop), "a", true},
        {"a finish reason, then cut in an event, body until the close", false, finishedUntilClose, "a", true},
        {"Anthropic without message_stop", true, stream({anthropicDelta("a"), anthropicDelta("b")}), "ab", false},
        {"Anthropic cut in an event", true, stream({anthropicDelta("a"), anthropicDelta("b").first(30)}, Script::End::drop), "a", false},
        {"Anthropic with message_stop", true, stream({anthropicDelta("a"), anthropicDelta("b"), messageStop}), "ab", true},
        {"Anthropic cut in a line after message_stop", true, stream({anthropicDelta("a"), messageStop, "event: pi"}, Script::End::drop), "a", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome outcome = converseOver(row.script, row.anthropic);
        EXPECT_EQ(outcome.text(), QString::fromLatin1(row.text));
        EXPECT_EQ(outcome.finished, row.whole);
        // For a whole reply no error check is needed here, as converse has already made sure that
        // finished and error do not come together.
        if (!row.whole) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->kind, LLMError::Kind::replyCutOff);
            EXPECT_EQ(outcome.error->description(),
                      QStringLiteral("The reply ended early: the connection closed before the answer was complete."));
        }
    }
}

// An answer the model ended at its length limit, or the provider's filter
// stopped, is whole as a stream but short as an answer: reported as cut
// short, in words of its own (the filter's with the provider's reason), with
// the text that came; other stop reasons leave it whole.
TEST(LLMReplyTest, AnAnswerEndedAtTheModelsLengthLimitOrByTheProvidersFilterIsCutShort)
{
    const auto finishEvent = [](const QByteArray &reason) {
        return R"(data: {"choices":[{"index":0,"delta":{},"finish_reason":")" + reason + "\"}]}\n\n";
    };
    const auto anthropicDelta = [](const QByteArray &text) {
        return "event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"type\":\"text_delta\",\"text\":\""
            + text + "\"}}\n\n";
    };
    // The stop reason comes in an event of its own ahead of message_stop, so the reader has to
    // remember it until the stream's end to judge the answer.
    const auto anthropicStopReason = [](const QByteArray &reason) {
        return "event: message_delta\ndata: {\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"" + reason
            + "\",\"stop_sequence\":null},\"usage\":{\"output_tokens\":2}}\n\n";
    };
    const QByteArray messageStop = "event: message_stop\ndata: {\"type\":\"message_stop\"}\n\n";
    const QString atLimit = QStringLiteral("The answer stopped at the model's length limit.");
    // A row without a kind expects a finished reply, and its description is then not looked at.
    struct Row {
        const char *what;
        bool anthropic;
        Script script;
        // The failure the answer ends with; none for a whole answer.
        std::optional<LLMError::Kind> cut;
        QString description;
    };
    // In the second row one event carries both the last text and the reason, so "b" must be handed
    // on before the failure is reported. The filter rows expect the provider's own word,
    // content_filter or refusal, inside the description.
    const Row rows[] = {
        {"finish reason length, then [DONE]", false,
         stream({openAIEvent("a"), openAIEvent("b"), finishEvent("length"), "data: [DONE]\n\n"}),
         LLMError::Kind::replyAtLengthLimit, atLimit},
        {"finish reason length with the last text", false,
         stream({openAIEvent("a"),
                 R"(data: {"choices":[{"index":0,"delta":{"content":"b"},"finish_reason":"length"}]})" "\n\n"}),
         LLMError::Kind::replyAtLengthLimit, atLimit},
        {"finish reason stop, then [DONE]", false,
         stream({openAIEvent("a"), openAIEvent("b"), finishEvent("stop"), "data: [DONE]\n\n"}), std::nullopt, {}},
        {"finish reason content_filter, then [DONE]", false,
         stream({openAIEvent("a"), openAIEvent("b"), finishEvent("content_filter"), "data: [DONE]\n\n"}),
         LLMError::Kind::replyFiltered,
         QStringLiteral("The answer was stopped by the provider's filter (content_filter).")},
        {"Anthropic max_tokens", true,
         stream({anthropicDelta("a"), anthropicDelta("b"), anthropicStopReason("max_tokens"), messageStop}),
         LLMError::Kind::replyAtLengthLimit, atLimit},
        {"Anthropic refusal", true,
         stream({anthropicDelta("a"), anthropicDelta("b"), anthropicStopReason("refusal"), messageStop}),
         LLMError::Kind::replyFiltered, QStringLiteral("The answer was stopped by the provider's filter (refusal).")},
        {"Anthropic end_turn", true,
         stream({anthropicDelta("a"), anthropicDelta("b"), anthropicStopReason("end_turn"), messageStop}),
         std::nullopt, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.what);
        const Outcome outcome = converseOver(row.script, row.anthropic);
        EXPECT_EQ(outcome.text(), QStringLiteral("ab"));
        // An answer cut short ends with failed alone; it is not also reported as finished.
        EXPECT_EQ(outcome.finished, !row.cut);
        if (row.cut) {
            ASSERT_TRUE(outcome.error);
            EXPECT_EQ(outcome.error->kind, *row.cut);
            EXPECT_EQ(outcome.error->description(), row.description);
        }
    }
}

// A reset (RST) in the middle of a reply, after text arrived, is the same cut.
TEST(LLMReplyTest, AResetAfterTextIsACutOffReply)
{
    // Wired by hand because the reset has to fall between the first text and the end, while
    // converse returns only at the end. The stalled script holds the connection open until then.
    LoopbackHttpServer server;
    server.route("/v1/chat/completions", stream({openAIEvent("partial")}, Script::End::stall));
    QNetworkAccessManager session;
    // std::get throws if prepare returned an error, so a request that could not be prepared stops
    // the test here.
    const auto prepared = std::get<PreparedRequest>(LLMRequests::prepare(
        {WireMessage{QStringLiteral("user"), QStringLiteral("Hi"), {}}}, {server.origin() + QStringLiteral("/v1"), {}, {}, {}, {}}));
    LLMReply reply(prepared.format);
    Outcome outcome;
    QObject::connect(&reply, &LLMReply::chunk, [&](const QString &text) { outcome.chunks.append(text); });
    QObject::connect(&reply, &LLMReply::finished, [&] { outcome.finished = true; });
    QObject::connect(&reply, &LLMReply::failed, [&](const LLMError &error) { outcome.error = error; });
    reply.start(session, prepared.request, prepared.body);
    // The reset must wait for the text, since the case under test is a reply that had already
    // begun.
    ASSERT_TRUE(waitUntil([&] { return outcome.text() == QStringLiteral("partial"); }));
    server.resetConnections();
    ASSERT_TRUE(waitUntil([&] { return outcome.done(); }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->kind, LLMError::Kind::replyCutOff);
}

// A slow answer is never cut while bytes keep coming.
TEST(LLMReplyTest, NoCapWhileDataFlows)
{
    LoopbackHttpServer server;
    // The pieces are spaced 150 apart in paceMs, well inside the idle limit of 5 s given below, so
    // a slow machine does not trip that limit by accident.
    Script slow = stream({openAIEvent("1"), openAIEvent("2"), openAIEvent("3"), openAIEvent("4"), openAIEvent("5"),
                          "data: [DONE]\n\n"});
    slow.paceMs = 150;
    server.route("/v1/chat/completions", slow);
    const Outcome outcome = converse(server.origin() + QStringLiteral("/v1"), {.firstByte = 20s, .idle = 5s});
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.text(), QStringLiteral("12345"));
}

TEST(LLMReplyTest, BodiesThatAreNoReply)
{
    LoopbackHttpServer server;
    // These bodies are served as event streams, so the verdict has to come from what they contain.
    // The first holds JSON lines without the "data:" field, and the junk holds one line that does
    // not parse and one array where an object belongs. Not one of the three yields a readable
    // event.
    server.route("/ndjson/chat/completions",
                 stream({"{\"message\":{\"content\":\"hi\"}}\n{\"done\":true}\n"}));
    server.route("/html/chat/completions", stream({"<!doctype html><html><body>Login</body></html>"}));
    server.route("/junk/chat/completions", stream({"data: {oops\n\ndata: [1,2]\n\n"}));
    // One event past 8 MB is refused, however it arrives.
    server.route("/huge/chat/completions",
                 stream({openAIEvent("fine"), "data: " + QByteArray(SSEParser::maxEventBytes / 2, 'x'),
                         QByteArray(SSEParser::maxEventBytes / 2 + 1, 'x') + "\n\n"}));
    // The huge event comes in two pieces, each well under the limit, so its size must be counted
    // across pieces. The readable "fine" ahead of it does not save that reply: it still ends as an
    // invalid response.
    for (const char *path : {"/ndjson", "/html", "/junk", "/huge"}) {
        const Outcome outcome = converse(server.origin() + QLatin1String(path));
        ASSERT_TRUE(outcome.error) << path;
        EXPECT_EQ(outcome.error->description(), QStringLiteral("Invalid response from LLM server")) << path;
    }
}

TEST(LLMReplyTest, AnErrorEventEndsTheReplyAfterTheTextSoFar)
{
    LoopbackHttpServer server;
    // The line feed inside the error's message must come out as a space in the description. The
    // event after the error must add no text.
    server.route("/v1/chat/completions",
                 stream({openAIEvent("Par"), "data: {\"error\":{\"message\":\"Context length\\nexceeded\",\"code\":400}}\n\n",
                         openAIEvent("never")}));
    // This delta has no inner type, yet its text is expected to be read.
    server.route("/v1/messages",
                 stream({"event: content_block_delta\ndata: {\"type\":\"content_block_delta\",\"delta\":{\"text\":\"Hal\"}}\n\n",
                         "event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded\"}}\n\n"}));

    const Outcome openAI = converse(server.origin() + QStringLiteral("/v1"));
    EXPECT_EQ(openAI.text(), QStringLiteral("Par"));
    ASSERT_TRUE(openAI.error);
    EXPECT_EQ(openAI.error->description(), QStringLiteral("LLM server reported an error: Context length exceeded"));

    // No key is given here, and the request is still sent.
    const Outcome anthropic = converse(QStringLiteral("https://api.anthropic.com"), {}, std::nullopt, server.origin());
    EXPECT_EQ(anthropic.text(), QStringLiteral("Hal"));
    ASSERT_TRUE(anthropic.error);
    EXPECT_EQ(anthropic.error->description(), QStringLiteral("LLM server reported an error: Overloaded"));

    // A provider's message is cut to 200 characters, so 500 come back as 200.
    EXPECT_EQ(StreamReaders::plainErrorText(QString(500, QLatin1Char('e'))).size(), 200);
}

// A 307 asks the client to repeat the same request, body included, at the new address. The reply
// must fail instead, and the other server must see no request at all, with or without the key.
TEST(LLMReplyTest, KeyIsNotCarriedToAnotherOrigin)
{
    LoopbackHttpServer elsewhere;
    // The other server would answer properly, so a redirect that was followed would show as a
    // finished reply and not as some unrelated failure.
    elsewhere.route("/v1/chat/completions", stream({openAIEvent("leaked")}));
    LoopbackHttpServer server;
    Script redirect = LoopbackHttpServer::json(307, "");
    redirect.headers.append({"Location", elsewhere.origin().toUtf8() + "/v1/chat/completions"});
    server.route("/v1/chat/completions", redirect);

    const Outcome outcome = converse(server.origin() + QStringLiteral("/v1"), {}, QStringLiteral("secret"));
    ASSERT_TRUE(outcome.error);
    EXPECT_FALSE(outcome.error->description().contains(QStringLiteral("secret")));
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

TEST(LLMReplyTest, CancelClosesTheConnectionAndSilencesTheReply)
{
    LoopbackHttpServer server;
    // The stream never ends by itself, so an end signal in this test could only be a consequence
    // of the cancel.
    Script endless = stream({openAIEvent("a"), openAIEvent("b")}, Script::End::stall);
    server.route("/v1/chat/completions", endless);

    QNetworkAccessManager session;
    const auto prepared = std::get<PreparedRequest>(LLMRequests::prepare(
        {WireMessage{QStringLiteral("user"), QStringLiteral("Hi"), {}}}, {server.origin() + QStringLiteral("/v1"), {}, {}, {}, {}}));
    LLMReply reply(prepared.format);
    // A chunk adds the flag's value, 0 before the cancel and 1 after it, while an end signal
    // counts whenever it comes, even from inside cancel().
    int signalsAfterCancel = 0;
    QString text;
    bool cancelled = false;
    QObject::connect(&reply, &LLMReply::chunk, [&](const QString &chunk) {
        text += chunk;
        signalsAfterCancel += cancelled;
    });
    QObject::connect(&reply, &LLMReply::finished, [&] { ++signalsAfterCancel; });
    QObject::connect(&reply, &LLMReply::failed, [&] { ++signalsAfterCancel; });
    reply.start(session, prepared.request, prepared.body);
    ASSERT_TRUE(waitUntil([&] { return text == QStringLiteral("ab"); }));
    reply.cancel();
    cancelled = true;
    // The reply and the session are both still alive at this point, so the close is not merely the
    // result of their destruction.
    EXPECT_TRUE(waitUntil([&] { return server.closedByClient() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(signalsAfterCancel, 0);
}

// A fast server's whole reply can be waiting unread when its connection
// finishes (Qt does not hold every body to the read buffer's size). It is
// still handed on a slice a turn of the event loop, never in one go that
// would keep a click on Stop waiting until the end: no event the program
// handles brings more than a slice of it.
TEST(LLMReplyTest, AReplyWaitingWholeAtTheEndIsStillReadASliceATurn)
{
    // Installed on the application object, the filter runs before an event reaches its receiver,
    // so resetting there makes inTurn the amount of text handed on since the latest event began.
    // Returning false lets the event go on to its receiver.
    struct EventTurns : QObject {
        qsizetype inTurn = 0;
        qsizetype largest = 0;
        bool eventFilter(QObject *, QEvent *) override
        {
            inTurn = 0;
            return false;
        }
        void take(qsizetype characters)
        {
            inTurn += characters;
            largest = std::max(largest, inTurn);
        }
    } turns;

    // Lines of words, each event's content in JSON with its line feeds escaped.
    const QByteArray line = "lorem ipsum dolor sit amet, consectetur adipiscing elit";
    // The line has 55 characters and its line feed is one more once decoded, though it takes two
    // bytes in the JSON. That makes 56 * 18 = 1008 characters an event, and 1,512,000 over the
    // 1500 events.
    const qsizetype perEvent = (line.size() + 1) * 18;
    QList<QByteArray> pieces;
    for (int i = 0; i < 1500; ++i)
        pieces << openAIEvent((line + "\\n").repeated(18));
    pieces << "data: [DONE]\n\n";
    // Joined into a single piece and sent without chunk framing, so that the server does not pace
    // the body and much of it can be waiting at once.
    Script script = stream({pieces.join()});
    script.chunked = false;
    script.untilClose = true;
    LoopbackHttpServer server;
    server.route("/v1/chat/completions", script);

    QNetworkAccessManager session;
    const auto prepared = std::get<PreparedRequest>(LLMRequests::prepare(
        {WireMessage{QStringLiteral("user"), QStringLiteral("Hi"), {}}}, {server.origin() + QStringLiteral("/v1"), {}, {}, {}, {}}));
    LLMReply reply(prepared.format);
    Outcome outcome;
    qsizetype characters = 0;
    QObject::connect(&reply, &LLMReply::chunk, [&](const QString &text) {
        characters += text.size();
        turns.take(text.size());
    });
    QObject::connect(&reply, &LLMReply::finished, [&] { outcome.finished = true; });
    QObject::connect(&reply, &LLMReply::failed, [&](const LLMError &error) { outcome.error = error; });
    // The filter is on only while the reply runs and comes off before the checks.
    qApp->installEventFilter(&turns);
    reply.start(session, prepared.request, prepared.body);
    EXPECT_TRUE(waitUntil([&] { return outcome.done(); }, 60000));
    qApp->removeEventFilter(&turns);
    EXPECT_TRUE(outcome.finished);
    // Reading in slices must not lose or repeat text, including what was still unread when the
    // connection finished.
    EXPECT_EQ(characters, 1500 * perEvent);
    // Characters may be held against a limit in bytes because the text is plain ASCII: each
    // character takes at least one byte of the body, so a slice cannot yield more characters than
    // it has bytes.
    EXPECT_LE(turns.largest, LLMReply::readSliceBytes);
}
