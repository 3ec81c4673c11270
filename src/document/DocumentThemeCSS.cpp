// The style sheet of a document theme. It is rebuilt for every rendered page and
// the preview compares it as text with the loaded page's, so it is one plain
// concatenation: the same theme always gives the same bytes.
#include "document/DocumentTheme.h"

#include "document/CssWriter.h"
#include "document/ThemeColor.h"
#include "document/ThemeSheetRules.h"

QString DocumentTheme::css() const
{
    QString out;
    // Only a starting capacity that saves regrowing while rules are appended; a longer sheet still
    // fits.
    out.reserve(6500);
    CssWriter w(out);
    // The cast drops the fraction: a headingSpacing of 24 gives 12, and 25 gives 12 as well.
    const QString halfHeading = CssWriter::px(int64_t(double(headingSpacing) * 0.5));
    const QString p = CssWriter::pxZero(paragraphSpacing);
    // Worked out before any rule is written, because links, quotes, code, table headers, marks and
    // callouts below take their text colours from here and not straight from the theme's fields.
    const ThemeSheetRules::SurfaceText surfaces =
        ThemeSheetRules::surfaceText(*this, backgroundColor, codeBackgroundColor, bodyTextColor, headingColor);

    // These variables carry the theme's own values. The rules written out in this function repeat
    // their colours instead of using var(), so changing a variable alone does not recolour them.
    w.open(":root");
    w.decl("--bg-color", backgroundColor);
    w.decl("--text-color", bodyTextColor);
    w.decl("--heading-color", headingColor);
    w.decl("--link-color", linkColor);
    w.decl("--link-hover-color", linkHoverColor);
    w.decl("--code-bg", codeBackgroundColor);
    w.decl("--code-text", codeTextColor);
    w.decl("--quote-border", blockquoteBorderColor);
    w.decl("--quote-text", blockquoteTextColor);
    w.decl("--table-border", tableBorderColor);
    w.decl("--table-header-bg", tableHeaderBackground);
    w.close();
    w.text("\n\n");

    w.open("*");
    w.decl("box-sizing", "border-box");
    w.close();
    w.text("\n\n");

    w.open("body");
    // Written as it stands; css() does not call validationError, so the theme must have passed it
    // before.
    w.decl("font-family", bodyFontFamily);
    w.decl("font-size", QString::number(baseFontSize) + QLatin1String("pt"));
    // Without a unit, the factor applies to each element's own font size: 12pt text at 1.6 gets
    // lines of 19.2pt.
    w.decl("line-height", CssWriter::number(lineHeight));
    w.decl("color", bodyTextColor);
    w.decl("background-color", backgroundColor);
    // The shorthand sets all four sides, so it must come before the auto margins below, which
    // centre the page.
    w.decl("margin", "0");
    w.decl("padding", "24px");
    // With border-box the padding counts as part of this width, leaving 800 - 2 * 24 = 752px for
    // the text.
    w.decl("max-width", "800px");
    w.decl("margin-left", "auto");
    w.decl("margin-right", "auto");
    w.close();
    w.text("\n\n");

    w.open("h1, h2, h3, h4, h5, h6");
    w.decl("font-family", headingFontFamily);
    w.decl("color", headingColor);
    w.decl("margin-top", CssWriter::px(headingSpacing));
    w.decl("margin-bottom", halfHeading);
    w.decl("line-height", "1.3");
    w.decl("letter-spacing", "-0.015em");
    w.close();
    w.text("\n\n");

    ThemeSheetRules::headingSizes(w, surfaces.quoteOnPage);

    w.open("p");
    w.decl("margin-top", "0");
    w.decl("margin-bottom", CssWriter::px(paragraphSpacing));
    w.close();
    w.text("\n\n");

    w.text("/* Editorial link treatment: thin coloured underline at rest, theme's\n"
           "   link colour for both text and underline so each theme stays cohesive. */\n");
    w.open("a");
    w.decl("color", surfaces.linkOnPage.rest);
    // The shorthand resets the line's colour and thickness, so those two declarations have to
    // follow it.
    w.decl("text-decoration", "underline");
    w.decl("text-decoration-color", surfaces.linkOnPage.rest);
    w.decl("text-decoration-thickness", "1px");
    w.decl("text-underline-offset", "3px");
    w.close();
    w.text("\n\n");

    w.open("a:hover");
    w.decl("color", surfaces.linkOnPage.hover);
    // The underline's style, thickness and offset still come from the rule for "a"; hovering
    // changes only the two colours.
    w.decl("text-decoration-color", surfaces.linkOnPage.hover);
    w.close();
    w.text("\n\n");

    ThemeSheetRules::code(w, *this, codeBackgroundColor, surfaces.code);
    ThemeSheetRules::preformatted(w, *this, codeBackgroundColor, ThemeSheetRules::Sheet::screen);
    ThemeSheetRules::blockquote(w, *this, codeBackgroundColor, surfaces.quoteOnCode);
    ThemeSheetRules::lists(w, *this);

    w.open("li > ul, li > ol");
    w.decl("margin", "4px 0");
    w.close();
    w.text("\n\n");

    ThemeSheetRules::rule(w, *this);

    w.text("/* Page break visual indicator in preview */\n");
    w.open("hr.page-break");
    w.decl("border", "none");
    w.decl("border-top", "2px dashed #999");
    w.decl("margin", "2em 0");
    // Makes the line the reference box for the label below, which is placed absolutely.
    w.decl("position", "relative");
    w.close();
    w.text("\n\n");

    w.open("hr.page-break::after");
    w.decl("content", "\"PAGE BREAK\"");
    w.decl("position", "absolute");
    w.decl("top", "-10px");
    w.decl("left", "50%");
    // left puts the label's left edge at the middle, and this moves it back by half its own width,
    // so it is centred whatever its text measures.
    w.decl("transform", "translateX(-50%)");
    // The page's colour behind the label hides the dashes there, so the line seems to break around
    // the text.
    w.decl("background", backgroundColor);
    // The shade is asked for against the page background, since that is what the label stands on;
    // the dashes keep plain #999.
    w.decl("color", ThemeColor::readableShade(backgroundColor, QStringLiteral("#999")));
    w.decl("font-size", "10px");
    w.decl("padding", "0 8px");
    // DocumentStyleFilter::isProgramFontFamily holds this same list, to keep a document's font
    // faces from taking these names. Change both together.
    w.decl("font-family", "-apple-system, BlinkMacSystemFont, sans-serif");
    w.close();
    w.text("\n\n");

    ThemeSheetRules::tables(w, *this, surfaces.tableHeader, ThemeSheetRules::Sheet::screen);
    ThemeSheetRules::image(w, ThemeSheetRules::Sheet::screen);
    ThemeSheetRules::taskList(w);

    ThemeSheetRules::mark(w, surfaces.mark, bodyTextColor);
    ThemeSheetRules::footnotes(w, *this, surfaces);
    ThemeSheetRules::wikilinks(w, surfaces.linkOnPage.rest);
    ThemeSheetRules::tags(w, codeBackgroundColor, surfaces.quoteOnCode);
    ThemeSheetRules::textOnBoxes(w, headingColor, surfaces);
    ThemeSheetRules::callouts(w, *this, codeBackgroundColor, surfaces.callout, bodyTextColor,
                              ThemeSheetRules::Sheet::screen);

    // Like blockquotes and tags, this gets the code background together with quoteOnCode, the
    // quote colour meant for that background; quoteOnPage belongs to the page's own.
    ThemeSheetRules::embedPlaceholder(w, *this, codeBackgroundColor, surfaces.quoteOnCode);
    return out;
}
