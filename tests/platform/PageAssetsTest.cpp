#include "platform/PageAssets.h"
#include "platform/Resources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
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

// Every script of the program's pages reads the page one way, given to it as
// it is read: none holds a copy of that way, nor reads a member off
// `document` itself.
TEST(PageAssets, EveryPageScriptIsGivenTheOneWayToReadThePage)
{
    const QDir pages(Resources::root() + QStringLiteral("/pages"));
    const QStringList scripts = pages.entryList({QStringLiteral("*.js")}, QDir::Files);
    ASSERT_GE(scripts.size(), 20);
    const QString helper = PageAssets::text(PageAssets::ReadingHelperFile);
    ASSERT_TRUE(helper.contains(QLatin1String("function fromDocument(")));
    static const QRegularExpression ownCopy(QStringLiteral("function\\s+(fromDocument|ownGlobal)\\b"
                                                           "|\\bReflect\\.get\\(Document\\.prototype"
                                                           "|\\bDocument\\.prototype\\.\\w+\\.call"
                                                           "|\\bdocument\\.\\w"));
    for (const QString &name : scripts) {
        if (name == PageAssets::ReadingHelperFile)
            continue;
        SCOPED_TRACE(name.toStdString());
        QFile file(pages.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        const QRegularExpressionMatch copy = ownCopy.match(source);
        EXPECT_FALSE(copy.hasMatch()) << copy.captured().toStdString();
        const QString read = PageAssets::text(QLatin1StringView(name.toLatin1()));
        EXPECT_EQ(read.count(helper), 1);
    }
}

// Nor does a script the program writes in its own code (a text it runs in a
// page): a page's script lives in resources/pages, where it is given the
// helper.
TEST(PageAssets, NoScriptWrittenInTheProgramsCodeReadsTheDocumentItself)
{
    static const QRegularExpression literal(QStringLiteral("\"(?:[^\"\\\\\n]|\\\\.)*\""));
    // A member read off it; not a file of that name ("word/document.xml").
    static const QRegularExpression bare(QStringLiteral("(?<![\\w/.-])document\\.(?!xml\\b)[A-Za-z_$]"));
    static const QRegularExpression comment(QStringLiteral("//[^\n]*"));
    int read = 0;
    for (QDirIterator it(QStringLiteral(TP_SOURCE_ROOT "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                         QDir::Files, QDirIterator::Subdirectories);
         it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString code = QString::fromUtf8(file.readAll()).remove(comment);
        ++read;
        for (auto found = literal.globalMatch(code); found.hasNext();) {
            const QString text = found.next().captured();
            EXPECT_FALSE(bare.match(text).hasMatch()) << it.filePath().toStdString() << ": " << text.toStdString();
        }
    }
    EXPECT_GE(read, 100);
}

TEST(PageAssets, TheHelperGoesAtTheTopOfTheScriptsFunction)
{
    struct Case { const char *script, *expected; };
    const Case cases[] = {
        {"(function() { go(); })();", "(function() {\nH go(); })();"},
        {"// Why.\n// More.\n(function (x, y) {\n  'use strict';\n  go(x);\n})",
         "// Why.\n// More.\n(function (x, y) {\n  'use strict';\nH\n  go(x);\n})"},
        // Not one function: as it is.
        {"go();", "go();"},
        {"if (x) (function () {})();", "if (x) (function () {})();"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PageAssets::withHelper(QString::fromUtf8(c.script), QStringLiteral("H")), QString::fromUtf8(c.expected))
            << c.script;
}

} // namespace
