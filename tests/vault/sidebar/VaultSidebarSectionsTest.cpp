/*
 * Checks the sections around the file tree, first by their static rules and then inside a whole
 * VaultSidebarView on a scanned vault. In the latter, input goes in through the widgets or through
 * a rescan of the manager, and the effect is read from the list model, the sections and the search
 * results. The open document and the recent files, which a window would supply, come from
 * callbacks set before the sidebar is shown. Searches and scans finish later, so their results are
 * waited for.
 */
#include "platform/UserDefaults.h"
#include "style/FlowLayout.h"
#include "vault/sidebar/BacklinksSection.h"
#include "vault/sidebar/GraphSection.h"
#include "vault/sidebar/RecentsSection.h"
#include "vault/sidebar/SidebarSection.h"
#include "vault/sidebar/TagHue.h"
#include "vault/sidebar/TagsSection.h"
#include "vault/sidebar/VaultSearchBar.h"

#include "QStringPrinter.h"
#include "SidebarTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <limits>

// The empty tag falls on entry 0, and "café" pins the result for a tag beyond ASCII, which would
// move if its characters were fed to the hash in another encoding.
TEST(VaultSidebarSectionsTest, TagHueFollowsTheWrappingHash)
{
    struct Case
    {
        const char *tag;
        int index;
    } cases[] = {{"", 0}, {"abc", 24}, {"café", 2}, {"meeting-notes", 27}};
    for (const Case &c : cases)
        EXPECT_EQ(TagHue::paletteIndex(QString::fromUtf8(c.tag)), c.index) << c.tag;
    // −2^63 has no 64-bit magnitude: taken unsigned, 2^63 mod 30 is 8.
    EXPECT_EQ(TagHue::paletteIndexForHash(std::uint64_t(1) << 63), 8);
    // Read as signed the value has the magnitude 1 and gives entry 1; the unsigned value mod 30
    // would give 15.
    EXPECT_EQ(TagHue::paletteIndexForHash(std::numeric_limits<std::uint64_t>::max()), 1); // −1
    const QColor abc = TagHue::tagHueColor(QStringLiteral("abc"));
    // QColor keeps its channels as rounded integers, so 0.8 is met only nearly.
    EXPECT_NEAR(abc.redF(), 0.8, 1e-3);
    EXPECT_NEAR(abc.greenF(), 0.6, 1e-3);
    EXPECT_NEAR(abc.blueF(), 0.8, 1e-3);
}

// The tag's own hue counts only when colouring is on: as text over a 12 % fill of itself, or as
// the fill once the pill is active. Hovering adds a border only to an uncoloured pill that is not
// active.
TEST(VaultSidebarSectionsTest, PillColoursByStateAndSetting)
{
    // With alpha 0, clear stands for no border.
    const QColor clear(0, 0, 0, 0), pink(0xff, 0xaa, 0xf7), ink(0x10, 0x14, 0x1a);
    QColor pinkBorder = pink;
    pinkBorder.setAlphaF(0.6f);
    const QColor hue = TagHue::tagHueColor(QStringLiteral("abc"));
    QColor hueFill = hue;
    hueFill.setAlphaF(0.12f);
    struct Case
    {
        bool colored, active, hovered;
        TagPill::Colors colors;
    } cases[] = {
        {false, false, false, {QColor(0x93, 0x96, 0xae), QColor(0x1e, 0x20, 0x33), clear}},
        {false, false, true, {QColor(0x93, 0x96, 0xae), QColor(0x1e, 0x20, 0x33), pinkBorder}},
        {false, true, true, {ink, pink, clear}},
        {true, false, true, {hue, hueFill, clear}},
        {true, true, false, {ink, hue, clear}},
    };
    for (const Case &c : cases) {
        const TagPill::Colors got = TagPill::colors(QStringLiteral("abc"), c.colored, c.active, c.hovered);
        EXPECT_EQ(got.text.rgba(), c.colors.text.rgba()) << c.colored << c.active << c.hovered;
        EXPECT_EQ(got.fill.rgba(), c.colors.fill.rgba()) << c.colored << c.active << c.hovered;
        EXPECT_EQ(got.border.rgba(), c.colors.border.rgba()) << c.colored << c.active << c.hovered;
    }
}

// Each item takes its width plus the spacing of 4, the last in a line too, so three items of 30
// report 3 × 34 = 102 in a width of 100. An item wraps when its own right edge passes the width:
// at 70 the third would end at 68 + 30 = 98, so it goes to y = 10 + 4.
TEST(VaultSidebarSectionsTest, FlowLayoutArrangesLikeWords)
{
    using Points = QList<QPoint>;
    const QList<QSize> three(3, QSize(30, 10));
    struct Case
    {
        int width;
        QList<QSize> sizes;
        QSize size;
        Points positions;
    } cases[] = {
        {100, {}, QSize(0, 0), {}},
        {100, three, QSize(102, 10), {{0, 0}, {34, 0}, {68, 0}}},
        {70, three, QSize(68, 24), {{0, 0}, {34, 0}, {0, 14}}},
        {64, three, QSize(68, 24), {{0, 0}, {34, 0}, {0, 14}}}, // ends exactly at the width: stays
        {100, {QSize(150, 10), QSize(30, 10)}, QSize(154, 24), {{0, 0}, {0, 14}}},
        {0, three, QSize(34, 38), {{0, 0}, {0, 14}, {0, 28}}},
        {100, {QSize(30, 10), QSize(30, 20), QSize(80, 5)}, QSize(84, 29), {{0, 0}, {34, 0}, {0, 24}}},
    };
    for (const Case &c : cases) {
        // An item wider than the line still stands at a line's start, with no empty line above the
        // first one, as the 150 in 100 and the width 0 show. A line is as high as its tallest
        // item: 10 and 20 side by side put the next line at y = 20 + 4.
        const FlowLayout::Arrangement got = FlowLayout::arrangeSubviews(c.width, c.sizes, 4);
        EXPECT_EQ(got.size, c.size) << c.width << " " << c.sizes.size();
        EXPECT_EQ(got.positions, c.positions) << c.width << " " << c.sizes.size();
    }
}

TEST(VaultSidebarSectionsTest, ExpansionKeysTakeOnlyAStoredBool)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("s.ini")));
    const QString key = QStringLiteral("vaultTagsExpanded");
    // A key that was never stored counts as folded.
    EXPECT_FALSE(SidebarSection::storedExpansion(defaults, key));
    struct Case
    {
        QVariant stored;
        bool expanded;
    } cases[] = {{true, true}, {false, false}, {QStringLiteral("true"), true}, {QStringLiteral("1"), false},
                 {1, false},   {QStringLiteral("yes"), false}};
    for (const Case &c : cases) {
        defaults.setValue(key, c.stored);
        defaults.sync();
        // A second object reads the file again, so each case tests the value as it comes back from
        // disk and not the QVariant that was set. The text "true" counts like the bool, while 1,
        // "1" and "yes" leave the section folded.
        UserDefaults reread(dir.filePath(QStringLiteral("s.ini")));
        EXPECT_EQ(SidebarSection::storedExpansion(reread, key), c.expanded) << c.stored.toString().toStdString();
    }
}

// Of these names only "notes.md" loses its ending; "notes.mdown" has the note symbol but is shown
// in full. The symbol ignores the case of the extension, so "index.HTML" gets the globe, and a
// name without an extension gets the plain "doc".
TEST(VaultSidebarSectionsTest, RecentRowNamesAndSymbols)
{
    struct Case
    {
        const char *path, *name, *symbol;
    } cases[] = {
        {"/n/notes.md", "notes", "doc.text"},
        {"/n/notes.mdown", "notes.mdown", "doc.text"},
        {"/n/index.HTML", "index.HTML", "globe"},
        {"/n/main.cpp", "main.cpp", "chevron.left.forwardslash.chevron.right"},
        {"/n/query.sql", "query.sql", "chevron.left.forwardslash.chevron.right"},
        {"/n/report.pdf", "report.pdf", "doc"},
        {"/n/README", "README", "doc"},
        {"/n/a.txt", "a.txt", "doc.plaintext"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RecentFileRow::displayName(QString::fromUtf8(c.path)), QString::fromUtf8(c.name)) << c.path;
        EXPECT_EQ(RecentFileRow::iconName(QString::fromUtf8(c.path)), QString::fromUtf8(c.symbol)) << c.path;
    }
}

TEST(VaultSidebarSectionsTest, SearchShowsExcerptsAndHidesRecents)
{
    SidebarFixture f;
    // Lies beside the vault, in a folder whose path begins with the vault's. It is the one recent
    // file, and although its name matches the query the search must not list it.
    const QString outside = f.temp.dir.filePath(QStringLiteral("vault Archive/Plan.md"));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(outside).open(QIODevice::WriteOnly);
    VaultSidebarView sidebar(f.manager);
    sidebar.setWindowDocumentLookup([] { return QString(); });
    sidebar.setRecentDocumentsSource([&] { return QStringList{outside}; });
    sidebar.resize(280, 700);
    sidebar.show();
    ASSERT_TRUE(sidebar.recentsSection()->isVisible());

    sidebar.searchBar()->field()->setText(QStringLiteral("Plan"));
    EXPECT_FALSE(sidebar.recentsSection()->isVisible());
    EXPECT_TRUE(sidebar.searchBar()->clearButton()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !sidebar.searchResults().isEmpty(); }));
    QStringList rows;
    for (const VaultSearchResult &r : sidebar.searchResults())
        rows << r.file.relativePath + QStringLiteral(" | ") + r.snippet.value_or(QStringLiteral("-"));
    // The match ignores case and takes part of a word, so "Plan" finds "planning". Plan.md comes
    // first although Daily sorts before Projects, so this is not the order of the tree.
    EXPECT_EQ(rows, (QStringList{"Projects/Plan.md | # Plan", "Daily/Today.md | planning the day #daily"}));
    // The results stand in the model as a flat list, in their own order and without folder rows.
    EXPECT_EQ(topLevel(sidebar.fileList()->listModel()), (QStringList{"Plan", "Today"}));

    // A space alone is a query too.
    sidebar.searchBar()->field()->setText(QStringLiteral(" "));
    EXPECT_FALSE(sidebar.recentsSection()->isVisible());
    // Each of the four notes has a space in its heading, and cat.png has none. Waiting for four
    // hits, rather than for some, keeps the two hits of the query before from passing.
    ASSERT_TRUE(waitUntil([&] { return !sidebar.isSearching() && sidebar.searchResults().size() == 4; }));

    sidebar.searchBar()->clearButton()->click();
    EXPECT_TRUE(sidebar.searchText().isEmpty());
    EXPECT_TRUE(sidebar.recentsSection()->isVisible());
    EXPECT_EQ(topLevel(sidebar.fileList()->listModel()), (QStringList{"Daily", "Projects", "cat.png", "Inbox"}));
}

TEST(VaultSidebarSectionsTest, TagPillFiltersTheListUntilTheBarClearsIt)
{
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    sidebar.setWindowDocumentLookup([] { return QString(); });
    sidebar.show();
    ASSERT_TRUE(sidebar.tagsSection()->isVisible());
    // Counts tags and not their uses: #project stands in two notes but adds one.
    EXPECT_EQ(sidebar.tagsSection()->header()->count(), 2);
    TagPill *project = nullptr;
    // Another pill leaves the earlier match in place, so project stays null only if no pill has
    // that tag.
    for (TagPill *pill : sidebar.tagsSection()->pills())
        project = pill->tag() == QLatin1String("project") ? pill : project;
    ASSERT_TRUE(project);

    project->click();
    EXPECT_TRUE(sidebar.tagFilterBar()->isVisible());
    EXPECT_EQ(sidebar.tagFilterBar()->tag(), QStringLiteral("project"));
    EXPECT_EQ(topLevel(sidebar.fileList()->listModel()), (QStringList{"Old", "Plan"}));
    // Old.md and Plan.md lie in different folders, but the filtered list has no folder rows above
    // them, so the row has to show its path.
    EXPECT_TRUE(sidebar.fileList()->listModel()->rowAt(sidebar.fileList()->listModel()->index(0, 0))->showPath);

    sidebar.tagFilterBar()->clearButton()->click();
    EXPECT_FALSE(sidebar.activeTagFilter());
    EXPECT_FALSE(sidebar.tagFilterBar()->isVisible());
    EXPECT_EQ(topLevel(sidebar.fileList()->listModel()), (QStringList{"Daily", "Projects", "cat.png", "Inbox"}));
}

// After each rescan the pills show what a section built afresh shows, in
// order in their layout, and the pills of the tags that stayed are the same
// widgets, still choosing their filter.
TEST(VaultSidebarSectionsTest, TagPillsFollowRescansAndKeepTheirWidgets)
{
    SidebarFixture f;
    VaultSidebarView sidebar(f.manager);
    sidebar.setWindowDocumentLookup([] { return QString(); });
    sidebar.show();
    const auto shown = [](const TagsSection &section) {
        QStringList list;
        for (TagPill *pill : section.pills())
            list << pill->tag() + QLatin1Char(':') + QString::number(pill->count());
        return list;
    };
    // Each step builds on the files the steps before it wrote. #project starts at two, in Plan.md
    // and Old.md; Inbox.md makes it three, and the last step takes Plan.md out again.
    struct Step
    {
        const char *path;
        const char *text;
        QStringList expected;
    } steps[] = {
        {"Inbox.md", "# Inbox\n#project\n", {"daily:1", "project:3"}},                      // a count changes
        {"Inbox.md", "# Inbox\n#alpha #project\n", {"alpha:1", "daily:1", "project:3"}},    // a tag comes first
        {"Daily/Today.md", "# Today\n#zeta\n", {"alpha:1", "project:3", "zeta:1"}},          // one goes, one comes last
        {"Projects/Plan.md", "# Plan\n[[Inbox]]\n", {"alpha:1", "project:2", "zeta:1"}},     // a count falls
    };
    for (const Step &step : steps) {
        // Only addresses are kept here. A pill whose tag has gone may be deleted by the rescan, so
        // the old pointers are compared but never followed.
        QHash<QString, TagPill *> before;
        for (TagPill *pill : sidebar.tagsSection()->pills())
            before.insert(pill->tag(), pill);
        f.temp.write(QString::fromUtf8(step.path), step.text);
        f.manager.scan();
        // Every expected list differs from the one before it, so the wait cannot end on the pills
        // of the previous scan.
        ASSERT_TRUE(waitUntil(
            [&] { return !f.manager.isScanning() && shown(*sidebar.tagsSection()) == step.expected; }, 20000))
            << step.path << ": " << shown(*sidebar.tagsSection()).join(u' ').toStdString();
        // Built from the manager as it is now, with no earlier pills to carry over, so it shows
        // what the updated section has to match.
        TagsSection fresh(f.manager);
        EXPECT_EQ(shown(*sidebar.tagsSection()), shown(fresh)) << step.path;
        const QList<TagPill *> pills = sidebar.tagsSection()->pills();
        QLayout *layout = pills.first()->parentWidget()->layout();
        // Equal counts rule out a widget of a dropped tag left behind in the layout; the loop then
        // checks the order.
        ASSERT_EQ(layout->count(), pills.size());
        for (int i = 0; i < pills.size(); ++i) {
            EXPECT_EQ(layout->itemAt(i)->widget(), pills.at(i)) << step.path << " " << i;
            if (before.contains(pills.at(i)->tag()))
                EXPECT_EQ(before.value(pills.at(i)->tag()), pills.at(i)) << pills.at(i)->tag().toStdString();
        }
    }
    // alpha comes before it by name, so project is the second of the three pills that are left.
    TagPill *project = sidebar.tagsSection()->pills().at(1);
    ASSERT_EQ(project->tag(), QStringLiteral("project"));
    project->click();
    EXPECT_EQ(sidebar.tagFilterBar()->tag(), QStringLiteral("project"));
    // Plan.md lost the tag in the last step and Inbox.md gained it in the first, so the filter has
    // to work on the rescanned files.
    EXPECT_EQ(topLevel(sidebar.fileList()->listModel()), (QStringList{"Inbox", "Old"}));
}

TEST(VaultSidebarSectionsTest, BacklinksOfTheWindowNoteAndCopyToVault)
{
    SidebarFixture f;
    const QString outside = f.temp.dir.filePath(QStringLiteral("elsewhere/Inbox.md"));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("# Elsewhere\n");
    // Closing writes out the buffer, so the content is on disk before the file is copied.
    file.close();

    VaultSidebarView sidebar(f.manager);
    // The window shows the vault's Inbox.md and not the outside file of the same name, so the
    // backlinks are those of the vault's note.
    sidebar.setWindowDocumentLookup([&] { return f.temp.path(QStringLiteral("Inbox.md")); });
    sidebar.setRecentDocumentsSource([&] { return QStringList{outside, f.temp.path(QStringLiteral("Inbox.md"))}; });
    sidebar.show();
    ASSERT_TRUE(sidebar.backlinksSection()->isVisible());
    // "[[Inbox]]" and "[[inbox]]" both count.
    EXPECT_EQ(sidebar.backlinksSection()->header()->count(), 2);

    const QList<RecentFileRow *> rows = sidebar.recentsSection()->rows();
    ASSERT_EQ(rows.size(), 2);
    // The rows keep the order of the source, so row 0 is the file outside the vault.
    EXPECT_FALSE(rows.at(0)->isInVault());
    EXPECT_TRUE(rows.at(1)->isInVault());
    QObject owner;
    auto texts = [&](RecentFileRow *row) {
        QStringList list;
        for (QAction *action : row->contextActions(&owner))
            list << (action->isSeparator() ? QStringLiteral("-") : action->text());
        return list;
    };
    EXPECT_EQ(texts(rows.at(1)), (QStringList{"Reveal in File Manager", "-", "Copy Path"}));
    const QList<QAction *> actions = rows.at(0)->contextActions(&owner);
    // A file in the vault has three entries, separator included; one outside has two more, of
    // which the copy is the last.
    ASSERT_EQ(actions.size(), 5);
    EXPECT_EQ(actions.last()->text(), QStringLiteral("Copy to Vault"));
    // The vault has an Inbox.md already: the copy takes the next free name.
    actions.last()->trigger();
    // The number is set off by a space and starts at 2, the existing Inbox.md counting as the
    // first.
    EXPECT_TRUE(QFileInfo::exists(f.temp.path(QStringLiteral("Inbox 2.md"))));
    // Nothing here calls scan(), so the copy itself has to make the manager take in the sixth
    // file.
    ASSERT_TRUE(waitUntil([&] { return f.manager.vaultFiles().size() == 6 && !f.manager.isScanning(); }, 20000));
}

// With recents, tags, graph and backlinks all open in a short sidebar the
// tree keeps at least a third of the height the bodies share, and the recent
// rows keep their own height (they scroll rather than run into each other).
TEST(VaultSidebarSectionsTest, OpenSectionsLeaveTheTreeAThirdAndNeverSqueezeRows)
{
    SidebarFixture f;
    QStringList recent;
    for (const char *name : {"Inbox.md", "Daily/Today.md", "Projects/Plan.md", "Projects/Archive/Old.md", "cat.png"})
        recent << f.temp.path(QString::fromLatin1(name));
    VaultSidebarView sidebar(f.manager);
    sidebar.setWindowDocumentLookup([&] { return f.temp.path(QStringLiteral("Inbox.md")); });
    sidebar.setRecentDocumentsSource([&] { return recent; });
    // Opened before the sidebar is first shown, so at each height all four bodies ask for room.
    for (SidebarSection *section : std::initializer_list<SidebarSection *>{
             sidebar.recentsSection(), sidebar.tagsSection(), sidebar.graphSection(), sidebar.backlinksSection()})
        section->setExpanded(true);
    for (const int height : {900, 640, 520}) {
        sidebar.resize(280, height);
        sidebar.show();
        QCoreApplication::processEvents();
        // A layout request is a posted event, and handling one can post another, so a single pass
        // may stop before the heights have settled.
        QCoreApplication::processEvents();
        ASSERT_TRUE(sidebar.backlinksSection()->isVisible());
        // The headers are not part of the sum, since the third is taken of the height that the
        // tree and the bodies share.
        int bodies = 0;
        for (const SidebarSection *section : std::initializer_list<const SidebarSection *>{
                 sidebar.recentsSection(), sidebar.tagsSection(), sidebar.graphSection(), sidebar.backlinksSection()})
            bodies += section->bodyHeight();
        const int tree = sidebar.fileList()->height();
        // The same as tree >= (tree + bodies) / 3 without the rounding of an integer division:
        // with bodies of 200 the tree needs at least 100.
        EXPECT_GE(3 * tree, tree + bodies) << height;
        // Nothing below the status line: the column is not overfull.
        EXPECT_LE(sidebar.statusLine()->mapTo(&sidebar, QPoint(0, sidebar.statusLine()->height())).y(), height)
            << height;
        const QList<RecentFileRow *> rows = sidebar.recentsSection()->rows();
        ASSERT_EQ(rows.size(), 5);
        for (qsizetype i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->height(), rows[i]->sizeHint().height()) << height;
            // QRect::bottom() is y + height − 1, so a row that follows without a gap passes: one
            // 20 high at y = 0 ends at 19, and the next may start at 20.
            if (i > 0)
                EXPECT_GT(rows[i]->y(), rows[i - 1]->geometry().bottom()) << height;
        }
    }
    // A tall sidebar gives every section all it needs.
    sidebar.resize(280, 1400);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(sidebar.recentsSection()->bodyHeight(), sidebar.recentsSection()->naturalBodyHeight());
    EXPECT_EQ(sidebar.graphSection()->bodyHeight(), GraphSection::graphHeight + 8);
}
