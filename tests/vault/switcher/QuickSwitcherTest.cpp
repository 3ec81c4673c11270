/*
 * Checks the quick switcher from its ranking up to its keyboard and mouse handling. The ranking
 * tests work on file records built in memory, so the order of a list literal stands for the order
 * of the vault. The model and view tests open a temporary vault on disk and wait for its scan
 * before counting rows. There, text and selection moves go to the model or through the view's
 * search field, and results are read back from the model and from signal spies.
 */
#include "vault/VaultManager.h"
#include "vault/switcher/QuickSwitcherModel.h"
#include "vault/switcher/QuickSwitcherRanking.h"
#include "vault/switcher/QuickSwitcherTextField.h"
#include "vault/switcher/QuickSwitcherView.h"

#include "VaultTestSupport.h"

#include <QLabel>
#include <QListView>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Splits the path at its last slash and last dot: "Archive/2024 plan.md" gives folder "Archive",
// name "2024 plan" and ext "md". A file at the root gets an empty folder. The ext is lower-cased
// while the name keeps its case, so "Notes.MD" becomes "Notes" and "md". The paths given here need
// an extension, since without a dot the whole file name would land in both fields.
VaultFile note(const QString &relativePath)
{
    VaultFile file;
    file.relativePath = relativePath;
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    file.folder = slash < 0 ? QString() : relativePath.left(slash);
    const QString fileName = relativePath.mid(slash + 1);
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    file.ext = fileName.mid(dot + 1).toLower();
    file.name = fileName.left(dot);
    file.url = QUrl::fromLocalFile(QStringLiteral("/vault/") + relativePath);
    return file;
}

QList<VaultFile> notes(const QStringList &relativePaths)
{
    QList<VaultFile> files;
    for (const QString &path : relativePaths)
        files.append(note(path));
    return files;
}

// Reduces the ranked files to their paths, so that one comparison checks both which files match
// and their order.
QStringList ranked(const QList<VaultFile> &files, const QString &query)
{
    QStringList paths;
    for (const VaultFile &file : QuickSwitcherRanking::filteredFiles(files, query))
        paths.append(file.relativePath);
    return paths;
}

// Call this after openVault: it waits for no scan to be running, not for one to have begun. It
// returns false if the scan outlasts 20 seconds.
bool scanned(VaultManager &vault)
{
    return waitUntil([&] { return !vault.isScanning(); }, 20000);
}

} // namespace

TEST(QuickSwitcherRankingTest, TiersCaseFoldersAndCandidates)
{
    const QList<VaultFile> vault = notes({
        "Projects/readme.md",       // name begins with "read"
        "thread.md",                // name contains "read"
        "Read.md",                  // exact name, later in the vault
        "Reading/list.md",          // folder contains "read"
        "rx-ead.md",                // subsequence r…e…a…d
        "README.txt",               // never a candidate
        "Notes.MD",                 // upper-case extension is a note
        "meeting-notes.markdown",
        "Archive/2024 plan.md",     // a blank in the name
        "Some Folder/todo.md",      // a blank in the folder
        "ideas.rtf",
    });
    const struct
    {
        QString query;
        QStringList expected;
    } cases[] = {
        // Exact first, then prefix, contains, folder, subsequence; case-blind.
        {"READ", {"Read.md", "Projects/readme.md", "thread.md", "Reading/list.md", "rx-ead.md"}},
        {"read", {"Read.md", "Projects/readme.md", "thread.md", "Reading/list.md", "rx-ead.md"}},
        // A folder's name lists its notes at 40, after every name match.
        {"projects", {"Projects/readme.md"}},
        // The subsequence tier: in order only.
        {"mtg", {"meeting-notes.markdown"}},
        {"gtm", {}},
        // The extension and the path take no part.
        {"txt", {}},
        {"md", {}},
        {"notes", {"Notes.MD", "meeting-notes.markdown"}},
        // One blank is a query: names or folders holding a blank, nothing else.
        {" ", {"Archive/2024 plan.md", "Some Folder/todo.md"}},
        {"zzz", {}},
    };
    for (const auto &row : cases)
        EXPECT_EQ(ranked(vault, row.query), row.expected) << "query: \"" << row.query.toStdString() << '"';
}

// The vault order here is deliberately not alphabetical: "alpha two" stands before "alpha one" and
// must stay there, so sorting by score has to be stable.
TEST(QuickSwitcherRankingTest, EqualScoresKeepTheVaultOrder)
{
    const QList<VaultFile> vault = notes({"b/alpha two.md", "alpha one.md", "c/alpha.md", "x/alpha/z.md"});
    // 100 for the exact name, then the two prefixes in vault order, then the folder match.
    EXPECT_EQ(ranked(vault, "alpha"), (QStringList{"c/alpha.md", "b/alpha two.md", "alpha one.md", "x/alpha/z.md"}));
}

TEST(QuickSwitcherRankingTest, AnEmptyQueryListsTheFirstTwentyAndATypedOneHasNoCap)
{
    QStringList paths;
    for (int i = 0; i < 25; ++i)
        paths.append(QStringLiteral("note %1.md").arg(i, 2, 10, QLatin1Char('0')));
    // The picture sits inside the first twenty entries to show that the cap counts notes, not
    // files. Cutting to twenty before filtering would leave 19 notes and end at "note 18.md".
    paths.insert(3, QStringLiteral("picture.png"));
    const QList<VaultFile> vault = notes(paths);

    const QStringList empty = ranked(vault, QString());
    // The size is asserted because first() and last() below need a list that is not empty.
    ASSERT_EQ(empty.size(), 20);
    EXPECT_EQ(empty.first(), "note 00.md");
    EXPECT_EQ(empty.last(), "note 19.md");
    EXPECT_FALSE(empty.contains("picture.png"));
    EXPECT_EQ(ranked(vault, "n").size(), 25);
}

TEST(QuickSwitcherRankingTest, FuzzyMatchComparesWholeCharacters)
{
    const QString decomposedE = QStringLiteral("e\u0301");
    const struct
    {
        QString query;
        QString target;
        bool matches;
    } cases[] = {
        {"mtg", "meeting", true},
        {"gtm", "meeting", false},
        {"", "anything", true},
        {"a", "", false},
        // An accented letter is one character: its base letter alone is not it.
        {"e", QStringLiteral("caf") + decomposedE, false},
        {QStringLiteral("c") + decomposedE, QStringLiteral("caf") + decomposedE, true},
        // Emoji sequences and letters beyond the basic plane.
        {QStringLiteral("👍🏽x"), QStringLiteral("a👍🏽bx"), true},
        {QStringLiteral("👍x"), QStringLiteral("a👍🏽bx"), false},
        {QStringLiteral("𝒜z"), QStringLiteral("𝒜 to z"), true},
    };
    for (const auto &row : cases) {
        EXPECT_EQ(QuickSwitcherRanking::fuzzyMatch(row.query, row.target), row.matches)
            << row.query.toStdString() << " in " << row.target.toStdString();
    }
}

// The composed capital in the query has to equal both spellings of the letter. The exact name then
// comes before the prefix match, although it is later in the vault.
TEST(QuickSwitcherRankingTest, ComposedAndDecomposedNamesMatchAlike)
{
    const QList<VaultFile> vault = notes({QStringLiteral("Cafe\u0301 notes.md"), QStringLiteral("caf\u00e9.md")});
    EXPECT_EQ(ranked(vault, QStringLiteral("CAF\u00c9")),
              (QStringList{QStringLiteral("caf\u00e9.md"), QStringLiteral("Cafe\u0301 notes.md")}));
}

TEST(QuickSwitcherModelTest, TypingSelectsTheFirstRowAndTheArrowsStopAtTheEnds)
{
    // Declared first so that it is destroyed last: the manager is handed a plain pointer to its
    // defaults.
    TempVault temp;
    for (const char *name : {"alpha.md", "beta.md", "gamma.md"})
        ASSERT_TRUE(temp.write(QLatin1String(name), "# note\n"));
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));

    QuickSwitcherModel model(vault);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.selectedIndex(), 0);
    model.moveSelectionUp();
    EXPECT_EQ(model.selectedIndex(), 0);
    model.moveSelectionDown();
    model.moveSelectionDown();
    // Three moves from row 0 with three rows: the last one has nowhere to go and stays at 2
    // instead of wrapping.
    model.moveSelectionDown();
    EXPECT_EQ(model.selectedIndex(), 2);
    EXPECT_TRUE(model.data(model.index(2), QuickSwitcherModel::isSelectedRole).toBool());

    // All three names contain "a", so row 2 would still exist. The selection returns to 0 because
    // the text changed, and alpha leads as the prefix match.
    model.setSearchText(QStringLiteral("a"));
    EXPECT_EQ(model.selectedIndex(), 0);
    EXPECT_EQ(model.selectedFile()->name, "alpha");

    model.setSearchText(QStringLiteral("zzz"));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.emptyText(), "No files found");
    model.moveSelectionDown();
    // The index stays 0 even without rows, so it cannot tell whether something is selected;
    // selectedFile() can.
    EXPECT_EQ(model.selectedIndex(), 0);
    EXPECT_FALSE(model.selectedFile());

    // A new scan reaches an open switcher.
    ASSERT_TRUE(temp.write(QStringLiteral("zzz top.md"), "# new\n"));
    vault.scan();
    // The query is still "zzz", so of the four files now in the vault the new one alone makes a
    // row, without the text being set again.
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }, 20000));
}

TEST(QuickSwitcherViewTest, KeysDriveTheListAndReturnChoosesOnlyAResult)
{
    TempVault temp;
    for (const char *name : {"alpha.md", "Work/beta.md", "gamma.md"})
        ASSERT_TRUE(temp.write(QLatin1String(name), "# note\n"));
    VaultManager vault(temp.defaults.get());
    vault.openVault(temp.url());
    ASSERT_TRUE(scanned(vault));

    QuickSwitcherView view(vault);
    view.resize(800, 600);
    view.show();
    QSignalSpy chosen(&view, &QuickSwitcherView::fileChosen);
    QSignalSpy closed(&view, &QuickSwitcherView::closeRequested);
    QuickSwitcherTextField *field = view.searchField();
    // Focus may arrive only after events have run, so it is waited for before keys are sent.
    ASSERT_TRUE(waitUntil([&] { return field->hasFocus(); }));
    EXPECT_EQ(field->placeholderText(), "Jump to file...");
    // The panel is centred across the view: (800 - 480) / 2 = 160. Its height is compared with
    // itself, so it is left open.
    EXPECT_EQ(view.panel()->geometry(), QRect(160, 80, 480, view.panel()->height()));

    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    EXPECT_EQ(view.model()->selectedIndex(), 2);
    EXPECT_EQ(field->cursorPosition(), 0);
    QTest::keyClicks(field, QStringLiteral("zz"));
    EXPECT_EQ(view.model()->rowCount(), 0);
    EXPECT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_EQ(view.emptyLabel()->text(), "No files found");
    // With no row to choose, Return neither chooses nor closes, and the typed text can still be
    // corrected.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(chosen.isEmpty());
    EXPECT_TRUE(closed.isEmpty());

    field->clear();
    QTest::keyClicks(field, QStringLiteral("BET"));
    EXPECT_EQ(view.model()->selectedIndex(), 0);
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.first().first().value<VaultFile>().relativePath, "Work/beta.md");
    // Choosing also asks to close. The view merely emits the request and stays usable, which is
    // why the steps below go on with the same one and count further.
    EXPECT_EQ(closed.size(), 1);

    // A click on the backdrop closes; one on the panel does not.
    QTest::mouseClick(&view, Qt::LeftButton, {}, view.panel()->geometry().center());
    EXPECT_EQ(closed.size(), 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(closed.size(), 2);
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(closed.size(), 3);
    EXPECT_EQ(chosen.size(), 1);
}

TEST(QuickSwitcherViewTest, WithoutAVaultTheListSaysSo)
{
    TempVault temp;
    VaultManager vault(temp.defaults.get());
    QuickSwitcherView view(vault);
    view.resize(800, 600);
    // A child counts as visible only once its window is shown, so this comes before the checks of
    // isVisible().
    view.show();
    EXPECT_EQ(view.emptyLabel()->text(), "No vault open");
    EXPECT_TRUE(view.emptyLabel()->isVisible());
    EXPECT_FALSE(view.list()->isVisible());
}
