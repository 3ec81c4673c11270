#include "document/PageOwnNames.h"

#include <QLatin1StringView>

#include <algorithm>
#include <initializer_list>

namespace {

bool isOneOf(QStringView name, std::initializer_list<QLatin1StringView> names)
{
    return std::any_of(names.begin(), names.end(), [name](QLatin1StringView own) { return name == own; });
}

} // namespace

namespace PageOwnNames {

bool isOwnClass(QStringView lowerClass)
{
    // "tp-" is the program's own prefix: the video card (a click opens its
    // address), the runs a long article is grouped in (an update carries a
    // run's measured style over, parks and brings back its blocks), the lazy
    // runs and the long paragraphs' pieces (laid out only near the view).
    if (lowerClass.startsWith(QLatin1StringView("tp-")))
        return true;
    return isOneOf(lowerClass, {
        // A click opens the note, a hover shows its card, a card's link opens it.
        QLatin1StringView("wikilink"),
        // Drawn by Mermaid on the page and in every export; a drawn one is kept
        // through an update, and an export waits for it.
        QLatin1StringView("mermaid"),
        // Rendered by KaTeX on the page, in slides and exports; a rendered one
        // is kept through an update.
        QLatin1StringView("math-display"), QLatin1StringView("math-inline"),
        // An embedded PDF's box: its pages' pictures are fetched from their
        // data-page-src as they near the view.
        QLatin1StringView("embed-pdf"),
        // The article: the update script finds the page's blocks in it, and
        // the runs', slides' and print sheets lay it out.
        QLatin1StringView("markdown-body"),
        // A printed page ends there.
        QLatin1StringView("page-break"),
        // The slides' scroll hint: a bar fixed over the slide's bottom.
        QLatin1StringView("scroll-indicator"),
    });
}

bool isOwnAttribute(QStringView lowerName)
{
    // data-tp-blocks: how many blocks a run that arrives parked holds.
    if (lowerName.startsWith(QLatin1StringView("data-tp-")))
        return true;
    return isOneOf(lowerName, {
        // The block's line in the note: scrolling follows it both ways.
        QLatin1StringView("data-source-line"),
        // A rendered formula's TeX and a drawn diagram's source, by which an
        // update keeps them.
        QLatin1StringView("data-math-source"), QLatin1StringView("data-original"),
        // Mermaid leaves a diagram it marked so alone.
        QLatin1StringView("data-processed"),
        // The video card's address, a PDF page's picture.
        QLatin1StringView("data-url"), QLatin1StringView("data-page-src"),
    });
}

bool isOwnId(QStringView id)
{
    // The slides' scroll hint, which its script looks up by id.
    return id == QLatin1StringView("scrollHint");
}

} // namespace PageOwnNames
