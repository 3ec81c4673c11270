#pragma once

#include "editor/SlashCommand.h"

#include <QList>
#include <QString>

// Filtering, ranking and grouping of the slash-command palette.
namespace SlashCommandSearch {

struct Group {
    SlashCommandCategory category;
    QList<SlashCommand> commands;
};

// Lower-cased, with leading and trailing horizontal white space removed
// (line breaks are kept).
QString normalizedQuery(const QString &text);

// 100 name prefix, 80 keyword prefix, 60 name contains, 40 keyword contains,
// 20 description contains, 0 no match. The query is already normalised.
int score(const SlashCommand &command, const QString &query);

// The matching commands, best first (equal scores keep table order); all of
// them for an empty query.
QList<SlashCommand> filtered(const QList<SlashCommand> &commands, const QString &rawQuery);

// The filtered commands by category, in category order, empty ones left out.
QList<Group> grouped(const QList<SlashCommand> &filteredCommands);

// The rows as shown: the groups one after another.
QList<SlashCommand> flattened(const QList<Group> &groups);

} // namespace SlashCommandSearch
