/*
 * Checks the table of slash commands, the search that ranks them and the model that holds the
 * palette's state. The table tests pin sizes, order, ids, actions and shortcut hints. The search
 * tests go from raw query to visible rows, both through SlashCommandPaletteModel and directly on
 * the score function. The remaining tests cover keyboard and hover selection, filtering from
 * outside, and whether each icon in use is bundled. Most expectations name command ids, so a
 * change to the table usually calls for a change here.
 */
#include "editor/SlashCommand.h"
#include "editor/SlashCommandPaletteModel.h"
#include "editor/SlashCommandSearch.h"
#include "platform/CommandShortcuts.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QSet>

using C = SlashCommandCategory;

namespace {

// Keeps the order of the commands, so comparing two results checks ranking as well as membership.
QStringList ids(const QList<SlashCommand> &commands)
{
    QStringList result;
    for (const SlashCommand &command : commands)
        result.append(command.id);
    return result;
}

// Both ends are included: range("h", 1, 6) gives h1 to h6.
QStringList range(const char *prefix, int from, int to)
{
    QStringList result;
    for (int i = from; i <= to; ++i)
        result.append(QString::fromLatin1(prefix) + QString::number(i));
    return result;
}

// Reads the diagrams from the table in table order, so the search expectations built on it also
// require that equal matches keep that order.
QStringList diagramIds()
{
    QStringList result;
    for (const SlashCommand &command : SlashCommand::allCommands()) {
        if (command.category == C::diagrams)
            result.append(command.id);
    }
    return result;
}

} // namespace

TEST(SlashCommandTable, NinetyTwoDistinctCommandsInTheirSections)
{
    const auto &all = SlashCommand::allCommands();
    ASSERT_EQ(all.size(), 92);
    // The same address on two calls means that the list is built once and shared, so references to
    // its commands stay usable between calls.
    EXPECT_EQ(&all, &SlashCommand::allCommands());
    const QStringList allIds = ids(all);
    EXPECT_EQ(QSet<QString>(allIds.begin(), allIds.end()).size(), 92);

    QMap<C, int> sizes;
    for (const SlashCommand &command : all) {
        ++sizes[command.category];
        EXPECT_GE(command.keywords.size(), 1) << command.id.toStdString();
        // A query is lowercased before the search but keywords are compared as stored, so a
        // keyword with a capital letter could not be matched on that letter.
        for (const QString &keyword : command.keywords)
            EXPECT_EQ(keyword, keyword.toLower()) << command.id.toStdString();
        EXPECT_FALSE(command.shortcutHint.value_or(QString()).contains(QChar(0x2318))) << command.id.toStdString();
    }
    // One size per category in the order of allCases(); together they add up to 92. A new command
    // changes its entry here as well as the total.
    const QList<int> expected = {6, 8, 3, 6, 4, 1, 16, 11, 4, 5, 8, 2, 7, 9, 2};
    // value() gives 0 for a category without commands, so a missing section shows up as a wrong
    // size.
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(sizes.value(SlashCommandCategories::allCases().at(i)), expected.at(i)) << i;

    const QStringList order = ids(all);
    EXPECT_EQ(order.indexOf(QStringLiteral("table")), order.indexOf(QStringLiteral("pageBreak")) + 1);
    EXPECT_EQ(order.indexOf(QStringLiteral("footnote")), order.indexOf(QStringLiteral("table")) + 1);
    EXPECT_FALSE(order.contains(QStringLiteral("template.vaultNote")));
    // The six sections ahead of the diagrams hold 6 + 8 + 3 + 6 + 4 + 1 = 28 commands, which makes
    // 28 the index of the first diagram.
    EXPECT_EQ(order.at(28), QStringLiteral("diagram.mermaidFlowchart"));
    EXPECT_EQ(order.last(), QStringLiteral("help.guide"));
}

TEST(SlashCommandTable, GeneratedRowsAndActions)
{
    const auto &all = SlashCommand::allCommands();
    // Returns a copy. For an unknown id it records a failure and hands back the first command, so
    // the function has something to return and the remaining checks still run.
    auto byId = [&](const char *id) {
        for (const SlashCommand &command : all) {
            if (command.id == QLatin1String(id))
                return command;
        }
        ADD_FAILURE() << id;
        return all.first();
    };
    const SlashCommand xy = byId("diagram.mermaidXYChart");
    // Five keywords of its own come first, followed by the two that the next check expects at the
    // end.
    EXPECT_EQ(xy.keywords.size(), 7);
    EXPECT_EQ(xy.keywords.mid(5), (QStringList{QStringLiteral("mermaid"), QStringLiteral("diagram")}));
    EXPECT_EQ(xy.icon, QStringLiteral("chart.bar.doc.horizontal"));

    const SlashCommand plan = byId("template.projectPlan");
    EXPECT_EQ(plan.description, QStringLiteral("Insert project plan template"));
    // std::get throws if the action holds another alternative, so this line checks the kind of
    // action as well as its value.
    EXPECT_EQ(std::get<SlashCommandActions::InsertTemplate>(plan.action).documentTemplate,
              DocumentTemplate::projectPlan);

    EXPECT_EQ(std::get<SlashCommandActions::InsertMarkdown>(byId("subscript").action).item,
              MarkdownInsertItem::subscriptText);
    EXPECT_EQ(std::get<SlashCommandActions::WindowAction>(byId("view.preview").action).name,
              QStringLiteral("setViewMode.previewOnly"));
    EXPECT_EQ(std::get<SlashCommandActions::AppStorageToggle>(byId("set.collapseHex").action).key,
              QStringLiteral("collapseHexColors"));
    EXPECT_EQ(byId("edit.replace").shortcutHint, QStringLiteral("Ctrl+Alt+F"));
    EXPECT_EQ(byId("inlineCode").shortcutHint, QStringLiteral("Ctrl+`"));
    EXPECT_EQ(byId("h1").shortcutHint, QStringLiteral("Ctrl+Alt+1"));
    // Two commands may share a visible name; their ids tell them apart, and for that reason the
    // search for "highl" lists both.
    EXPECT_EQ(byId("cssHighlight").name, byId("highlight").name);
}

// Collects the text of every shortcut and looks each hint up in it, so the menu can't advertise a
// key that the shortcut table doesn't have. Commands without a hint are skipped.
TEST(SlashCommandTable, EveryHintIsAKeyOfTheShortcutTable)
{
    QSet<QString> tableKeys;
    for (ShortcutCommand command : CommandShortcuts::allCommands())
        tableKeys.insert(CommandShortcuts::text(command));
    for (const SlashCommand &command : SlashCommand::allCommands()) {
        if (command.shortcutHint)
            EXPECT_TRUE(tableKeys.contains(*command.shortcutHint)) << command.id.toStdString();
    }
}

// The raw value of a category is its displayed title, matched with case. Neither the enumerator
// name viewMode nor a lowercase "view" is accepted.
TEST(SlashCommandTable, CategoriesFromTitlesOnly)
{
    EXPECT_EQ(SlashCommandCategories::allCases().size(), 15);
    EXPECT_EQ(SlashCommandCategories::fromRaw(QStringLiteral("View")), C::viewMode);
    EXPECT_EQ(SlashCommandCategories::fromRaw(QStringLiteral("Links & Media")), C::linksMedia);
    EXPECT_EQ(SlashCommandCategories::fromRaw(QStringLiteral("viewMode")), std::nullopt);
    EXPECT_EQ(SlashCommandCategories::fromRaw(QStringLiteral("view")), std::nullopt);
    // The enumerator has a trailing underscore because export is a C++ keyword; the raw value is
    // free of it.
    EXPECT_EQ(SlashCommandCategories::toRaw(C::export_), QStringLiteral("Export"));
}

TEST(SlashCommandSearch, RankingTable)
{
    struct Case {
        const char *query;
        QStringList expectedIds;
        const char *footer;
    };
    // The first row checks clean-up of the query too, since " Head " has to behave like "head".
    // The footer uses the plural for a single hit as well, hence "1 commands".
    const Case cases[] = {
        {" Head ", range("h", 1, 6) + QStringList{QStringLiteral("toc"), QStringLiteral("view.outline")},
         "8 commands"},
        {"#", range("h", 1, 6), "6 commands"},
        {"table", {QStringLiteral("toc"), QStringLiteral("table")}, "2 commands"},
        {"mer", diagramIds(), "16 commands"},
        {"MER", diagramIds(), "16 commands"},
        {"zzzz", {}, "0 commands"},
        // Keywords are compared as stored: "[ " matches the task list's "[ ]" only.
        {"[ ]", {QStringLiteral("taskList")}, "1 commands"},
        // Name prefix beats keyword within a section: "Highlight" (100) then nothing else there.
        {"highl", {QStringLiteral("highlight"), QStringLiteral("cssHighlight")}, "2 commands"},
    };
    for (const Case &row : cases) {
        // A new model per row, so that no query or selection carries over. The second argument
        // lets the model filter by its own search text; the test with false shows the other mode.
        SlashCommandPaletteModel model(SlashCommand::allCommands(), true);
        model.setSearchText(QString::fromUtf8(row.query));
        EXPECT_EQ(ids(model.rows()), row.expectedIds) << row.query;
        EXPECT_EQ(model.footerText(), QString::fromLatin1(row.footer)) << row.query;
    }
}

TEST(SlashCommandSearch, EmptyQueryShowsAllInFifteenSections)
{
    // Spaces, a tab and the ideographic space U+3000 all count as blank, so these queries leave
    // the list unfiltered.
    for (const char *query : {"", "   ", "\t \u3000"}) {
        SlashCommandPaletteModel model(SlashCommand::allCommands(), true);
        model.setSearchText(QString::fromUtf8(query));
        EXPECT_EQ(model.rows().size(), 92);
        EXPECT_EQ(model.groups().size(), 15);
        EXPECT_EQ(model.footerText(), QStringLiteral("92 commands"));
    }
    // Trimming stops at a line feed: the outer space and tab go, the final space goes, and the
    // line feed after "Ab" is kept.
    EXPECT_EQ(SlashCommandSearch::normalizedQuery(QStringLiteral(" \tAb\n ")), QStringLiteral("ab\n"));
}

TEST(SlashCommandSearch, ScoresPerRule)
{
    // Built by hand so that each query below hits one part of it. "Nav" keeps its capital on
    // purpose.
    const SlashCommand command{QStringLiteral("x"), QStringLiteral("Toggle Outline"), QStringLiteral("Show Structure"),
                               QStringLiteral("i"), C::viewMode, std::nullopt,
                               {QStringLiteral("headings"), QStringLiteral("Nav")}, SlashCommandActions::WindowAction{}};
    // A name prefix gives 100, a keyword prefix 80, a match further inside the name 60, one inside
    // a keyword 40 and one in the description 20. The best rule alone counts: "head" also lies
    // inside "headings", yet it scores 80 and not 120. "nav" gets 0 because the stored keyword is
    // "Nav", whereas names and descriptions match regardless of case.
    const QList<QPair<const char *, int>> cases = {
        {"toggle", 100}, {"head", 80}, {"outl", 60}, {"ings", 40}, {"struct", 20}, {"nav", 0}, {"zzz", 0},
    };
    for (const auto &[query, points] : cases)
        EXPECT_EQ(SlashCommandSearch::score(command, QString::fromLatin1(query)), points) << query;
}

TEST(SlashCommandPalette, KeyboardSelectionStopsAtBothEndsWithoutWrapping)
{
    SlashCommandPaletteModel model(SlashCommand::allCommands(), true);
    model.setSearchText(QStringLiteral("table"));
    ASSERT_EQ(model.rows().size(), 2);
    // Pairs a move, given as a member function pointer, with the index expected after it. The
    // steps share one model, so their order matters.
    struct Step {
        void (SlashCommandPaletteModel::*move)();
        int expected;
    };
    // With two rows the index runs 0, 1, 1, 0, 0: the first Up and the second Down meet an end and
    // change nothing.
    const Step steps[] = {
        {&SlashCommandPaletteModel::moveSelectionUp, 0},   {&SlashCommandPaletteModel::moveSelectionDown, 1},
        {&SlashCommandPaletteModel::moveSelectionDown, 1}, {&SlashCommandPaletteModel::moveSelectionUp, 0},
        {&SlashCommandPaletteModel::moveSelectionUp, 0},
    };
    for (const Step &step : steps) {
        (model.*step.move)();
        EXPECT_EQ(model.selectedIndex(), step.expected);
    }

    // Moves off the first row, so that the return to 0 after typing can be seen.
    model.moveSelectionDown();
    // Sets a hover to show that it survives a change of the search text and is dropped by the next
    // arrow key.
    model.setHoveredID(QStringLiteral("toc"));
    model.setSearchText(QStringLiteral("tabl"));
    EXPECT_EQ(model.selectedIndex(), 0); // typing returns to the first row
    EXPECT_EQ(model.hoveredID(), QStringLiteral("toc"));
    model.moveSelectionDown();
    EXPECT_EQ(model.hoveredID(), std::nullopt); // an arrow key clears the mouse highlight

    model.setSearchText(QStringLiteral("nothing matches"));
    model.moveSelectionDown();
    model.moveSelectionUp();
    // With no rows the index rests at 0, so it does not prove that a row exists; selectedCommand()
    // tells the difference by being empty.
    EXPECT_EQ(model.selectedIndex(), 0);
    EXPECT_EQ(model.selectedCommand(), std::nullopt);
}

TEST(SlashCommandPalette, ExternalFilterWithoutOwnField)
{
    // With false the model ignores its own search text and still lists all 92 commands; only the
    // external filter narrows the rows, and it finds the same headings as a typed "#".
    SlashCommandPaletteModel model(SlashCommand::allCommands(), false);
    model.setSearchText(QStringLiteral("table"));
    EXPECT_EQ(model.rows().size(), 92);
    model.setExternalFilter(QStringLiteral("#"));
    EXPECT_EQ(ids(model.rows()), range("h", 1, 6));
}

#include "platform/Icons.h"

// Gathers the symbol names used by items, commands and templates and asks Icons about each, so
// that a new entry with an unbundled icon fails here.
TEST(EditorSymbols, EverySymbolOfItemsCommandsAndTemplatesIsBundled)
{
    // These six are listed by name and checked in addition to the symbols collected from the three
    // tables.
    QStringList symbols = {QStringLiteral("slash.circle"), QStringLiteral("arrow.up.arrow.down"),
                           QStringLiteral("return"), QStringLiteral("sparkles"), QStringLiteral("waveform"),
                           QStringLiteral("doc.badge.plus")};
    for (MarkdownInsertItem item : MarkdownInsertItems::allCases())
        symbols.append(MarkdownInsertItems::icon(item));
    for (const SlashCommand &command : SlashCommand::allCommands())
        symbols.append(command.icon);
    for (DocumentTemplate documentTemplate : DocumentTemplates::allCases())
        symbols.append(DocumentTemplates::symbolName(documentTemplate));
    // Repeated names are simply checked again, and the check is not fatal, so one run reports all
    // the unknown symbols.
    for (const QString &symbol : symbols)
        EXPECT_TRUE(Icons::isKnown(symbol)) << symbol.toStdString();
}
