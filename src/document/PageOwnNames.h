#pragma once

#include <QStringView>

// The names through which the program's own page scripts and sheets (the
// preview, the hover card, slides, the exports) find the elements the program
// made and act on them: open a note or an address, keep a drawn diagram or
// formula through an update, group and park a long article's blocks, scroll
// to a source line, break a printed page. A note's markup never carries one,
// in any page, so nothing of a note is taken for the program's own.
//
// The theme's look-only names (callouts, footnotes, task lists, tags, embed
// cards, code colours, KaTeX's and the flash cards' classes) are not among
// them: they give an element the theme's look and nothing else, the same on a
// fresh page, after any update and where a note's own styles are left out.
// The program's other marks need no name: the page's own sheets, the hover
// card, the link mark and the runs' state are held by the scripts themselves.
namespace PageOwnNames {

// A class of the program's own (ASCII lower case, as the sanitizer compares).
bool isOwnClass(QStringView lowerClass);

// A data- attribute of the program's own (its name in ASCII lower case).
bool isOwnAttribute(QStringView lowerName);

// An id a page script looks an element up by (ids are case-sensitive).
bool isOwnId(QStringView id);

} // namespace PageOwnNames
