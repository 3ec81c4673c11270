#include "document/InlineHtmlComment.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <optional>

// Whether a caret stands inside an HTML comment among a line's words is the
// parser's word: a comment it reads as code, as text or as a block of raw
// HTML of its own is none of these.
TEST(InlineHtmlCommentTest, ACaretIsInsideACommentWhereTheParserReadsOne)
{
    struct Case {
        const char *what;
        // The caret stands where "^" is; the comment found, if any, is
        // between "[" and "]" (both taken out with the caret).
        QString marked;
    };
    const Case cases[] = {
        {"in its middle", QStringLiteral("Para [<!-- a ^note -->] end.")},
        {"just after its \"<!--\"", QStringLiteral("Para [<!--^ a note -->] end.")},
        {"inside its \"<!--\"", QStringLiteral("Para [<^!-- a note -->] end.")},
        {"just before its \"-->\"", QStringLiteral("Para [<!-- a note ^-->] end.")},
        {"inside its \"-->\"", QStringLiteral("Para [<!-- a note --^>] end.")},
        {"an empty comment", QStringLiteral("Para [<!--^-->] end.")},
        {"at the end of its line", QStringLiteral("Para [<!-- a ^note -->]\n")},
        {"over two lines of a quote", QStringLiteral("> Para [<!-- a\n> no^te -->] end.")},
        {"in a heading", QStringLiteral("# Title [<!-- ^a -->] more\n")},
        {"in a table cell", QStringLiteral("| a [<!-- ^n -->] | b |\n|---|---|\n| 1 | 2 |\n")},
        {"the second of two", QStringLiteral("A <!-- one --> b [<!-- ^two -->] c.")},
        {"just before it", QStringLiteral("Para ^<!-- a note --> end.")},
        {"just after it", QStringLiteral("Para <!-- a note -->^ end.")},
        {"between two", QStringLiteral("A <!-- one --> b^ <!-- two --> c.")},
        {"after a \"<!--\" never closed", QStringLiteral("Para <!-- a ^note\n\nNext -->.")},
        {"in a code span", QStringLiteral("Run `<!-- a ^b -->` now.")},
        {"in a comment block", QStringLiteral("<!-- a ^note -->\n\nPara.")},
        {"in a fenced code block", QStringLiteral("```\nx <!-- a ^b --> y\n```\n")},
        {"holding \"--\", which no comment does", QStringLiteral("Para <!-- a -- ^b --> end.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString text = c.marked;
        const int caret = int(text.indexOf(QLatin1Char('^')));
        text.remove(caret, 1);
        const int open = int(text.indexOf(QLatin1Char('[')));
        std::optional<TextRange> expected;
        int at = caret;
        if (open >= 0) {
            text.remove(open, 1);
            const int close = int(text.indexOf(QLatin1Char(']')));
            text.remove(close, 1);
            expected = TextRange{open, close - open};
            at = caret > open ? caret - 1 : caret;
        }
        const std::optional<TextRange> found = InlineHtmlComment::around(text, at);
        EXPECT_EQ(found.has_value(), expected.has_value()) << qPrintable(text);
        if (found && expected) {
            EXPECT_EQ(found->location, expected->location);
            EXPECT_EQ(found->length, expected->length);
        }
    }
}
