#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// What one row of the find results shows of its line in the room it has. The
// match is what the user looks for, so it always stays in view with its mark:
// a line too long for the row loses characters at its ends, never around the
// match, and shows "…" where it was cut. A match wider than the row itself
// shows from its start.
namespace SearchRowText {

struct Shown
{
    QString text;
    // The coloured match within text; length 0 when nothing is coloured.
    int markStart = 0;
    int markLength = 0;
};

// How wide a text is drawn, in the row's font.
using Measure = std::function<int(QStringView)>;

// `matchStart` and `matchLength` locate the match in `line` (length 0: none).
// A line that fits is shown whole; otherwise the match starts about a quarter
// of the way into the row, so some of the words before it show as well.
Shown fit(const QString &line, int matchStart, int matchLength, int available, const Measure &measure);

} // namespace SearchRowText
