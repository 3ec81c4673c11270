/*
 * Checks which link targets and tags VaultNoteParser::parse takes from a note's text. Text given
 * as QString yields the facts directly; raw bytes yield an optional, which is empty when they are
 * not valid UTF-8.
 */
#include "vault/VaultNoteFacts.h"

#include <gtest/gtest.h>

namespace {

// A QSet has no fixed order, so it is sorted for comparison. Sorting goes by character code, which
// puts "#two" before "one".
QStringList sorted(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

TEST(VaultNoteFactsTest, LinkTargets)
{
    // Targets are reduced to a lower-case file name: "Folder/Note.md#Part|Alias" loses folder,
    // extension, heading and alias and becomes "note". Different spellings of one name therefore
    // collapse into one entry.
    const struct
    {
        const char *text;
        QStringList targets;
    } cases[] = {
        {"[[Folder/Note.md#Part|Alias]]", {"note"}},
        {"[[Note]] and [[note]] and ![[NOTE]]", {"note"}},
        {"[[#Part]]", {""}},                       // a heading of the same note
        {"[[Note.md#Part]]", {"note"}},              // cut at "#" first, then ".md"
        {"[[ a/b/Deep Note \t]]", {"deep note"}},
        {"![[diagram.png]]", {"diagram.png"}},
        {"[[A|x]] [[B]]", {"a", "b"}},
        {"[[]] [[|alias]] [not a link]", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sorted(VaultNoteParser::parse(QString::fromUtf8(c.text)).links), c.targets) << c.text;
}

TEST(VaultNoteFactsTest, Tags)
{
    // Words that read as hex colours of 3, 4 or 8 digits are no tags, so "#fff", "#cafe" and
    // "#a0b1c2d3" drop out. "#ab" and "#abcde" have other lengths, and "#cafes" has a letter that
    // is no hex digit.
    const struct
    {
        const char *text;
        QStringList tags;
    } cases[] = {
        {"#cafe #fff #cafes #ab #abcde #a0b1c2d3 #Work", {"ab", "abcde", "cafes", "work"}},
        {"line\n#first and x#notatag (#nope) #with-dash_and_1", {"first", "with-dash_and_1"}},
        {"#1abc #_x", {}},
        {"#Überall #naïve", {"naïve"}},            // a tag starts with an ASCII letter, then any word character
        {"---\ntags: [Ideas, \"Work\", 'later']\n---\n", {"ideas", "later", "work"}},
        {"---\ntags: one, #two\n---\nbody\ntags: three", {"#two", "one", "two"}}, // "#two" is inline too; "three" lies after the front matter
        {"text\n---\ntags: [Ideas]\n---\n", {}},   // front matter only at the start
        {"---\ntags:\n  - alpha\n  - beta\n---\n", {"- alpha"}}, // block lists give their first line
        {"---\ntitle: x\n", {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sorted(VaultNoteParser::parse(QString::fromUtf8(c.text)).tags), c.tags) << c.text;
}

TEST(VaultNoteFactsTest, FrontMatterWithoutClosingLineIsSearchedInItsFirst2000Units)
{
    // The tags line starts at unit 4 + 1900 + 1 = 1905 and ends before 2000. In the second text it
    // starts at 2105, beyond the limit.
    const QString near = QStringLiteral("---\n") + QString(1900, QLatin1Char('x')) + QStringLiteral("\ntags: [near]\n");
    EXPECT_EQ(sorted(VaultNoteParser::parse(near).tags), QStringList{"near"});
    const QString far = QStringLiteral("---\n") + QString(2100, QLatin1Char('x')) + QStringLiteral("\ntags: [far]\n");
    EXPECT_TRUE(VaultNoteParser::parse(far).tags.isEmpty());
}

TEST(VaultNoteFactsTest, InvalidUtf8AddsNothing)
{
    // The bytes ff and fe never occur in UTF-8. They void the whole note, including the valid link
    // and tag before them.
    EXPECT_FALSE(VaultNoteParser::parse(QByteArray("[[Link]] #tag \xff\xfe")).has_value());
    const auto valid = VaultNoteParser::parse(QByteArray("[[Link]] #tag"));
    ASSERT_TRUE(valid.has_value());
    EXPECT_EQ(sorted(valid->links), QStringList{"link"});
}
