#pragma once

#include <QStringList>

// What a note's page may show besides the note's own words and markup:
// whether the note's own styles apply (they do not while it shows another
// file's text), and the files whose text it shows, by the names it embeds
// them by. The preview updates a page in place only to a page of the same
// scope; an edit that changes it loads the page fresh, so that nothing of a
// note's styles outlives the edit that made them not apply, whatever the
// page's scripts were led to believe about which sheets are their own.
struct PageScope
{
    bool documentStyles = true;
    // Sorted, each once.
    QStringList shownFiles;

    friend bool operator==(const PageScope &, const PageScope &) = default;
};
