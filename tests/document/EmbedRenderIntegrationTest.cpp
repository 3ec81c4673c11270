#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/settings/ExportSettings.h"
#include "vault/VaultManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QSet>

// Embeds through the whole render: parser, emitters, passes and nested renders
// of embedded notes, over the fixture vault opened in the shared vault manager.
class EmbedRenderIntegrationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        VaultManager &vault = VaultManager::shared();
        vault.openVault(QUrl::fromLocalFile(QDir(testDataPath(QStringLiteral("embed-vault"))).absolutePath()));
        ASSERT_TRUE(waitUntil([&vault] { return !vault.isScanning(); }));
    }

    void TearDown() override { VaultManager::shared().closeVault(); }

    static QString renderBody(const QString &markdown)
    {
        HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
        return renderer.renderBody(MarkdownParser().parse(markdown), ThemeManager::defaultTheme());
    }
};

TEST_F(EmbedRenderIntegrationTest, NotesThatEmbedThemselvesStop)
{
    const QString self = renderBody(QStringLiteral("![[Self]]\n"));
    EXPECT_EQ(self.count(QLatin1String("class=\"embed-note\"")), 1);
    EXPECT_EQ(self.count(QLatin1String("(embed limit reached)")), 1);

    const QString pair = renderBody(QStringLiteral("![[A]]\n"));
    EXPECT_EQ(pair.count(QLatin1String("class=\"embed-note\"")), 2);
    EXPECT_EQ(pair.count(QLatin1String("(embed limit reached)")), 1);
}

TEST_F(EmbedRenderIntegrationTest, EmbeddedNoteIsProcessedOnce)
{
    const QString html = renderBody(QStringLiteral("![[Code]]\n"));
    EXPECT_EQ(html.count(QLatin1String("<span class=\"tag\">")), 1);
    EXPECT_TRUE(html.contains(QLatin1String("<span class=\"tag\">#tag</span>")));
    EXPECT_FALSE(html.contains(QLatin1String("<span class=\"tag\">#include")));
}

TEST_F(EmbedRenderIntegrationTest, EscapedNamesAreFound)
{
    const QString html = renderBody(QStringLiteral("![[R&D]]\n"));
    EXPECT_TRUE(html.contains(QLatin1String("Research and development"))) << qPrintable(html);
    EXPECT_FALSE(html.contains(QLatin1String("(not found)")));
}

TEST_F(EmbedRenderIntegrationTest, EmbedsCannotLeaveTheVault)
{
    const QString html = renderBody(QStringLiteral("![[../embed-outside/secret.txt]] ![[Leak]]\n"));
    EXPECT_FALSE(html.contains(QLatin1String("outside secret")));
    EXPECT_EQ(html.count(QLatin1String("(not found)")), 2);
}

namespace {

// Every id="…" of the markup, in order.
QStringList idsOf(const QString &html)
{
    static const QRegularExpression id(QStringLiteral(" id=\"([^\"]*)\""));
    QStringList ids;
    for (auto it = id.globalMatch(html); it.hasNext();)
        ids << it.next().captured(1);
    return ids;
}

const QString OwnStyles = QStringLiteral("<style>p { color: rgb(1, 2, 3) }</style>\n\n"
                                         "<p style=\"color: rgb(1, 2, 3)\">own</p>\n\n");

} // namespace

// A note that shows the text of a file it embeds shows without styles of its
// own, and so does what it embeds; other embeds leave its styles as they are.
TEST_F(EmbedRenderIntegrationTest, NotesThatShowAFilesTextDropTheirStyles)
{
    const struct
    {
        const char *embed;
        bool dropped;
    } cases[] = {
        {"![[Styled]]", true},
        {"![[notes.txt]]", true},
        {"![[letter.rtf]]", true},
        {"![[cells.csv]]", true},
        {"> quoted: ![[Note]]", true},
        {"![[photo.PNG]]", false},
        {"![[sound.mp3]]", false},
        {"![[archive.zip]]", false},
        {"![[Missing]]", false},
        {"`![[Styled]]`", false},
        {"```\n![[Styled]]\n```", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.embed);
        const QString markdown = OwnStyles + QString::fromUtf8(c.embed) + QStringLiteral("\n");
        const QString html = renderBody(markdown);
        EXPECT_EQ(html.contains(QLatin1String("rgb(1, 2, 3)")), !c.dropped) << qPrintable(html);
        EXPECT_EQ(html.contains(QLatin1String("<style")), !c.dropped);
        EXPECT_TRUE(html.contains(QLatin1String(">own</p>")));
        // The same in a screen page, a saved page and a print page.
        for (const auto &options : {HTMLRenderingOptions::preview(), HTMLRenderingOptions::standalone()}) {
            HTMLRenderer renderer(options);
            const QString page = renderer.render(MarkdownParser().parse(markdown), ThemeManager::defaultTheme());
            EXPECT_EQ(page.contains(QLatin1String("rgb(1, 2, 3)")), !c.dropped);
        }
        HTMLRenderer printer(HTMLRenderingOptions::defaultOptions());
        EXPECT_EQ(printer.renderForPDF(MarkdownParser().parse(markdown), ThemeManager::defaultTheme(), ExportSettings())
                      .contains(QLatin1String("rgb(1, 2, 3)")),
                  !c.dropped);
    }
    // The embedded note's own styles go too, even in a note with none.
    const QString html = renderBody(QStringLiteral("![[Styled]]\n"));
    EXPECT_TRUE(html.contains(QLatin1String(">coloured</span>")));
    EXPECT_FALSE(html.contains(QLatin1String("rgb(9, 8, 7)")));
}

// An embedded note's headings, footnotes and raw ids get ids of their own,
// and its links to them follow: they never meet the note around it.
TEST_F(EmbedRenderIntegrationTest, EmbeddedIdsNeverMeetThePagesOwn)
{
    const QString html = renderBody(QStringLiteral("# Reader\n\nMine[^1] and [to the end](#the-end).\n\n"
                                                   "![[Styled]]\n\n![[Styled]]\n\n## The end\n\n[^1]: My own.\n"));
    const QStringList ids = idsOf(html);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), ids.size()) << qPrintable(ids.join(' '));
    // Every in-page link goes to an id of the page, and each embed's to its own.
    static const QRegularExpression link(QStringLiteral(" href=\"#([^\"]*)\""));
    QStringList targets;
    for (auto it = link.globalMatch(html); it.hasNext();)
        targets << it.next().captured(1);
    EXPECT_EQ(targets.size(), 9);
    for (const QString &target : std::as_const(targets))
        EXPECT_TRUE(ids.contains(target)) << qPrintable(target);
    for (const char *own : {"the-end", "fn-1", "fnref-1"})
        EXPECT_TRUE(ids.contains(QLatin1String(own))) << own;
    EXPECT_TRUE(html.contains(QLatin1String("href=\"#the-end\">to the end</a>")));
    for (const QString &prefix : {QStringLiteral("embed1_"), QStringLiteral("embed2_")}) {
        for (const char *own : {"styled", "own", "the-end", "fn-1", "fnref-1"})
            EXPECT_TRUE(ids.contains(prefix + QLatin1String(own))) << qPrintable(prefix) << own;
        EXPECT_TRUE(html.contains("href=\"#" + prefix + "the-end\">the end</a>"));
    }
}

// A link of the note to a place that only a note it embeds has (a heading,
// a footnote) goes to that place of the first embed that has it, in the
// preview's page, the saved page and the print page alike; places of the
// note's own and links to nothing stay as written.
TEST_F(EmbedRenderIntegrationTest, LinksToAPlaceOnlyAnEmbedHasGoThere)
{
    const QString markdown =
        QStringLiteral("# Reader\n\n[to its title](#styled), [to its note](#fn-1), [to the end](#the-end) and "
                       "[to nowhere](#nowhere).\n\n![[Styled]]\n\n![[Styled]]\n\n## The end\n");
    const auto check = [](const QString &html) {
        // The first embed on the page.
        static const QRegularExpression firstEmbed(QStringLiteral(" id=\"(embed[0-9]+_)styled\""));
        const QString prefix = firstEmbed.match(html).captured(1);
        ASSERT_FALSE(prefix.isEmpty()) << qPrintable(html);
        EXPECT_TRUE(html.contains("href=\"#" + prefix + "styled\">to its title</a>")) << qPrintable(html);
        EXPECT_TRUE(html.contains("href=\"#" + prefix + "fn-1\">to its note</a>"));
        EXPECT_TRUE(html.contains(QLatin1String("href=\"#the-end\">to the end</a>")));
        EXPECT_TRUE(html.contains(QLatin1String("href=\"#nowhere\">to nowhere</a>")));
    };
    const MarkdownAST ast = MarkdownParser().parse(markdown);
    for (const auto &options : {HTMLRenderingOptions::preview(), HTMLRenderingOptions::standalone()}) {
        HTMLRenderer renderer(options);
        check(renderer.render(ast, ThemeManager::defaultTheme()));
    }
    HTMLRenderer printer(HTMLRenderingOptions::defaultOptions());
    check(printer.renderForPDF(ast, ThemeManager::defaultTheme(), ExportSettings()));
}

// The render tells when it left out style rules of the note's own, so that
// the user can be told: only where the note's HTML held some.
TEST_F(EmbedRenderIntegrationTest, TheRenderTellsWhenItLeftOutTheNotesOwnStyles)
{
    const struct
    {
        QString markdown;
        bool leftOut;
    } cases[] = {
        {OwnStyles + QStringLiteral("![[Styled]]\n"), true},
        {QStringLiteral("Some <span style=\"color: red;\">red</span> words and ![[Styled]]\n"), true},
        {QStringLiteral("<svg>\n<style>rect { fill: red }</style>\n</svg>\n\n![[notes.txt]]\n"), true},
        // The embedded note's own styles go, the note has none.
        {QStringLiteral("![[Styled]]\n"), false},
        {QStringLiteral("<p>A word on style.</p>\n\n![[Styled]]\n"), false},
        {OwnStyles + QStringLiteral("![[photo.PNG]]\n"), false},
        {OwnStyles, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.markdown.toStdString());
        HTMLRenderer renderer(HTMLRenderingOptions::preview());
        renderer.render(MarkdownParser().parse(c.markdown), ThemeManager::defaultTheme());
        EXPECT_EQ(renderer.leftOutDocumentStyles(), c.leftOut);
        // A render of another text tells of that text.
        renderer.render(MarkdownParser().parse(QStringLiteral("plain\n")), ThemeManager::defaultTheme());
        EXPECT_FALSE(renderer.leftOutDocumentStyles());
    }
}
