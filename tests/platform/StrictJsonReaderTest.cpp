/*
 * Checks that the JSON reader decodes valid strings exactly and refuses malformed ones. Both tests
 * go through one helper that reads a single string and requires the input to end there.
 */
#include "platform/StrictJsonReader.h"

#include <gtest/gtest.h>

namespace {

// Gives nullopt both when the string is refused and when anything follows its closing quote.
std::optional<QString> readString(const QByteArray &json)
{
    StrictJsonReader reader(json);
    QString out;
    if (!reader.string(out) || !reader.atEnd())
        return std::nullopt;
    return out;
}

} // namespace

// Strings are scanned in blocks; a special byte must be found wherever it falls
// in a block, and a run's bytes must come through whole on either side of it.
TEST(StrictJsonReaderTest, SpecialBytesAreFoundAtEveryPosition)
{
    for (int at = 0; at < 40; ++at) {
        const QByteArray before(at, 'a');
        // The tail is 31 to 37 bytes long, so its end also falls at varying places in a block.
        const QByteArray after(37 - at % 7, 'z');
        const QString plainBefore = QString::fromLatin1(before);
        const QString plainAfter = QString::fromLatin1(after);

        EXPECT_EQ(readString('"' + before + "\\n" + after + '"'), plainBefore + u'\n' + plainAfter) << at;
        // Two escapes in one string, the second as the last thing before the closing quote, check
        // that scanning resumes properly after the first.
        EXPECT_EQ(readString('"' + before + "\\\"" + after + "\\u00e9\""), plainBefore + u'"' + plainAfter + u'\u00e9') << at;
        // Two raw UTF-8 bytes must become one character, even where a block boundary would part
        // them.
        EXPECT_EQ(readString('"' + before + "\xc3\xa9" + after + '"'), plainBefore + u'\u00e9' + plainAfter) << at;
        EXPECT_EQ(readString('"' + before + "\"" + after), std::nullopt) << at; // text after the string
        // JSON allows control characters in a string only as escapes, so a raw tab or 0x1f is
        // refused, also after an earlier valid escape.
        EXPECT_EQ(readString('"' + before + '\t' + after + '"'), std::nullopt) << at;
        EXPECT_EQ(readString('"' + before + "\\n" + after + '\x1f' + '"'), std::nullopt) << at;
        EXPECT_EQ(readString('"' + before + "\\n" + after), std::nullopt) << at; // never closed
        // The input ends right after the backslash, so there is no escape letter to read.
        EXPECT_EQ(readString('"' + before + "\\"), std::nullopt) << at;
    }
}

TEST(StrictJsonReaderTest, EscapesAndEncodingTable)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        // nullopt means refused. The empty row expects a present but empty string, which keeps
        // success and failure apart.
        std::optional<QString> read;
    };
    const Case cases[] = {
        {"every short escape", R"("\"\\\/\b\f\n\r\t")", QStringLiteral("\"\\/\b\f\n\r\t")},
        {"surrogate pair", R"("\ud83d\ude00")", QString::fromUtf8("\xf0\x9f\x98\x80")},
        {"lone high surrogate", R"("\ud83d")", std::nullopt},
        {"lone low surrogate", R"("\ude00")", std::nullopt},
        {"unknown escape", R"("\x41")", std::nullopt},
        {"short \\u", R"("\u00e")", std::nullopt},
        {"DEL and bytes over 0x7f stay text", "\"\x7f\xe2\x82\xac\"", QString::fromUtf8("\x7f\xe2\x82\xac")},
        {"invalid UTF-8", "\"abc\xff\"", std::nullopt},
        {"empty", R"("")", QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readString(c.json), c.read) << c.name;
}
