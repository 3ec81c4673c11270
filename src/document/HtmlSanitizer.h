#pragma once

#include <QString>
#include <QStringView>

#include <functional>

// Raw HTML written in a document keeps its markup (spans and divs with styles,
// images, details, tables, kbd, …) but can never run script: script, iframe
// and noscript elements are removed with their content; object, embed, form,
// base, plaintext, html and body tags, MathML glyph marks and meta elements
// with http-equiv (a refresh to another address) are removed, and so is the
// attribute that makes a template a declarative shadow root; every on… attribute
// and every attribute that carries a javascript: or vbscript: URL is removed,
// and so is every data URL that is not the image
// of an img element. Style elements and style attributes keep only what
// DocumentStyleFilter allows (or go whole, see Options::dropStyles), and so
// do the SVG attributes that are style declarations taking an address
// (cursor, fill, stroke, filter, mask, clip-path, the markers) and the values
// SVG animation sets; linked style sheets go. The class names, data-
// attributes and ids the program's page scripts and sheets know its own
// elements by (see PageOwnNames) go too. An SVG animation element (set,
// animate, …) changes an element while the page shows: it stays only where
// it sets the look of the element it stands in to values the note could
// write there itself, and goes whole otherwise (one that names a class, an
// id, an address, a style or a handler, or another element to change or to
// take its times from). Applied by the renderer itself, so
// the preview, hover cards, slides and every export get the same result.
//
// Each raw HTML piece of a document is cleaned on its own, while a browser reads
// the pieces together with the rendered markup around them. The output is kept
// safe whatever state a browser is in when it reaches a piece: a tag that does
// not end inside the piece becomes text, and no tag keeps a "<" or ">" inside it,
// so every tag boundary the browser can see is one this cleaner saw too. A
// piece that leaves open what would take in the markup after it (a comment, a
// textarea, title, xmp or other element read as text, a template, a select)
// ends with what closes it, unless what it is a piece of closes it (see
// Options::closesOpenContent).
namespace HtmlSanitizer {

// Gives the source an image element shows for the source as written (plain
// text, character references undone).
using ImageSourceResolver = std::function<QString(const QString &source)>;

// What a piece of a document's own markup keeps besides what is safe anyway.
struct Options
{
    // With a resolver, the src of every img element is replaced by what the
    // resolver gives for it.
    ImageSourceResolver resolveImageSource;
    // A note that shows what another file holds (an embedded note or text
    // file) shows without style rules of its own: its style elements (SVG ones
    // too) go with their sheets, and its style attributes, the attributes
    // that name a font family (face, SVG font-family) and those that open an
    // element to "::part()" rules (part, exportparts) go. Styles could
    // otherwise measure the embedded text and tell a server what it holds,
    // a family could name a face another note's sheet defines, and a part
    // takes the rules of the page a hover card shows on.
    bool dropStyles = false;
    // Put before every id and name the piece gives and every reference to one
    // (a "#" link, an SVG "url(#…)"): a note embedded in another shares its
    // page, and its ids must not meet the page's own. Empty: none.
    QString idPrefix;
    // The piece ends with what closes the elements it leaves open (see
    // above). Off for a tag of a paragraph's text, which is a piece of its
    // own ("<select>", then "<option>", ...): what the paragraph's pieces
    // leave open is closed at its end (closingOf).
    bool closesOpenContent = true;
};

// The piece with everything that could run script taken out. Tags that need no
// change are kept byte for byte.
QString sanitize(const QString &html, const Options &options);
QString sanitize(const QString &html, const ImageSourceResolver &resolveImageSource = {});

// The end tags (and comment end) that close what cleaned markup leaves open
// and would take in the markup after it; empty when it leaves nothing so.
QString closingOf(const QString &html);

// The element a piece opens and leaves open whose content goes with it
// (script, iframe, noscript, and a style sheet, which is kept only whole
// within its piece): a browser would read the markup after it, up to its end
// tag, as that content, so the text of the pieces after it goes too. Empty
// when the piece leaves none open.
QString droppedElementLeftOpen(const QString &html);

// A rendered body (or block) whose SVG and MathML content reads the same
// however often it is serialised and parsed again: a browser writes out
// markup that a second parse can turn into other elements, in another
// namespace (HTML elements that end foreign content, MathML glyph marks,
// elements whose text is written out as it stands). Such HTML elements close
// the open foreign elements first, as the first parse does; end tags that
// match no open foreign element, glyph marks and foreign style-like elements
// holding markup are dropped; foreign elements still open at the end are
// closed. Text with no SVG or MathML comes back unchanged.
QString closeForeignContent(const QString &html);

// A finished page body whose links to a place on the page ("#name") that
// the body lacks go to the same place of an embedded note: its headings,
// footnotes and anchors carry the note's prefix ("embed1_name"), so that a
// note's links to them would otherwise lead nowhere. The note met first at
// the least depth of embedding gives the place. Other links, and every link
// that has a place of its own, stay byte for byte.
QString withJumpsIntoEmbeds(const QString &body);
// What withJumpsIntoEmbeds() reads in a body: whether it links to a place
// on the page at all, and whether it holds places of an embedded note. A
// body made of pieces needs the pass over the whole only when some piece
// has the one and some piece the other.
struct JumpParts
{
    bool placeLinks = false;
    bool embeddedPlaces = false;
};
JumpParts jumpPartsOf(const QString &body);

// True when a URL would run script when followed (javascript: or vbscript:,
// after character references, white space and control characters are undone
// the way a browser undoes them).
bool isScriptURL(QStringView url);

// True when a URL is a data URL (read the same way).
bool isDataURL(QStringView url);

// The target of a link to another note (plain text) as a relative path: a
// target a browser would read with a scheme ("javascript:…", "Meeting: 9")
// or as another host or the file system root ("//host", "/etc") gets "./" in
// front, everything else stays as written.
QString relativeReference(const QString &target);

} // namespace HtmlSanitizer
