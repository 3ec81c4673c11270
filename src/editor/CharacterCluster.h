#pragma once

#include <QString>

#include <functional>
#include <optional>

// Where the character that starts at a position of a line ends, as the text
// layout finds characters (grapheme clusters: a letter and its accents, an
// emoji sequence, a flag) over the whole line, read from a few dozen code
// units of the line around it. Forward Delete removes that character; asking
// a line of megabytes's layout would work out every character of the line.
namespace CharacterCluster {

// `text` reads the line's text in [start, end) of its `length` code units.
// None when the text around does not tell (a cluster longer than what is
// read, or no plain character before it to start reading from).
std::optional<int> endAfter(const std::function<QString(int start, int end)> &text, int length, int position);

} // namespace CharacterCluster
