/*
 * Ranks the commands against a query and arranges them as rows. filtered() normalises the query,
 * scores each command and sorts by score; grouped() spreads the result over the categories, and
 * flattened() joins the groups into the list that row indexes count into. Category order therefore
 * outweighs score: a match with 60 points in an earlier category stands above one with 100 in a
 * later one.
 */
#include "editor/SlashCommandSearch.h"

#include "platform/TextTrim.h"

#include <QSet>

#include <algorithm>

namespace {

// Line breaks belong to other Unicode categories, so trimming stops at them.
bool isHorizontalSpace(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

bool anyKeyword(const QStringList &keywords, const std::function<bool(const QString &)> &test)
{
    return std::any_of(keywords.begin(), keywords.end(), test);
}

} // namespace

namespace SlashCommandSearch {

QString normalizedQuery(const QString &text)
{
    return trimmedBy(text.toLower(), isHorizontalSpace).toString();
}

// The tests run from strongest to weakest and the first hit decides. Keywords are compared as
// stored, unlike name and description, so they have to be lower-case to match. An empty query
// would score 100 everywhere; filtered() returns before that.
int score(const SlashCommand &command, const QString &query)
{
    const QString name = command.name.toLower();
    if (name.startsWith(query))
        return 100;
    if (anyKeyword(command.keywords, [&](const QString &keyword) { return keyword.startsWith(query); }))
        return 80;
    if (name.contains(query))
        return 60;
    if (anyKeyword(command.keywords, [&](const QString &keyword) { return keyword.contains(query); }))
        return 40;
    if (command.description.toLower().contains(query))
        return 20;
    return 0;
}

QList<SlashCommand> filtered(const QList<SlashCommand> &commands, const QString &rawQuery)
{
    const QString query = normalizedQuery(rawQuery);
    if (query.isEmpty())
        return commands;

    QList<QPair<int, SlashCommand>> scored;
    for (const SlashCommand &command : commands) {
        if (const int points = score(command, query); points > 0)
            scored.append({points, command});
    }
    // Stability keeps ties in table order: scores 60, 100, 60 become 100, then the first 60, then
    // the second.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });

    QList<SlashCommand> result;
    result.reserve(scored.size());
    for (const auto &entry : scored)
        result.append(entry.second);
    return result;
}

QList<Group> grouped(const QList<SlashCommand> &filteredCommands)
{
    QList<Group> groups;
    // Ids already given to an earlier category. They are added after a category is complete, so
    // two commands sharing both id and category are both kept.
    QSet<QString> placed;
    for (SlashCommandCategory category : SlashCommandCategories::allCases()) {
        Group group{category, {}};
        for (const SlashCommand &command : filteredCommands) {
            if (command.category == category && !placed.contains(command.id))
                group.commands.append(command);
        }
        if (group.commands.isEmpty())
            continue;
        for (const SlashCommand &command : group.commands)
            placed.insert(command.id);
        groups.append(group);
    }
    return groups;
}

QList<SlashCommand> flattened(const QList<Group> &groups)
{
    QList<SlashCommand> rows;
    for (const Group &group : groups)
        rows += group.commands;
    return rows;
}

} // namespace SlashCommandSearch
