#include "document/RTFPlainText.h"

#include <gtest/gtest.h>

TEST(RTFPlainTextTest, PlainCharacters)
{
    const struct
    {
        const char *rtf;
        const char *text;
    } cases[] = {
        {R"({\rtf1 Hello})", "Hello"},
        {R"({\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;}{\colortbl;\red0\green0\blue0;}\f0 Body})", "Body"},
        {R"({\rtf1 a\par b\line c\tab d})", "a\nb\nc\td"},
        {R"({\rtf1 \{braces\} and \\ backslash})", "{braces} and \\ backslash"},
        {R"({\rtf1 caf\'e9 \'80 \'93q\'94})", "caf\u00e9 \u20ac \u201cq\u201d"},
        {R"({\rtf1\uc1 \u8364? and \uc0\u8212 dash})", "\u20ac and \u2014dash"},
        {R"({\rtf1 \u-3913 ?x})", "\uf0b7x"},
        {R"({\rtf1 keep{\*\unknowndest drop this}{\info{\title T}} kept})", "keep kept"},
        {R"({\rtf1 {\b bold} {\i italic}})", "bold italic"},
        {R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})", "\u2014\u2013\u2022\u2018\u2019\u201c\u201d"},
        {R"({\rtf1 unbalanced {group)", "unbalanced group"},
        {R"({\rtf1 trailing backslash\)", "trailing backslash"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RTFPlainText::read(QByteArray(c.rtf)), QString::fromUtf8(c.text)) << c.rtf;
}

TEST(RTFPlainTextTest, NotRTF)
{
    EXPECT_FALSE(RTFPlainText::read(QByteArray("plain text")));
    EXPECT_FALSE(RTFPlainText::read(QByteArray()));
    EXPECT_FALSE(RTFPlainText::read(QByteArray("{\\rtx")));
}
