#pragma once

#include <algorithm>

// A range of the editor's text in UTF-16 code units, as every subsystem that
// talks to the editor counts positions.
struct TextRange
{
    int location = 0;
    int length = 0;

    int end() const { return location + length; }
    bool contains(int position) const { return position >= location && position < end(); }
    // The range brought inside a text of `textLength` code units.
    TextRange clampedTo(int textLength) const
    {
        const int start = std::clamp(location, 0, textLength);
        return {start, std::clamp(end(), start, textLength) - start};
    }

    bool operator==(const TextRange &) const = default;
};
