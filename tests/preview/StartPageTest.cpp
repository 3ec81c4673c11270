/*
 * Checks the start page's HTML as text, without showing it, together with the list of recent
 * documents and the keys named to users. The generator keeps finished pages under a key made from
 * the theme's id and the recent list, and that cache outlives a single call, so tests that compare
 * pages have to mind which id and list they use. The keys on the page and in the user guide are
 * both held against the one command table in CommandShortcuts.
 */
#include "preview/StartPage.h"

#include "document/ThemeManager.h"
#include "platform/CommandShortcuts.h"
#include "platform/UserDefaults.h"
#include "preview/RecentDocuments.h"

#include "QStringPrinter.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

namespace {

// Numbers run from 1, so a longer list starts with the whole of a shorter one: paths(6) is
// paths(5) plus /docs/note6.md.
QStringList paths(int count)
{
    QStringList list;
    for (int i = 1; i <= count; ++i)
        list << QStringLiteral("/docs/note%1.md").arg(i);
    return list;
}

} // namespace

TEST(StartPageTest, CacheKeyFollowsThemeIdAndRecentList)
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    const QString key = StartPage::cacheKey(theme, paths(2));
    EXPECT_TRUE(key.startsWith(theme.id + QStringLiteral("_")));
    EXPECT_EQ(StartPage::cacheKey(theme, paths(2)), key);
    EXPECT_NE(StartPage::cacheKey(theme, paths(3)), key);
    // Same length and same second entry as paths(2): the key has to follow the paths themselves,
    // not just their number.
    EXPECT_NE(StartPage::cacheKey(theme, {QStringLiteral("/docs/other.md"), paths(2)[1]}), key);

    // A changed colour alone leaves the key as it was, so the cache tells themes apart by id only.
    DocumentTheme recoloured = theme;
    recoloured.backgroundColor = QStringLiteral("#000000");
    EXPECT_EQ(StartPage::cacheKey(recoloured, paths(2)), key);
    DocumentTheme renamed = theme;
    renamed.id = QStringLiteral("another");
    EXPECT_NE(StartPage::cacheKey(renamed, paths(2)), key);
    // Only the five listed documents count.
    EXPECT_EQ(StartPage::cacheKey(theme, paths(6)), StartPage::cacheKey(theme, paths(5)));
}

TEST(StartPageTest, SameKeyGivesTheCachedPage)
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    // An id of its own keeps this test's pages apart from those cached for the default theme.
    theme.id = QStringLiteral("start-page-cache-test");
    // Kept for the address of its text. Copies of a QString share one buffer, so equal constData()
    // pointers below mean the stored page came back, where a page built again with equal text
    // would have another address.
    const QString first = StartPage::generateStartPageHTML(theme, paths(1));
    DocumentTheme recoloured = theme;
    recoloured.backgroundColor = QStringLiteral("#123456");
    // Same id and list: the cached page, even though the colour changed.
    EXPECT_EQ(StartPage::generateStartPageHTML(recoloured, paths(1)).constData(), first.constData());
    EXPECT_FALSE(StartPage::generateStartPageHTML(theme, paths(2)).contains(QStringLiteral("#123456")));
}

TEST(StartPageTest, RecentSection)
{
    const DocumentTheme theme = ThemeManager::defaultTheme();
    const QString none = StartPage::generateStartPageHTML(theme, {});
    EXPECT_TRUE(none.contains(QStringLiteral("No recent documents yet.<br>Open or create a file to get started.")));
    EXPECT_FALSE(none.contains(QStringLiteral("class=\"recent-item\"")));

    // Of seven paths the first five get a row, shown without the .md ending; note6 must not appear
    // anywhere in the page, not even in an attribute.
    const QString seven = StartPage::generateStartPageHTML(theme, paths(7));
    EXPECT_EQ(seven.count(QStringLiteral("class=\"recent-item\"")), 5);
    EXPECT_TRUE(seven.contains(QStringLiteral("<div class=\"recent-name\">note5</div>")));
    EXPECT_FALSE(seven.contains(QStringLiteral("note6")));

    // The path holds the characters that HTML gives a meaning. Left as it is, its double quote
    // would end the data-path attribute early and the row would carry a cut path.
    const QString odd = StartPage::generateStartPageHTML(theme, {QStringLiteral("/docs/Q&A <\"it's\">.md")});
    EXPECT_TRUE(odd.contains(QStringLiteral("data-path=\"/docs/Q&amp;A &lt;&quot;it&#39;s&quot;&gt;.md\"")));

    // The row shows the folder without the file name, with the home folder shortened:
    // <home>/notes/a.md reads ~/notes.
    const QString home = StartPage::generateStartPageHTML(theme, {QDir::homePath() + QStringLiteral("/notes/a.md")});
    EXPECT_TRUE(home.contains(QStringLiteral("<div class=\"recent-path\">~/notes</div>")));
}

TEST(StartPageTest, LinuxTexts)
{
    const QString page = StartPage::generateStartPageHTML(ThemeManager::defaultTheme(), {});
    EXPECT_TRUE(page.contains(QStringLiteral("💡 Tip: New documents open as tabs in the current window.")));
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Ready When You Are</h1>")));
    // Nothing that only a Mac has or does.
    for (const char *mac : {"⌘", "⌥", "⇧", "MLX", "Apple", "System Settings", "Finder", "Option-click", "this Mac"})
        EXPECT_FALSE(page.contains(QString::fromUtf8(mac))) << mac;
}

// Works in one direction: a key shown must be in the table, while a command the page leaves out is
// not reported.
TEST(StartPageTest, EveryKeyShownRunsItsCommand)
{
    QStringList tableTexts;
    for (const ShortcutCommand command : CommandShortcuts::allCommands())
        tableTexts << CommandShortcuts::text(command);

    const QString page = StartPage::generateStartPageHTML(ThemeManager::defaultTheme(), {});
    // Takes only chips holding plain text, since the capture stops at the first tag. The second
    // pattern then passes over chips that do not begin with a modifier or a function key.
    static const QRegularExpression chip(QStringLiteral("<span class=\"(?:kbd|code)\">([^<]*)</span>"));
    static const QRegularExpression key(QStringLiteral("^(?:Ctrl|Alt|Shift|Meta|F\\d)"));
    int keys = 0;
    for (const QRegularExpressionMatch &m : chip.globalMatch(page)) {
        // Decodes HTML entities, because the table holds plain text: a key written with &lt; on
        // the page has to compare as <.
        const QString text = QTextDocumentFragment::fromHtml(m.captured(1)).toPlainText();
        if (!key.match(text).hasMatch())
            continue;
        ++keys;
        EXPECT_TRUE(tableTexts.contains(text)) << text.toStdString();
    }
    // Without a lower bound the test would pass with nothing checked if the chip markup changed
    // and the pattern stopped matching.
    EXPECT_GE(keys, 15);
    EXPECT_TRUE(page.contains(QStringLiteral("Press <span class=\"kbd\">")
                              + CommandShortcuts::text(ShortcutCommand::showKeyboardShortcuts)));
}

TEST(RecentDocumentsTest, MostRecentFirstWithoutDuplicates)
{
    QTemporaryDir folder;
    UserDefaults store(folder.filePath(QStringLiteral("settings.ini")));
    RecentDocuments recents(store);
    recents.noteOpened(QStringLiteral("/a.md"));
    recents.noteOpened(QStringLiteral("/b.md"));
    // Opening a listed path again moves it to the front instead of adding a second entry.
    recents.noteOpened(QStringLiteral("/a.md"));
    EXPECT_EQ(recents.paths(), (QStringList{QStringLiteral("/a.md"), QStringLiteral("/b.md")}));

    // Adds three more paths than the list may hold, numbered from 0, so the newest is MaximumCount
    // + 2 and the oldest entries have dropped out.
    for (int i = 0; i < RecentDocuments::MaximumCount + 3; ++i)
        recents.noteOpened(QStringLiteral("/n%1.md").arg(i));
    EXPECT_EQ(recents.paths().size(), RecentDocuments::MaximumCount);
    EXPECT_EQ(recents.paths().first(), QStringLiteral("/n%1.md").arg(RecentDocuments::MaximumCount + 2));
}

TEST(RecentDocumentsTest, AMovedDocumentIsListedUnderItsNewPathOnly)
{
    QTemporaryDir folder;
    UserDefaults store(folder.filePath(QStringLiteral("settings.ini")));
    RecentDocuments recents(store);
    // Makes a real, empty file, since openablePaths() depends on what exists on disk. The file is
    // closed when the lambda returns, before it is renamed or removed.
    const auto file = [&](const QString &name) {
        QFile made(folder.filePath(name));
        EXPECT_TRUE(made.open(QIODevice::WriteOnly));
        return QFileInfo(made).absoluteFilePath();
    };
    const QString a = file(QStringLiteral("a.md"));
    const QString b = file(QStringLiteral("b.md"));
    const QString moved = folder.filePath(QStringLiteral("moved.md"));
    recents.noteOpened(a);
    recents.noteOpened(b);
    ASSERT_TRUE(QFile::rename(a, moved));
    recents.noteMoved(a, moved);
    // The list stood at b, a before the move, so the new path comes to the front and does not just
    // take the place of the old one.
    EXPECT_EQ(recents.paths(), (QStringList{moved, b}));

    // What is offered to open leaves out files that went away; the list keeps them.
    ASSERT_TRUE(QFile::remove(b));
    EXPECT_EQ(recents.openablePaths(), QStringList{moved});
    EXPECT_EQ(recents.paths(), (QStringList{moved, b}));
}

TEST(StartPageTest, ButtonsAndScrollBarsFollowThePage)
{
    const QString page = StartPage::generateStartPageHTML(ThemeManager::defaultTheme(), {});
    // Buttons take the page's font, not the engine's default serif one.
    EXPECT_TRUE(page.contains(QStringLiteral(".action-btn { font-family: inherit;")));
    EXPECT_TRUE(page.contains(QStringLiteral("::-webkit-scrollbar { width: 10px; height: 10px; background: ")
                              + ThemeManager::defaultTheme().backgroundColor));
}

// The guide is a Markdown file users read, not code: this keeps every key it
// names bound to the command it describes.
TEST(UserGuideTest, EveryKeyNamedIsBound)
{
    QFile guide(QDir::cleanPath(testDataPath(QStringLiteral("../../../resources/ExampleVault/tallowPress Guide.md"))));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(guide.readAll());

    QList<QKeySequence> bound;
    for (const ShortcutCommand command : CommandShortcuts::allCommands())
        bound << CommandShortcuts::keys(command);
    // Bound outside the table: File › Quit and the find bar's "previous match".
    const QStringList elsewhere{QStringLiteral("Ctrl+Q"), QStringLiteral("Shift+Enter")};

    // One or more modifiers, then the key: a doubled backslash, a plus or comma, or a run of
    // characters up to a space or one of the listed marks. The plus and comma come before the run
    // so that "Ctrl+," is read whole, while "Ctrl+Shift+K," gives Ctrl+Shift+K without the comma
    // of the sentence.
    static const QRegularExpression mention(
        QStringLiteral(R"((?:Ctrl|Alt|Shift|Meta)\+(?:(?:Ctrl|Alt|Shift|Meta)\+)*(?:\\\\|[+,]|[^\s*|,()…]+))"));
    int keys = 0;
    for (const QRegularExpressionMatch &m : mention.globalMatch(text)) {
        QString key = m.captured(0);
        key.replace(QStringLiteral("\\\\"), QStringLiteral("\\")); // Markdown's escaped backslash
        ++keys;
        if (elsewhere.contains(key))
            continue;
        // Compares parsed sequences, not spelling, so the order in which the guide writes the
        // modifiers does not matter.
        EXPECT_TRUE(bound.contains(QKeySequence::fromString(key, QKeySequence::PortableText))) << "key: " << key.toStdString();
    }
    // Guards against a pattern that finds nothing; keys bound elsewhere count too, as they are
    // counted before being skipped.
    EXPECT_GE(keys, 30);
    for (const char *mac : {"⌘", "⌥", "⇧", "Cmd+", "Option", "Finder", "System Settings", "this Mac"})
        EXPECT_FALSE(text.contains(QString::fromUtf8(mac))) << mac;
}
