/*
 * Checks how a text's line-end style is found and how breaks are converted between a file's form
 * and the editor's. The round trip decodes bytes to a document, takes the style from its content,
 * converts the untouched or edited text with that style, and encodes it again to compare bytes.
 * The style has to be taken before any edit, because new breaks arrive as bare "\n" and would make
 * a CRLF text look mixed.
 */
#include "document/LineEnds.h"
#include "document/MarkdownDocument.h"

#include <gtest/gtest.h>

#include <variant>

using LineEnds::Style;

TEST(LineEndsTest, AFileUsesOneKindOfLineEndOnlyWhenEveryBreakIsOfIt)
{
    const struct
    {
        const char *text;
        // lineFeed is also the answer for a text with no break and for a mixed one, however the
        // counts fall: "a\r\nb\nc\r\n" has two CRLF against one LF and still expects lineFeed.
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
        {"a\rb\r", Style::carriageReturn},
        {"a\rb", Style::carriageReturn},
        {"a\rb\nc", Style::lineFeed},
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
        // The exact bytes expected on saving. In "Enter before a line's CR", the typed "\n"
        // becomes "\r\n" while the "\r\n" after it stays whole, so no "\r" is doubled.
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
        {"untouched CR", "# T\r\rbody\r", QString(), "# T\r\rbody\r"},
        {"Enter typed into CR", "a\rb\r", QStringLiteral("a\nnew\nb\n\n"), "a\rnew\rb\r\r"},
        {"answer inserted into CR", "a\r", QStringLiteral("a\n\nx\n\ny\n"), "a\r\rx\r\ry\r"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto read = MarkdownDocument::fromData(c.file);
        ASSERT_TRUE(std::holds_alternative<MarkdownDocument>(read));
        const QString content = std::get<MarkdownDocument>(read).content;
        const Style style = LineEnds::of(content);
        // The editor holds a file's "\r" line ends as "\n", one for one.
        EXPECT_EQ(LineEnds::forEditor(content, style).size(), content.size());
        // Only a pure CR file loses its "\r" in the editor. A mixed one counts as lineFeed and
        // keeps them, hence the second half of the condition.
        EXPECT_EQ(LineEnds::forEditor(content, style).contains(QLatin1Char('\r')),
                  style == Style::carriageReturnLineFeed || (style == Style::lineFeed && content.contains(QLatin1Char('\r'))));
        MarkdownDocument saved;
        // A null edited text, not merely an empty one, marks the file as untouched.
        saved.content = LineEnds::forFile(c.edited.isNull() ? content : c.edited, style);
        const auto bytes = saved.data();
        ASSERT_TRUE(std::holds_alternative<QByteArray>(bytes));
        EXPECT_EQ(std::get<QByteArray>(bytes), c.written);
    }
}

TEST(LineEndsTest, ATextThatNeedsNothingIsNotCopied)
{
    const QString crlf = QString::fromUtf8("a\r\nb\r\n");
    // Equal text is not enough here: isSharedWith holds only while both strings use the same data
    // block, so a rebuilt string would fail.
    EXPECT_TRUE(LineEnds::forFile(crlf, Style::carriageReturnLineFeed).isSharedWith(crlf));
    const QString lf = QString::fromUtf8("a\nb\n");
    EXPECT_TRUE(LineEnds::forFile(lf, Style::lineFeed).isSharedWith(lf));
    EXPECT_TRUE(LineEnds::forEditor(lf, Style::carriageReturn).isSharedWith(lf));
}
