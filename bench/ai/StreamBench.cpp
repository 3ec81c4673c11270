// Reading streamed chat replies: the event-stream framing alone, a long
// OpenAI-compatible reply through framing and reader in the uneven pieces a
// network delivers, and one very large event.
#include "ai/engine/SSEParser.h"
#include "ai/engine/StreamReaders.h"

#include <QRandomGenerator>

#include <benchmark/benchmark.h>

namespace {

constexpr int eventCount = 100000;

// ~18 MB of OpenAI-compatible chunk events with varied content.
const QByteArray &openAIBody()
{
    // Built on the first call and shared by the framing and random-piece benchmarks. Both fetch it
    // before their timing loop, so building it is not measured, and the fixed seed gives the same
    // choice of words on each run.
    static const QByteArray body = [] {
        QByteArray text;
        QRandomGenerator random(11);
        // The last two entries are JSON escapes: a backslash followed by n or by a quote. A raw
        // newline would break the data line and a raw quote would end the JSON string early.
        const char *words[] = {"the", "model", "streams", "tokens", "quickly", "über", "naïve", "日本", "\\n", "\\\""};
        for (int i = 0; i < eventCount; ++i) {
            QByteArray content;
            const int wordCount = 1 + int(random.bounded(3));
            for (int w = 0; w < wordCount; ++w)
                content += QByteArray(" ") + words[random.bounded(int(std::size(words)))];
            text += R"(data: {"id":"chatcmpl-9a8b7c6d5e4f","object":"chat.completion.chunk",)"
                    R"("model":"qwen2.5-coder-32b","choices":[{"index":0,)"
                    R"("delta":{"content":")" + content + R"("},"finish_reason":null}]})" "\n\n";
        }
        text += "data: [DONE]\n\n";
        return text;
    }();
    return body;
}

QList<qsizetype> randomPieces(qsizetype size, int maxPiece, quint32 seed)
{
    QList<qsizetype> pieces;
    QRandomGenerator random(seed);
    for (qsizetype at = 0; at < size;) {
        // bounded() excludes its limit, so a piece is 1 to maxPiece bytes and the loop always
        // advances. The last piece is cut to what remains, so the pieces add up to exactly size.
        const qsizetype piece = std::min<qsizetype>(1 + random.bounded(maxPiece), size - at);
        pieces.append(piece);
        at += piece;
    }
    return pieces;
}

void BM_SSEFraming(benchmark::State &state)
{
    const QByteArray &body = openAIBody();
    qsizetype events = 0;
    for (auto _ : state) {
        // A fresh parser for each pass keeps buffered state from leaking into the next.
        SSEParser parser;
        QList<SSEEvent> out;
        for (qsizetype at = 0; at < body.size(); at += 65536) {
            parser.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(65536, body.size() - at)), out);
            events += out.size();
            out.clear();
        }
        parser.finish(out);
    }
    benchmark::DoNotOptimize(events);
    state.SetBytesProcessed(state.iterations() * body.size());
}
BENCHMARK(BM_SSEFraming)->Unit(benchmark::kMillisecond);

void BM_OpenAIReplyInRandomPieces(benchmark::State &state)
{
    const QByteArray &body = openAIBody();
    // Cut before timing starts, at byte positions that can fall inside a UTF-8 character or
    // between the two newlines ending an event.
    const QList<qsizetype> pieces = randomPieces(body.size(), 4096, 5);
    qsizetype characters = 0;
    for (auto _ : state) {
        SSEParser parser;
        QList<SSEEvent> out;
        qsizetype at = 0;
        for (const qsizetype piece : pieces) {
            parser.feed(QByteArrayView(body).sliced(at, piece), out);
            at += piece;
            for (const SSEEvent &event : out) {
                const StreamStep step = StreamReaders::readOpenAICompatible(event);
                if (step.chunk)
                    characters += step.chunk->size();
            }
            out.clear();
        }
        parser.finish(out);
    }
    benchmark::DoNotOptimize(characters);
    // One pass counts 100,000 chunk events plus the closing [DONE], so 100,001 items.
    state.SetItemsProcessed(state.iterations() * (eventCount + 1));
    state.counters["MB"] = double(body.size()) / 1e6;
}
BENCHMARK(BM_OpenAIReplyInRandomPieces)->Unit(benchmark::kMillisecond);

void BM_OneLargeEventIn64BytePieces(benchmark::State &state)
{
    // The payload alone is exactly maxEventBytes long; the field name and the newlines come on
    // top. The blank line that ends the event is complete only with the body's last byte.
    const QByteArray body = "data: " + QByteArray(SSEParser::maxEventBytes, 'x') + "\n\n";
    qsizetype size = 0;
    for (auto _ : state) {
        SSEParser parser;
        QList<SSEEvent> out;
        for (qsizetype at = 0; at < body.size(); at += 64)
            parser.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(64, body.size() - at)), out);
        // value(0) gives a default event if the list is empty, where indexing would be out of
        // range.
        size += out.value(0).data.size();
    }
    benchmark::DoNotOptimize(size);
}
BENCHMARK(BM_OneLargeEventIn64BytePieces)->Unit(benchmark::kMillisecond);

} // namespace
