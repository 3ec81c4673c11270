/*
 * Checks a table of wrapped lines against Qt's own layout of the same text. The table is first
 * filled from a complete QTextLayout. After that, each edit is passed to follow() as a position, a
 * removed length and an added length, with a setup that describes the text after the edit. The
 * tests then lay the whole text out afresh and demand the same line starts and heights. When
 * follow() returns false the table is empty and has to be filled again from a full layout.
 */
#include "editor/WrappedLineTable.h"

#include <QFont>
#include <QRandomGenerator>
#include <QTextCharFormat>

#include <gtest/gtest.h>

namespace {

constexpr qreal kWidth = 300;

// The callback holds its own copy of the string, so a setup must be built after the edit it
// belongs to. It is asked for a start and an end, while mid() wants a length: 5 and 9 become
// mid(5, 4).
WrappedLineTable::Setup setupFor(const QString &text, const QList<QTextLayout::FormatRange> &formats = {})
{
    WrappedLineTable::Setup setup;
    setup.option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setup.font = QFont(QStringLiteral("DejaVu Sans"), 11);
    setup.lineWidth = kWidth;
    setup.formats = formats;
    setup.text = [text](int start, int end) { return text.mid(start, end - start); };
    return setup;
}

// Where Qt breaks the whole text into lines.
QList<int> laidOutStarts(const QString &text, const WrappedLineTable::Setup &setup, QTextLayout &layout)
{
    // Font, wrapping and formats come from the same setup that the table gets, and are in place
    // before beginLayout(). Any difference would move line breaks and make the comparison
    // meaningless.
    layout.setText(text);
    layout.setFont(setup.font);
    layout.setTextOption(setup.option);
    layout.setFormats(setup.formats);
    layout.beginLayout();
    QList<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Leading is part of the line height here, and the tests add these heights up to get the
        // tops. The layout belongs to the caller, who reads the heights from it afterwards.
        line.setLeadingIncluded(true);
        line.setLineWidth(setup.lineWidth);
        starts << line.textStart();
    }
    layout.endLayout();
    return starts;
}

QList<int> tableStarts(const WrappedLineTable &table)
{
    QList<int> starts;
    for (int i = 0; i < table.lineCount(); ++i)
        starts << table.lineStart(i);
    return starts;
}

// The same seed gives the same text, so a failing round can be repeated. The loop stops after the
// word that reaches the length, so the result may be up to 16 characters longer: 15 letters of
// "extraordinarily" and two blanks, added at one character short.
QString words(int length, quint32 seed)
{
    static const char *const pool[] = {"a", "of", "the", "quick", "brown", "jumps", "markdown", "editorial", "extraordinarily", "x"};
    QRandomGenerator random(seed);
    QString text;
    while (text.size() < length) {
        text += QLatin1String(pool[random.bounded(int(std::size(pool)))]);
        text += random.bounded(9) == 0 ? QStringLiteral("  ") : QStringLiteral(" ");
    }
    return text;
}

} // namespace

// Edits of every kind at random places: after each, the table holds the lines
// Qt lays the whole text out in, and their heights.
TEST(WrappedLineTableTest, FollowsEditsToTheLinesOfTheWholeText)
{
    QString text = words(60000, 7);
    WrappedLineTable table;
    QTextLayout whole;
    laidOutStarts(text, setupFor(text), whole);
    table.take(whole, int(text.size()));
    QRandomGenerator random(11);
    // The long word does not fit on a line and has to be broken inside. The last insert has an
    // emoji, which takes two UTF-16 units, so positions and lengths differ from visible
    // characters.
    const QString inserts[] = {QStringLiteral("z"), QStringLiteral(" "), QStringLiteral("unbreakablewordthatislongerthanalineofthisnarrowtextviewcanhold "),
                               QStringLiteral("two words"), QStringLiteral("\u00e9t\u00e9 \U0001F600 ")};
    for (int round = 0; round < 60; ++round) {
        const int from = round % 10 == 0 ? int(text.size()) : random.bounded(int(text.size()));
        // The removal is cut at the end of the text. An edit at the very end therefore removes
        // nothing and just appends.
        const int removed = round % 3 == 0 ? std::min(random.bounded(40), int(text.size()) - from) : 0;
        const QString added = round % 3 == 1 ? QString() : inserts[random.bounded(int(std::size(inserts)))];
        // The string is changed first, because the setup passed to follow() must read the text as
        // it is after the edit.
        text.replace(from, removed, added);
        ASSERT_TRUE(table.follow(from, removed, int(added.size()), setupFor(text))) << round;
        QTextLayout expected;
        // The call also fills the expected layout, whose line heights are used below.
        ASSERT_EQ(tableStarts(table), laidOutStarts(text, setupFor(text), expected)) << round;
        ASSERT_EQ(table.textLength(), text.size());
        qreal top = 0;
        for (int i = 0; i < expected.lineCount(); ++i) {
            ASSERT_DOUBLE_EQ(table.lineTop(i), top);
            top += WrappedLineTable::heightOf(expected.lineAt(i));
        }
        ASSERT_DOUBLE_EQ(table.height(), top);
    }
    EXPECT_EQ(table.lineAt(0), 0);
    EXPECT_EQ(table.lineAt(table.lineStart(1)), 1) << "a caret where a line breaks stands at the next line's start";
    // The position behind the last character belongs to the last line, since a caret can stand
    // there.
    EXPECT_EQ(table.lineAt(int(text.size())), table.lineCount() - 1);
    EXPECT_EQ(table.lineAtY(table.lineTop(2) + 1), 2);
}

// Pastes of kilobytes, over a selection or not, and removals of selections of
// kilobytes: after each, the table holds the lines and heights of the whole text.
TEST(WrappedLineTableTest, FollowsPastesAndRemovalsOfKilobytes)
{
    QString text = words(120000, 13);
    WrappedLineTable table;
    QTextLayout whole;
    laidOutStarts(text, setupFor(text), whole);
    table.take(whole, int(text.size()));
    QRandomGenerator random(17);
    for (int round = 0; round < 24; ++round) {
        const int from = round % 6 == 0 ? int(text.size()) : random.bounded(int(text.size()));
        const int removed = round % 3 == 2 ? 0 : std::min(random.bounded(1, 9000), int(text.size()) - from);
        // Pasted text is 4096 characters in even rounds and 12 in odd ones, cut to size because
        // words() may run over. Round 1 replaces up to 8999 characters by 12, round 2 pastes 4096
        // without removing, round 3 just removes, and round 4 replaces with 4096.
        const QString added = round % 3 == 0 ? QString() : words(round % 2 == 0 ? 4096 : 12, quint32(round)).left(round % 2 == 0 ? 4096 : 12);
        text.replace(from, removed, added);
        ASSERT_TRUE(table.follow(from, removed, int(added.size()), setupFor(text))) << round;
        QTextLayout expected;
        ASSERT_EQ(tableStarts(table), laidOutStarts(text, setupFor(text), expected)) << round;
        ASSERT_EQ(table.textLength(), text.size());
        qreal top = 0;
        for (int i = 0; i < expected.lineCount(); ++i) {
            ASSERT_DOUBLE_EQ(table.lineTop(i), top) << round;
            top += WrappedLineTable::heightOf(expected.lineAt(i));
        }
        ASSERT_DOUBLE_EQ(table.height(), top) << round;
    }
}

// A change of fonts lays out again where the fonts changed, and only a change
// that measures text counts as one; a change over much of the text gives up
// instead of laying it all out piecemeal.
TEST(WrappedLineTableTest, FollowsFontChangesAndGivesUpOnAChangeOfMostOfTheText)
{
    const QString text = words(40000, 3);
    WrappedLineTable table;
    QTextLayout whole;
    laidOutStarts(text, setupFor(text), whole);
    table.take(whole, int(text.size()));

    QTextCharFormat red;
    red.setForeground(Qt::red);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const QList<QTextLayout::FormatRange> coloured{{100, 3000, red}};
    // Colour does not change the width of text, so no range has to be laid out again. An equal
    // pair stands for that.
    EXPECT_EQ(WrappedLineTable::measuredFormatChange({}, coloured, 0, 0, 0), std::make_pair(0, 0));
    // The bold range is listed before the red one although it starts later, so the result must not
    // depend on sorted ranges. Its end is exclusive: 20000 + 500 = 20500.
    const QList<QTextLayout::FormatRange> emboldened{{20000, 500, bold}, {100, 3000, red}};
    const auto [from, to] = WrappedLineTable::measuredFormatChange(coloured, emboldened, 0, 0, 0);
    EXPECT_EQ(from, 20000);
    EXPECT_EQ(to, 20500);
    // A bold range before an edit stays where it was; one after it moves.
    const QList<QTextLayout::FormatRange> moved{{20002, 500, bold}};
    // Two characters were added at position 10, so the old range at 20000 is expected at 20002 and
    // counts as unchanged.
    EXPECT_EQ(WrappedLineTable::measuredFormatChange({{20000, 500, bold}}, moved, 10, 0, 2), std::make_pair(0, 0));

    // A change of fonts alone is passed as an edit that replaces 500 characters by 500, which
    // keeps the text length and has those lines measured again.
    ASSERT_TRUE(table.follow(from, to - from, to - from, setupFor(text, emboldened)));
    QTextLayout expected;
    EXPECT_EQ(tableStarts(table), laidOutStarts(text, setupFor(text, emboldened), expected));

    // Fonts changed over most of a long text: laid out whole instead.
    const QString longText = words(400000, 5);
    WrappedLineTable dense;
    QTextLayout denseLayout;
    laidOutStarts(longText, setupFor(longText), denseLayout);
    dense.take(denseLayout, int(longText.size()));
    // The bold range covers 350000 of about 400000 characters. After the refusal the table must be
    // empty, so that no caller goes on with old line positions.
    EXPECT_FALSE(dense.follow(1000, 350000, 350000, setupFor(longText, {{1000, 350000, bold}})));
    EXPECT_TRUE(dense.isEmpty());
}
