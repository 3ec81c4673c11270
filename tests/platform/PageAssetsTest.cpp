#include "platform/PageAssets.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(PageAssets, FillsOnlyTheNamedPlaceholdersInOnePass)
{
    struct Case { const char *text, *expected; };
    const Case cases[] = {
        {"var n = @RUN_BLOCKS@;", "var n = 40;"},
        {"@RUN_BLOCKS@@RUN_BLOCKS@", "4040"},
        // At signs that are not a placeholder we fill stay as written.
        {"@media print { a { color: red } } @UNKNOWN@ @@ @ @lower@", "@media print { a { color: red } } @UNKNOWN@ @@ @ @lower@"},
        {"mail@RUN_BLOCKS@", "mail40"},
        {"open @RUN_BLOCKS", "open @RUN_BLOCKS"},
        // A value is put in as it is: a placeholder inside it is not filled again.
        {"<b>@LABEL@</b>", "<b>@RUN_BLOCKS@ &amp; more</b>"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PageAssets::filled(QString::fromUtf8(c.text),
                                     {{QLatin1StringView("RUN_BLOCKS"), QStringLiteral("40")},
                                      {QLatin1StringView("LABEL"), QStringLiteral("@RUN_BLOCKS@ &amp; more")}}),
                  QString::fromUtf8(c.expected))
            << c.text;
    }
}

TEST(PageAssets, AMissingFileIsEmptyAndLookedForAgain)
{
    QTemporaryDir dir;
    Resources::setRootOverride(dir.path());
    const QLatin1StringView name("page-assets-test-late.js");
    EXPECT_TRUE(PageAssets::text(name).isEmpty());

    QDir(dir.path()).mkpath(QStringLiteral("pages"));
    QFile file(dir.filePath(QStringLiteral("pages/page-assets-test-late.js")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("window.late = 1;\n");
    file.close();
    // The file's closing line end is not part of the text.
    EXPECT_EQ(PageAssets::text(name), QStringLiteral("window.late = 1;"));
    Resources::setRootOverride({});
}

} // namespace
