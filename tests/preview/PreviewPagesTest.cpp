/*
 * Checks the HTML that the preview page builders return as strings, along with the test that
 * decides whether a colour is dark. Input text, separator, theme and file URL go straight into a
 * builder, and the returned page is then searched with regular expressions or substring checks, so
 * no browser takes part. The table tests share two small extractors, one for rows and one for the
 * caption, which tie them to the exact markup produced. The tests keep no changing state between
 * them and can run in any order.
 */
#include "preview/PreviewPages.h"

#include "document/ThemeManager.h"

#include "QStringPrinter.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Changes the background on a local copy of the default theme, so a test can fix the one colour
// its expected shades depend on.
DocumentTheme themeWithBackground(const QString &background)
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    theme.backgroundColor = background;
    return theme;
}

// Returns the inner markup of each table row in page order, with the header at index 0. A page
// without rows gives an empty list.
QStringList rowsOf(const QString &page)
{
    QStringList rows;
    // The lazy group stops at the nearest closing tag, so neighbouring rows stay apart. The dot
    // does not match a newline, so a row is found only if its markup sits on one line.
    const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"));
    for (auto it = row.globalMatch(page); it.hasNext();)
        rows << it.next().captured(1);
    return rows;
}

// Takes the first info block only. Without a match the result is an empty string, so a comparison
// with the expected caption fails rather than crashes.
QString caption(const QString &page)
{
    return QRegularExpression(QStringLiteral("<div class=\"info\">(.*?)</div>")).match(page).captured(1);
}

const QUrl CsvFile = QUrl::fromLocalFile(QStringLiteral("/tmp/data.csv"));

} // namespace

TEST(PreviewPagesTest, DarkColours)
{
    struct Case
    {
        QString colour;
        bool dark;
    };
    // The hash is optional, and case and surrounding blanks don't matter. Short, empty or non-hex
    // values count as not dark, so even #000 gives false.
    const Case cases[] = {
        {QStringLiteral("#FFFFFF"), false}, {QStringLiteral("#1E1E1E"), true}, {QStringLiteral("1E1E1E"), true},
        {QStringLiteral(" #1e1e1e\n"), true}, {QStringLiteral("#000"), false}, {QString(), false},
        {QStringLiteral("#GGGGGG"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colour.toStdString());
        EXPECT_EQ(PreviewPages::isDarkColor(c.colour), c.dark);
    }
}

TEST(PreviewPagesTest, TableDropsEmptyLinesAndCountsDataRows)
{
    const QString page = PreviewPages::generateTablePage(QStringLiteral("a,b\n1,2\n\n3,4"), QStringLiteral(","),
                                                         ThemeManager::defaultTheme(), CsvFile);
    const QStringList rows = rowsOf(page);
    // Four input lines, one of them empty, give three rows: the header, 1,2 and 3,4. An assertion
    // is needed here because the indexing below relies on the count.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows[0].contains(QStringLiteral(">a</th>")));
    EXPECT_TRUE(rows[0].contains(QStringLiteral(">b</th>")));
    EXPECT_TRUE(rows[2].contains(QStringLiteral(">4</td>")));
    EXPECT_EQ(caption(page), QStringLiteral("data.csv — 2 rows, 2 columns"));

    // A quoted header field holding the separator is one column.
    const QString quoted = PreviewPages::generateTablePage(QStringLiteral("\"Doe, Jane\",age\n\"x\ny\",3\n"),
                                                           QStringLiteral(","), ThemeManager::defaultTheme(), CsvFile);
    // The line break inside the quotes does not start a new row and the final newline adds none,
    // leaving one data row under the header.
    EXPECT_EQ(caption(quoted), QStringLiteral("data.csv — 1 rows, 2 columns"));
}

TEST(PreviewPagesTest, TableCellsByLine)
{
    struct Case
    {
        const char *name;
        QString text;
        QString separator;
        // Index among the rendered rows, not the input lines: the header is 0, and a record
        // spanning two lines counts once.
        int row;
        // Expected cell contents as they stand in the markup, after escaping and with line breaks
        // turned into br tags. A null string here equals an empty capture.
        QStringList cells;
    };
    const Case cases[] = {
        {"quoted field keeps its separator", QStringLiteral("h\nx,\"y,z\""), QStringLiteral(","), 1,
         {QStringLiteral("x"), QStringLiteral("y,z")}},
        {"doubled quote is one quote", QStringLiteral("\"say \"\"hi\"\"\",b"), QStringLiteral(","), 0,
         {QStringLiteral("say \"hi\""), QStringLiteral("b")}},
        {"quoted line break stays in the cell", QStringLiteral("a,b\n\"one\r\ntwo\",3\n4,5"), QStringLiteral(","), 1,
         {QStringLiteral("one<br>two"), QStringLiteral("3")}},
        {"row after a quoted line break", QStringLiteral("a,b\n\"one\ntwo\",3\n4,5"), QStringLiteral(","), 2,
         {QStringLiteral("4"), QStringLiteral("5")}},
        {"quote inside a field is text", QStringLiteral("5\" tall,x\"y"), QStringLiteral(","), 0,
         {QStringLiteral("5\" tall"), QStringLiteral("x\"y")}},
        {"quoted tab in tab separation", QStringLiteral("\"a\tb\"\tc"), QStringLiteral("\t"), 0,
         {QStringLiteral("a\tb"), QStringLiteral("c")}},
        {"unclosed quote keeps the rest", QStringLiteral("h\n\"open,x\ny"), QStringLiteral(","), 1,
         {QStringLiteral("open,x<br>y")}},
        {"ragged row keeps its own cells", QStringLiteral("a,b,c\n1\n1,2,3,4"), QStringLiteral(","), 1,
         {QStringLiteral("1")}},
        {"longer row is not cut", QStringLiteral("a,b,c\n1\n1,2,3,4"), QStringLiteral(","), 2,
         {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}},
        {"empty fields kept", QStringLiteral("a,,b,"), QStringLiteral(","), 0,
         {QStringLiteral("a"), QString(), QStringLiteral("b"), QString()}},
        {"tab separation keeps commas", QStringLiteral("a,b\tc"), QStringLiteral("\t"), 0,
         {QStringLiteral("a,b"), QStringLiteral("c")}},
        {"blanks are not trimmed", QStringLiteral(" a , b"), QStringLiteral(","), 0,
         {QStringLiteral(" a "), QStringLiteral(" b")}},
        {"angle brackets escaped, ampersand kept", QStringLiteral("<b>&x"), QStringLiteral(","), 0,
         {QStringLiteral("&lt;b&gt;&x")}},
        {"CR LF leaves no empty row", QStringLiteral("a,b\r\n1,2"), QStringLiteral(","), 1,
         {QStringLiteral("1"), QStringLiteral("2")}},
    };
    // Accepts header and data cells alike, so row 0 needs no special case, and skips over whatever
    // background the stripe gives.
    const QRegularExpression cell(QStringLiteral("<t[hd] style=\"background:[^\"]*\">(.*?)</t[hd]>"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList rows = rowsOf(
            PreviewPages::generateTablePage(c.text, c.separator, ThemeManager::defaultTheme(), CsvFile));
        // Guards the index used below. A failure here ends the whole test, so the remaining cases
        // do not run.
        ASSERT_GT(rows.size(), c.row);
        QStringList cells;
        for (auto it = cell.globalMatch(rows[c.row]); it.hasNext();)
            cells << it.next().captured(1);
        EXPECT_EQ(cells, c.cells);
    }
}

TEST(PreviewPagesTest, TableStripesAndEmptyTable)
{
    const QString page = PreviewPages::generateTablePage(QStringLiteral("h\n1\n2"), QStringLiteral(","),
                                                         themeWithBackground(QStringLiteral("#FFFFFF")), CsvFile);
    const QStringList rows = rowsOf(page);
    ASSERT_EQ(rows.size(), 3);
    // On white, the shades are black at low opacity. The header is strongest, the first data row
    // is transparent and the second gets the faint stripe.
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("<th style=\"background:rgba(0,0,0,0.06)\">")));
    EXPECT_TRUE(rows[1].startsWith(QStringLiteral("<td style=\"background:transparent\">")));
    EXPECT_TRUE(rows[2].startsWith(QStringLiteral("<td style=\"background:rgba(0,0,0,0.02)\">")));

    // Input made only of line breaks yields no header either, hence zero columns, and an empty URL
    // makes the caption fall back to "data".
    const QString empty = PreviewPages::generateTablePage(QStringLiteral("\n\r\n\n"), QStringLiteral("\t"),
                                                          ThemeManager::defaultTheme(), QUrl());
    EXPECT_TRUE(rowsOf(empty).isEmpty());
    EXPECT_EQ(caption(empty), QStringLiteral("data — 0 rows, 0 columns"));
}

TEST(PreviewPagesTest, TableCaptionEscapesTheFileName)
{
    const QString page =
        PreviewPages::generateTablePage(QStringLiteral("a"), QStringLiteral(","), ThemeManager::defaultTheme(),
                                        QUrl::fromLocalFile(QStringLiteral("/tmp/<img src=x onerror=y>.csv")));
    // Searches the whole page, not just the caption, so an unescaped file name anywhere else would
    // fail too.
    EXPECT_FALSE(page.contains(QStringLiteral("<img")));
    EXPECT_TRUE(caption(page).startsWith(QStringLiteral("&lt;img src=x onerror=y&gt;.csv — ")));
}

TEST(PreviewPagesTest, HTMLDocumentPage)
{
    const DocumentTheme theme = ThemeManager::defaultTheme();
    // Leading blanks and mixed case must not hide the doctype; a complete document comes back
    // unchanged, without theme styling.
    const QString full = QStringLiteral("\n\n  <!DocType HTML><p>x</p>");
    EXPECT_EQ(PreviewPages::generateHTMLDocumentPage(full, theme), full);
    // An html tag is enough without a doctype, even when other markup comes before it.
    const QString withHtmlTag = QStringLiteral("<div>a</div><HTML lang=\"en\"></HTML>");
    EXPECT_EQ(PreviewPages::generateHTMLDocumentPage(withHtmlTag, theme), withHtmlTag);

    // A fragment with neither marker is placed in a new document body, which takes its background
    // from the theme.
    const QString wrapped = PreviewPages::generateHTMLDocumentPage(QStringLiteral("<p>one</p>"), theme);
    EXPECT_TRUE(wrapped.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(wrapped.contains(QStringLiteral("<body>\n<p>one</p>\n</body>")));
    EXPECT_TRUE(wrapped.contains(QStringLiteral("background-color: ") + theme.backgroundColor));
}

TEST(PreviewPagesTest, SourcePage)
{
    const DocumentTheme theme = ThemeManager::defaultTheme();
    const QString python = PreviewPages::generateSourcePage(
        QStringLiteral("if a < b && c:"), theme, DocumentType::code, QUrl::fromLocalFile(QStringLiteral("/tmp/x.py")));
    EXPECT_TRUE(python.contains(QStringLiteral("<span class=\"badge\">PY</span>")));
    // Ampersands are escaped here, unlike in table cells, so source text shows exactly as written.
    EXPECT_TRUE(python.contains(QStringLiteral("<pre>if a &lt; b &amp;&amp; c:</pre>")));
    EXPECT_TRUE(python.contains(QStringLiteral("Source file — no rendered preview")));

    // The name has no suffix to show, and the badge carries the type's label instead.
    const QString plain = PreviewPages::generateSourcePage(QStringLiteral("x"), theme, DocumentType::plainText,
                                                           QUrl::fromLocalFile(QStringLiteral("/tmp/README")));
    EXPECT_TRUE(plain.contains(QStringLiteral("<span class=\"badge\">Plain Text</span>")));
}
