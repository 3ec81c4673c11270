/*
 * Checks that SSEParser finds the same events however the bytes of a stream are cut up. feed()
 * takes the next bytes, appends completed events to the caller's list and returns false once an
 * event grows past the limit; finish() marks a clean end and dispatches what is still pending.
 * Most bodies therefore run through many different cuts, while the size limit has cases of its
 * own.
 */
#include "ai/engine/SSEParser.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// The cuts are ascending offsets into the body: {10} feeds bytes 0 to 9 and then the rest. Without
// a clean end finish() is not called, as for a reply that broke off.
QList<SSEEvent> parseInPieces(const QByteArray &body, const QList<qsizetype> &cuts, bool cleanEnd = true)
{
    SSEParser parser;
    QList<SSEEvent> events;
    qsizetype from = 0;
    for (const qsizetype cut : cuts) {
        EXPECT_TRUE(parser.feed(QByteArrayView(body).sliced(from, cut - from), events));
        from = cut;
    }
    EXPECT_TRUE(parser.feed(QByteArrayView(body).sliced(from), events));
    if (cleanEnd) {
        EXPECT_TRUE(parser.finish(events));
    }
    return events;
}

// The same body fed whole, byte by byte and in random pieces.
void expectEveryCutGives(const QByteArray &body, const QList<SSEEvent> &expected)
{
    EXPECT_EQ(parseInPieces(body, {}), expected) << body.toStdString();
    // Every offset inside the body becomes a cut, including the one between "\r" and "\n". Such a
    // pair must still count as one line break, as two would end an event early.
    QList<qsizetype> everyByte;
    for (qsizetype i = 1; i < body.size(); ++i)
        everyByte.append(i);
    EXPECT_EQ(parseInPieces(body, everyByte), expected) << body.toStdString();
    // The fixed seed gives the same cuts on every run, so a failure can be repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 20; ++round) {
        QList<qsizetype> cuts;
        for (qsizetype at = 0; at < body.size();) {
            // Pieces are 1 to 7 bytes long, since bounded(7) gives 0 to 6. An offset at or past
            // the end is dropped, because the last feed takes the remainder anyway.
            at += 1 + random.bounded(7);
            if (at < body.size())
                cuts.append(at);
        }
        EXPECT_EQ(parseInPieces(body, cuts), expected) << body.toStdString();
    }
}

SSEEvent data(const QByteArray &text, const QByteArray &type = {})
{
    return SSEEvent{type, text};
}

} // namespace

TEST(SSEParserTest, FramingTable)
{
    const struct {
        QByteArray body;
        QList<SSEEvent> events;
    } rows[] = {
        {"data: a\n\ndata: b\n\n", {data("a"), data("b")}},
        {"data: a\r\n\r\ndata: b\r\n\r\n", {data("a"), data("b")}},
        {"data: a\r\rdata: b\r\r", {data("a"), data("b")}},
        {"data: a\r\n\ndata: b\n\r\n", {data("a"), data("b")}},
        // Data lines join with "\n"; only one space after the colon goes.
        {"data: one\ndata:two\ndata:  three\n\n", {data("one\ntwo\n three")}},
        {": keep-alive\n\ndata: x\n: note\n\n", {data("x")}},
        {"event: content_block_delta\ndata: {}\n\n", {data("{}", "content_block_delta")}},
        // A blank line without data dispatches nothing; "data" alone is data.
        {"event: ping\n\ndata\n\ndata:\n\n", {data(""), data("")}},
        {"id: 3\nretry: 10\nfoo: bar\ndata: y\n\n", {data("y")}},
        // A clean end dispatches the last event without its blank line.
        {"data: a\n\ndata: last", {data("a"), data("last")}},
        {"\xEF\xBB\xBF" "data: bom\n\n", {data("bom")}},
        // A character split between reads is whole in its event.
        {"data: caf\xC3\xA9 \xF0\x9F\x98\x80\n\n", {data("caf\xC3\xA9 \xF0\x9F\x98\x80")}},
        {"{\"not\":\"sse\"}\n{\"x\":1}\n", {}},
    };
    for (const auto &row : rows)
        expectEveryCutGives(row.body, row.events);
    // Offset 10 falls between the two bytes of "é", so the text must be decoded from the whole
    // event and not piece by piece.
    EXPECT_EQ(parseInPieces("data: caf\xC3\xA9\n\n", {10}).first().text(), QStringLiteral(u"café"));
}

TEST(SSEParserTest, AFailedReplyDispatchesNoUnfinishedEvent)
{
    // "half" has no blank line after it. With finish() it would be dispatched like "last" in the
    // table above; without it, it is dropped.
    EXPECT_EQ(parseInPieces("data: a\n\ndata: half", {}, false), QList<SSEEvent>{data("a")});
}

TEST(SSEParserTest, AnEventPastTheLimitStopsTheParser)
{
    // The limit is inclusive: data of exactly this size still passes.
    const QByteArray limit(SSEParser::maxEventBytes, 'x');
    {
        SSEParser parser;
        QList<SSEEvent> events;
        EXPECT_TRUE(parser.feed("data: " + limit + "\n\n", events));
        ASSERT_EQ(events.size(), 1);
        EXPECT_EQ(events[0].data.size(), SSEParser::maxEventBytes);
    }
    {
        // Over the limit across two data lines, fed in pieces.
        SSEParser parser;
        QList<SSEEvent> events;
        // With an even limit the two halves fill it exactly, and the newline that joins them goes
        // one byte over, so that newline counts as well.
        const QByteArray body = "data: " + limit.first(limit.size() / 2) + "\ndata: " + limit.first(limit.size() / 2) + "\n\n";
        bool accepted = true;
        for (qsizetype at = 0; at < body.size() && accepted; at += 4096)
            accepted = parser.feed(QByteArrayView(body).sliced(at, std::min<qsizetype>(4096, body.size() - at)), events);
        EXPECT_FALSE(accepted);
        EXPECT_TRUE(parser.hasOverflowed());
        // The event that was too large is not handed out in part either.
        EXPECT_TRUE(events.isEmpty());
    }
    {
        // One endless line with no break is refused too.
        SSEParser parser;
        QList<SSEEvent> events;
        bool accepted = true;
        const QByteArray piece(65536, 'y');
        // The loop offers at most 200 times 65536 bytes, about 13 million, so it ends even if
        // nothing is refused. The refusal has to come while the line is still open, as no line
        // break ever arrives.
        for (int i = 0; i < 200 && accepted; ++i)
            accepted = parser.feed(piece, events);
        EXPECT_FALSE(accepted);
    }
}
