#include "document/LineEnds.h"
#include "document/MarkdownDocument.h"

#include <gtest/gtest.h>

#include <variant>

using LineEnds::Style;

TEST(LineEndsTest, AFileUsesCarriageReturnsOnlyWhenEveryBreakHasOne)
{
    const struct
    {
        const char *text;
        Style style;
    } cases[] = {
        {"", Style::lineFeed},
        {"one line", Style::lineFeed},
        {"a\nb\n", Style::lineFeed},
        {"a\r\nb\r\n", Style::carriageReturnLineFeed},
        {"a\r\nb", Style::carriageReturnLineFeed},
        {"a\r\nb\nc\r\n", Style::lineFeed},
        {"a\rb\r\n", Style::lineFeed},
        {"a\r\nb\r", Style::lineFeed},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LineEnds::of(QString::fromUtf8(c.text)), c.style);
    }
}

// New breaks (typed, pasted, inserted by an answer) take the file's line
// end; a file's own text, untouched, goes back byte for byte whatever it
// uses.
TEST(LineEndsTest, NewBreaksTakeTheFilesLineEndAndUntouchedFilesRoundTrip)
{
    const struct
    {
        const char *name;
        QByteArray file;
        // What the editor makes of the file's text, as typed into.
        QString edited;
        QByteArray written;
    } cases[] = {
        {"untouched CRLF", "# T\r\n\r\nbody\r\n", QString(), "# T\r\n\r\nbody\r\n"},
        {"untouched mix", "a\r\nb\nc\rd\r\n", QString(), "a\r\nb\nc\rd\r\n"},
        {"untouched LF", "a\nb\n", QString(), "a\nb\n"},
        {"Enter typed into CRLF", "a\r\nb\r\n", QStringLiteral("a\r\nnew\nb\r\n\n"), "a\r\nnew\r\nb\r\n\r\n"},
        {"Enter before a line's CR", "a\r\nb\r\n", QStringLiteral("a\n\r\nb\r\n"), "a\r\n\r\nb\r\n"},
        {"answer inserted at the start", "a\r\n", QStringLiteral("x\ny\na\r\n"), "x\r\ny\r\na\r\n"},
        {"Enter typed into a mix", "a\r\nb\n", QStringLiteral("a\r\nnew\nb\n"), "a\r\nnew\nb\n"},
        {"Enter typed into LF", "a\n", QStringLiteral("a\nb\n"), "a\nb\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = MarkdownDocument::fromData(c.file);
        ASSERT_TRUE(std::holds_alternative<MarkdownDocument>(read));
        const QString content = std::get<MarkdownDocument>(read).content;
        const Style style = LineEnds::of(content);
        MarkdownDocument saved;
        saved.content = LineEnds::forFile(c.edited.isNull() ? content : c.edited, style);
        const auto bytes = saved.data();
        ASSERT_TRUE(std::holds_alternative<QByteArray>(bytes));
        EXPECT_EQ(std::get<QByteArray>(bytes), c.written);
    }
}

TEST(LineEndsTest, ATextThatNeedsNothingIsNotCopied)
{
    const QString crlf = QString::fromUtf8("a\r\nb\r\n");
    EXPECT_TRUE(LineEnds::forFile(crlf, Style::carriageReturnLineFeed).isSharedWith(crlf));
    const QString lf = QString::fromUtf8("a\nb\n");
    EXPECT_TRUE(LineEnds::forFile(lf, Style::lineFeed).isSharedWith(lf));
}
