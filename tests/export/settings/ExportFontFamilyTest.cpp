/*
 * Pins the three texts tied to each font family: the one stored in settings, the one shown to the
 * user and the CSS stack used for rendering. Stored texts must stay as they are, because reading
 * accepts only the exact spelling and gives nothing for anything else.
 */
#include "export/settings/ExportFontFamily.h"

#include <gtest/gtest.h>

namespace {

TEST(ExportFontFamily, StoredTextIsCaseNameExceptSansSerif)
{
    const auto cases = allCases<ExportFontFamily>();
    // Fails when a family is added or removed, a reminder to extend the checks here.
    ASSERT_EQ(cases.size(), 13u);
    EXPECT_EQ(cases.front(), ExportFontFamily::system);
    EXPECT_EQ(cases.back(), ExportFontFamily::cascadiaCode);
    EXPECT_EQ(toRaw(ExportFontFamily::sansSerif), QStringLiteral("sans-serif"));
    EXPECT_EQ(toRaw(ExportFontFamily::jetbrainsMono), QStringLiteral("jetbrainsMono"));
    EXPECT_EQ(fromRaw<ExportFontFamily>(u"sans-serif"), ExportFontFamily::sansSerif);
    // The case name isn't accepted in place of the stored text, and neither is a capitalised one.
    EXPECT_EQ(fromRaw<ExportFontFamily>(u"sansSerif"), std::nullopt);
    EXPECT_EQ(fromRaw<ExportFontFamily>(u"Georgia"), std::nullopt);
    // Writing and reading must agree for each family, including the one whose text differs from
    // its name.
    for (const auto family : cases)
        EXPECT_EQ(fromRaw<ExportFontFamily>(toRaw(family)), family);
}

TEST(ExportFontFamily, SystemAndSansSerifShareTheStackButNotTheName)
{
    EXPECT_EQ(cssFontStack(ExportFontFamily::system), cssFontStack(ExportFontFamily::sansSerif));
    EXPECT_EQ(cssFontStack(ExportFontFamily::system),
              QStringLiteral("-apple-system, BlinkMacSystemFont, 'Segoe UI', Helvetica, Arial, sans-serif"));
    EXPECT_EQ(displayName(ExportFontFamily::system), QStringLiteral("System Default"));
    EXPECT_EQ(displayName(ExportFontFamily::sansSerif), QStringLiteral("Sans Serif"));
    EXPECT_EQ(displayName(ExportFontFamily::times), QStringLiteral("Times New Roman"));
    EXPECT_EQ(cssFontStack(ExportFontFamily::cascadiaCode),
              QStringLiteral("'Cascadia Code', 'SF Mono', Menlo, monospace"));
}

} // namespace
