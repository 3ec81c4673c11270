/*
 * Checks which highlighting role wins at each character of a Markdown text. The paint helper
 * replays the operations from MarkdownPatterns::paintOps onto strings as long as the input, one
 * letter per UTF-16 unit, so an expected result can be written under its source and read column by
 * column. One table covers the constructs in isolation and in combination, and a separate test
 * covers unusual line ends.
 */
#include "editor/MarkdownPatterns.h"

#include <gtest/gtest.h>

using MarkdownPatterns::PaintOp;
using MarkdownPatterns::Role;

namespace {

// The role that wins at each code unit ('.' none), with 'B' where the bold font applies.
struct Painted
{
    QString roles;
    QString bold;
    // 'S' where the text is struck through and '.' elsewhere.
    QString strike;
};

// Every role needs a letter of its own, or two roles would look alike in the expected strings.
QChar letterOf(Role role)
{
    switch (role) {
    case Role::heading: return QLatin1Char('H');
    case Role::bold: return QLatin1Char('b');
    case Role::italic: return QLatin1Char('i');
    case Role::code: return QLatin1Char('c');
    case Role::link: return QLatin1Char('l');
    case Role::listMarker: return QLatin1Char('m');
    case Role::blockquote: return QLatin1Char('q');
    case Role::keyword: return QLatin1Char('k');
    case Role::string: return QLatin1Char('s');
    case Role::comment: return QLatin1Char('/');
    case Role::special: return QLatin1Char('!');
    }
    // A role without a case shows up as '?', a mark that no expected string contains, so the
    // comparison fails visibly.
    return QLatin1Char('?');
}

// Applies the operations in list order, so a later one overwrites the role of an earlier one. The
// bold and strike marks are only ever added: in "## A **b**" the heading sets all ten B marks and
// the bold span changes just the last five roles.
Painted paint(const QString &text)
{
    Painted painted{QString(text.size(), QLatin1Char('.')), QString(text.size(), QLatin1Char('.')),
                    QString(text.size(), QLatin1Char('.'))};
    for (const PaintOp &op : MarkdownPatterns::paintOps(text)) {
        for (int i = op.start; i < op.start + op.length; ++i) {
            painted.roles[i] = letterOf(op.role);
            if (op.boldFont)
                painted.bold[i] = QLatin1Char('B');
            if (op.strikethrough)
                painted.strike[i] = QLatin1Char('S');
        }
    }
    return painted;
}

struct Case
{
    const char *text;
    const char *roles;
    // Null means the row doesn't check this string; a row that gives strike alone must pass
    // nullptr here.
    const char *bold = nullptr;
    const char *strike = nullptr;
};

} // namespace

TEST(MarkdownPatternsTest, InputsToPaintedRoles)
{
    // Several rows guard boundaries. "#tag" without a space is a tag and no heading, bold does not
    // run across a line feed while an HTML comment does, and a list marker colours the marker
    // without its text. In a tag the keyword role is the base, with attribute names and quoted
    // values painted over it.
    const Case cases[] = {
        // headings: whole line, bold; inline constructs win over it
        {"# Title", "HHHHHHH", "BBBBBBB"},
        {"## A **b**", "HHHHHbbbbb", "BBBBBBBBBB"},
        {"#tag here", "iiii....."},
        {"text #tag/x_1 end", ".....iiiiiiii...."},
        {"a**b**c", ".bbbbb.", ".BBBBB."},
        {"__u__", "bbbbb", "BBBBB"},
        {"x *it* y", "..iiii..", "........"},
        {"x _it_ y", "..iiii.."},
        {"**a\nb**", "......."},
        {"`code` x", "cccccc.."},
        {"```js", "ccccc"},
        {"[t](u)", "llllll"},
        {"![alt](p.png)", "lllllllllllll"},
        {"- item", "m....."},
        {"  12. x", "..mmm.."},
        {"- [x] done", "m.mmm....."},
        {"> quote", "qq....."},
        {"---", "///"},
        {"[PageBreak]", "!!!!!!!!!!!", "BBBBBBBBBBB"},
        {"~~gone~~", "////////", nullptr, "SSSSSSSS"},
        {"a | b", "..m.."},
        {"[[Note|label]]", "llllllllllllll"},
        {"![[Embed]]", "!!!!!!!!!!"},
        {"<b>", "kkk"},
        {"<a href=\"x\" title='y'>", "kkkllllksssklllllksssk"},
        {"<!-- a\nb -->", "////////////"},
        {"<p style=\"color: red\">", "kkklllllkslllllssssssk"},
        {"&amp; &#38;", "!!!!!.!!!!!"},
    };
    for (const Case &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        const Painted painted = paint(text);
        EXPECT_EQ(painted.roles, QString::fromUtf8(c.roles));
        if (c.bold)
            EXPECT_EQ(painted.bold, QString::fromUtf8(c.bold));
        if (c.strike)
            EXPECT_EQ(painted.strike, QString::fromUtf8(c.strike));
    }
}

TEST(MarkdownPatternsTest, LineAnchorsHonourEveryLineEnd)
{
    // CRLF and U+2028 end lines for headings and fences alike.
    const QString text = QString::fromUtf8("# A\r\n```\r\nx\u2028# B");
    const Painted painted = paint(text);
    EXPECT_EQ(painted.roles.left(3), QStringLiteral("HHH"));
    EXPECT_EQ(painted.roles.mid(5, 3), QStringLiteral("ccc"));
    EXPECT_EQ(painted.roles.right(3), QStringLiteral("HHH"));
}
