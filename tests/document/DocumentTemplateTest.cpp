/*
 * Checks the document templates through DocumentTemplates: their order and raw names, the date
 * written into each body, and pieces of their fixed text. The expected date is spelt in English,
 * so these checks depend on the locale the tests run in.
 */
#include "document/templates/DocumentTemplate.h"

#include <gtest/gtest.h>

using T = DocumentTemplate;

// The lookup by raw name is case-sensitive: "Readme" finds nothing.
TEST(DocumentTemplate, EightCasesInOrderWithExactRawValues)
{
    const auto &all = DocumentTemplates::allCases();
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all.first(), T::readme);
    EXPECT_EQ(all.last(), T::vaultDaily);
    EXPECT_EQ(DocumentTemplates::fromRaw(QStringLiteral("meetingNotes")), T::meetingNotes);
    EXPECT_EQ(DocumentTemplates::fromRaw(QStringLiteral("Readme")), std::nullopt);
    EXPECT_EQ(DocumentTemplates::displayName(T::vaultMeeting), QStringLiteral("Vault Meeting"));
}

// Each body must hold the date exactly as often as its row says, 0 for the readme and 3 for the
// vault meeting, so both a missing and an extra date fail.
TEST(DocumentTemplate, DateStampsPerTemplate)
{
    const QDate day(2025, 3, 5);
    const QString stamp = QStringLiteral("March 5, 2025"); // the tests run in en_US
    EXPECT_EQ(DocumentTemplates::dateStamp(day), stamp);
    const QList<QPair<T, int>> counts = {
        {T::readme, 0},    {T::meetingNotes, 1}, {T::blogPost, 1},     {T::projectPlan, 1},
        {T::changelog, 1}, {T::vaultNote, 1},    {T::vaultMeeting, 3}, {T::vaultDaily, 2},
    };
    for (const auto &[documentTemplate, count] : counts) {
        const QString body = DocumentTemplates::content(documentTemplate, day);
        EXPECT_EQ(body.count(stamp), count) << DocumentTemplates::toRaw(documentTemplate).toStdString();
        EXPECT_FALSE(body.endsWith(QLatin1Char('\n')));
        // A "%1" left in the body would be a place for the date that was never filled.
        EXPECT_FALSE(body.contains(QStringLiteral("%1")));
    }
}

// The day is passed only where the expected text holds the date; the other pieces must not depend
// on it.
TEST(DocumentTemplate, BodiesKeepTheirFixedText)
{
    const QDate day(2025, 3, 5);
    EXPECT_TRUE(DocumentTemplates::content(T::readme).startsWith(QStringLiteral("# Project Name\n\nBrief")));
    EXPECT_TRUE(DocumentTemplates::content(T::readme).endsWith(QStringLiteral("## License\n\nMIT License")));
    EXPECT_TRUE(DocumentTemplates::content(T::projectPlan).contains(QString::fromUtf8("| \xF0\x9F\x94\xB4 Not Started |")));
    const QString changelog = DocumentTemplates::content(T::changelog, day);
    EXPECT_TRUE(changelog.contains(QStringLiteral("## [1.0.0] - March 5, 2025\n")));
    EXPECT_TRUE(changelog.endsWith(QStringLiteral("/user/repo/releases/tag/v1.0.0")));
    EXPECT_TRUE(DocumentTemplates::content(T::vaultMeeting).contains(QString::fromUtf8("Action item 1 \u2014 [[Person 1]]")));
    EXPECT_TRUE(DocumentTemplates::content(T::vaultDaily, day)
                    .startsWith(QStringLiteral("---\ntags: [daily, journal]\ndate: March 5, 2025\n---\n\n# March 5, 2025\n")));
}
