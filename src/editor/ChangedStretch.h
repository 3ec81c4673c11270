#pragma once

#include <algorithm>

// Where a text may differ from an earlier version of it, in the text as it is
// now, widened by each edit reported since: edits come as a document reports
// them (a position, characters removed and added there).
struct ChangedStretch
{
    int from = -1; // below 0: nothing changed yet
    int to = -1;

    bool isEmpty() const { return from < 0; }
    void clear() { from = to = -1; }

    void widen(int position, int removed, int added)
    {
        // The end moves with the edit when it lies after it; else the edit's
        // own end is the new end.
        const int end = position + added;
        if (isEmpty()) {
            from = position;
            to = end;
            return;
        }
        from = std::min(from, position);
        to = to >= position + removed ? to + added - removed : std::max(to, end);
    }
};
