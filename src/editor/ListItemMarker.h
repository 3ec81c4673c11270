#pragma once

#include <QStringView>

#include <optional>

// A line of dashes, stars or underscores (three or more, spaces between
// allowed) after at most three spaces: a rule, never a list item.
bool isThematicBreak(QStringView line);

// A list item's marker starting at `at` of `line`: "-", "*" or "+", or one to
// nine digits and "." or ")", followed by a space or the line's end, on a
// line that is no rule.
struct ListItemMarker
{
    // The column the item's further lines line up at: after the marker and
    // the spaces behind it, or one past the marker when five spaces or more
    // follow (they start indented code) or none.
    int column = 0;
    // Where the item's text starts on this line, past the spaces.
    int content = 0;
};
std::optional<ListItemMarker> listItemMarkerAt(QStringView line, qsizetype at);
