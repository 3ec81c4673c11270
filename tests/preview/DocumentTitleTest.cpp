/*
 * Checks how a title is drawn from a document's text and made fit for a file name. A heading near
 * the top wins over plain text, the first usable plain line is the fallback, and Untitled is the
 * last resort. The chosen text then loses its markers and certain punctuation and is cut to 50
 * characters, at a blank where there is one. The table covers these steps together; the later
 * tests cover CRLF text, combined characters and a very long first line.
 */
#include "preview/DocumentTitle.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct TitleCase
{
    const char *name;
    QString text;
    QString title;
};

QString lines(int count, const QString &line)
{
    QStringList result;
    for (int i = 0; i < count; ++i)
        result << line;
    return result.join(u'\n');
}

} // namespace

TEST(DocumentTitleTest, ExtractsTitles)
{
    // Without the number sign and blank the heading has 59 characters. The first 50 end with the
    // blank after the first "again", so the title keeps 49.
    const QString sixtyCharacterHeading =
        QStringLiteral("# The quick brown fox jumps over the lazy dog again and again");
    const QString sixtyLetters = QString(60, u'w');

    const TitleCase cases[] = {
        {"empty", QString(), QStringLiteral("Untitled")},
        {"level-1 heading", QStringLiteral("# My Notes\nbody"), QStringLiteral("My Notes")},
        {"underscores become blanks", QStringLiteral("# My_Notes"), QStringLiteral("My Notes")},
        {"bold markers removed", QStringLiteral("# A **bold** word"), QStringLiteral("A bold word")},
        {"slash, colon and question mark removed", QStringLiteral("# What/when: why?"), QStringLiteral("Whatwhen why")},
        {"heading below a plain line wins", QStringLiteral("plain line\n\n### Deep heading"), QStringLiteral("Deep heading")},
        {"front matter skipped for a heading", QStringLiteral("---\ntitle: Meta\n---\n# Real"), QStringLiteral("Real")},
        {"front matter entry as fallback", QStringLiteral("---\ntitle: Meta\n---\ntext"), QStringLiteral("title Meta")},
        {"heading on line 51 not found", lines(50, QString()) + QStringLiteral("\n# Late"), QStringLiteral("Untitled")},
        {"heading on line 50 found", lines(49, QString()) + QStringLiteral("\n# Late"), QStringLiteral("Late")},
        {"fallback before a late heading", QStringLiteral("first\n") + lines(50, QString()) + QStringLiteral("\n# Late"),
         QStringLiteral("first")},
        {"fences, empty lines and tags only", QStringLiteral("\n```\n#tag\n```\n\n#another"), QStringLiteral("Untitled")},
        {"lines inside fences are examined", QStringLiteral("```\ncode line\n```"), QStringLiteral("code line")},
        {"seven number signs is no heading", QStringLiteral("####### Seven\nplain"), QStringLiteral("plain")},
        {"no blank after the signs is no heading", QStringLiteral("#Tag\nplain"), QStringLiteral("plain")},
        {"long heading cut at a word", sixtyCharacterHeading,
         QStringLiteral("The quick brown fox jumps over the lazy dog again")},
        {"single long word cut at 50", QStringLiteral("# ") + sixtyLetters, QString(50, u'w')},
        {"only dots", QStringLiteral("# ..."), QStringLiteral("Untitled")},
        {"only removed characters", QStringLiteral("# ***???"), QStringLiteral("Untitled")},
        {"leading blanks and tabs trimmed", QStringLiteral(" \t# Indented  Title \t"), QStringLiteral("Indented Title")},
        {"CRLF text is one line", QStringLiteral("Intro line\r\n# Heading\r\nmore"),
         QStringLiteral("Intro line\r\n# Heading\r\nmore")},
    };

    for (const TitleCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DocumentTitle::extractTitle(c.text), c.title);
    }
}

TEST(DocumentTitleTest, CRLFHeadingIsNoHeading)
{
    // The whole stretch is one line beginning with "#", so it is neither a
    // heading nor a fallback.
    EXPECT_EQ(DocumentTitle::extractTitle(QStringLiteral("# Heading\r\nbody")), QStringLiteral("Untitled"));
}

TEST(DocumentTitleTest, CountsUserPerceivedCharacters)
{
    // Fifty accented letters and blanks fit; one more cuts at the last blank.
    const QString accented = QStringLiteral("e\u0301");
    // 48 accented letters, a blank and a b make 50 characters, though they take 98 UTF-16 units. A
    // limit counted in units would cut this name.
    EXPECT_EQ(DocumentTitle::sanitizeFileName(accented.repeated(48) + QStringLiteral(" b")),
              accented.repeated(48) + QStringLiteral(" b"));
    EXPECT_EQ(DocumentTitle::sanitizeFileName(accented.repeated(49) + QStringLiteral(" b")), accented.repeated(49));
}

TEST(DocumentTitleTest, ScansOnlyTheHeadOfALongText)
{
    const QString text = QString(6000, u'x') + QStringLiteral("\n# Far");
    EXPECT_EQ(DocumentTitle::extractTitle(text), QString(50, u'x'));
}
