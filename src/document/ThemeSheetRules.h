#pragma once

#include "document/CssWriter.h"
#include "document/DocumentTheme.h"

// The rules the screen sheet of a theme and the print sheet share. Each writes
// its rules followed by one empty line; the print forms add the declarations
// that keep blocks whole across pages.
namespace ThemeSheetRules {

enum class Sheet { screen, print };

// The text colour of each surface of the page. A theme designs one text colour
// per surface; where text sits on a surface painted in a colour the theme gave
// for something else (a callout or a table header on the code background, a
// highlight), or where a user theme mixes colours of two themes, the colour
// is derived so that the text still reads (ThemeColor::readableOn). Coloured
// text (links, footnote marks, code) keeps its hue and is only made darker or
// lighter where it would not read (ThemeColor::readableShade).
struct SurfaceText
{
    // A link at rest and hovered.
    struct Link
    {
        QString rest;
        QString hover;
        bool operator==(const Link &) const = default;
    };

    QString quoteOnPage; // level-6 headings, footnotes
    QString quoteOnCode; // block quotes, tags, embed placeholders
    QString callout;
    QString tableHeader;
    QString mark;
    QString code;          // inline code and code blocks on the code background
    QString headingOnCode; // headings inside block quotes, callouts and embed placeholders
    Link linkOnPage;
    Link linkOnCode; // block quotes, callouts and embed placeholders
    Link linkOnTableHeader;
    Link linkOnMark;
};

// For a page of `background` with text `text`, headings in `heading` and code
// on `codeBackground` (the theme's, or the export's overrides).
SurfaceText surfaceText(const DocumentTheme &theme, const QString &background, const QString &codeBackground,
                        const QString &text, const QString &heading);

// The fixed background of highlighted (==marked==) text.
inline constexpr const char *markBackground = "#fff3cd";

// h1 to h6 as one-line rules on consecutive lines; h6 also takes the quote colour.
void headingSizes(CssWriter &w, const QString &quoteText);
void code(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, const QString &codeText);
// pre and pre code.
void preformatted(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, Sheet sheet);
// blockquote and its last paragraph.
void blockquote(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, const QString &quoteText);
// ul, ol and li.
void lists(CssWriter &w, const DocumentTheme &theme);
void rule(CssWriter &w, const DocumentTheme &theme);
// table, th and td, th.
void tables(CssWriter &w, const DocumentTheme &theme, const QString &headerText, Sheet sheet);
void image(CssWriter &w, Sheet sheet);
// The task-list item and its check box.
void taskList(CssWriter &w);
// The callout box, its title and content, and the accent of each callout
// type. `calloutText` is set on the box only where it differs from
// `bodyText`, the colour the box would inherit.
void callouts(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, const QString &calloutText,
              const QString &bodyText, Sheet sheet);
// Highlighted text; `markText` is set only where it differs from `bodyText`.
void mark(CssWriter &w, const QString &markText, const QString &bodyText);
// Footnote marks, the separator, the list and its back links.
void footnotes(CssWriter &w, const DocumentTheme &theme, const SurfaceText &surfaces);
void wikilinks(CssWriter &w, const QString &linkText);
// The tag pill.
void tags(CssWriter &w, const QString &codeBackground, const QString &tagText);
// The card of an embed that shows no content; ends without a line break.
void embedPlaceholder(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground,
                      const QString &placeholderText);
// Links and headings on the boxes of the page, where the page's colours for
// them would not read there. Nothing is written where they would.
void textOnBoxes(CssWriter &w, const QString &heading, const SurfaceText &surfaces);

} // namespace ThemeSheetRules
