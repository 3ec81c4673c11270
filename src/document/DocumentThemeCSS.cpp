// The style sheet of a document theme. It is rebuilt for every rendered page and
// the preview compares it as text with the loaded page's, so it is one plain
// concatenation: the same theme always gives the same bytes.
#include "document/DocumentTheme.h"

#include "document/CssWriter.h"
#include "document/ThemeSheetRules.h"

QString DocumentTheme::css() const
{
    QString out;
    out.reserve(6500);
    CssWriter w(out);
    const QString halfHeading = CssWriter::px(int64_t(double(headingSpacing) * 0.5));
    const QString p = CssWriter::pxZero(paragraphSpacing);
    const ThemeSheetRules::SurfaceText surfaces =
        ThemeSheetRules::surfaceText(*this, backgroundColor, codeBackgroundColor, bodyTextColor);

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
    w.decl("font-family", bodyFontFamily);
    w.decl("font-size", QString::number(baseFontSize) + QLatin1String("pt"));
    w.decl("line-height", CssWriter::number(lineHeight));
    w.decl("color", bodyTextColor);
    w.decl("background-color", backgroundColor);
    w.decl("margin", "0");
    w.decl("padding", "24px");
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
    w.decl("color", linkColor);
    w.decl("text-decoration", "underline");
    w.decl("text-decoration-color", linkColor);
    w.decl("text-decoration-thickness", "1px");
    w.decl("text-underline-offset", "3px");
    w.close();
    w.text("\n\n");

    w.open("a:hover");
    w.decl("color", linkHoverColor);
    w.decl("text-decoration-color", linkHoverColor);
    w.close();
    w.text("\n\n");

    ThemeSheetRules::code(w, *this, codeBackgroundColor);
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
    w.decl("position", "relative");
    w.close();
    w.text("\n\n");

    w.open("hr.page-break::after");
    w.decl("content", "\"PAGE BREAK\"");
    w.decl("position", "absolute");
    w.decl("top", "-10px");
    w.decl("left", "50%");
    w.decl("transform", "translateX(-50%)");
    w.decl("background", backgroundColor);
    w.decl("color", "#999");
    w.decl("font-size", "10px");
    w.decl("padding", "0 8px");
    w.decl("font-family", "-apple-system, BlinkMacSystemFont, sans-serif");
    w.close();
    w.text("\n\n");

    ThemeSheetRules::tables(w, *this, surfaces.tableHeader, ThemeSheetRules::Sheet::screen);
    ThemeSheetRules::image(w, ThemeSheetRules::Sheet::screen);
    ThemeSheetRules::taskList(w);

    w.text("/* Highlight/mark styling */\n");
    w.open("mark");
    w.decl("background-color", ThemeSheetRules::markBackground);
    w.decl("padding", "0.1em 0.2em");
    w.decl("border-radius", "2px");
    if (surfaces.mark != bodyTextColor)
        w.decl("color", surfaces.mark);
    w.close();
    w.text("\n\n");

    w.text("/* Footnote styling */\n");
    w.open(".footnote-ref a");
    w.decl("color", linkColor);
    w.decl("text-decoration", "none");
    w.close();
    w.text("\n\n");

    w.open(".footnotes-sep");
    w.decl("margin-top", "2em");
    w.decl("border-top", QLatin1String("1px solid ") + blockquoteBorderColor);
    w.close();
    w.text("\n\n");

    w.open(".footnotes");
    w.decl("font-size", "0.9em");
    w.decl("color", surfaces.quoteOnPage);
    w.close();
    w.text("\n\n");

    w.open(".footnotes-list");
    w.decl("padding-left", "1.5em");
    w.close();
    w.text("\n\n");

    w.open(".footnote-item");
    w.decl("margin-bottom", "0.5em");
    w.close();
    w.text("\n\n");

    w.open(".footnote-backref");
    w.decl("color", linkColor);
    w.decl("text-decoration", "none");
    w.decl("margin-left", "0.5em");
    w.close();
    w.text("\n\n");

    w.text("/* Wikilinks */\n");
    w.open(".wikilink");
    w.decl("color", linkColor);
    w.decl("text-decoration", "none");
    w.decl("border-bottom", QLatin1String("1px dashed ") + linkColor);
    w.decl("padding-bottom", "1px");
    w.close();
    w.text("\n");

    w.open(".wikilink:hover");
    w.decl("border-bottom-style", "solid");
    w.close();
    w.text("\n\n");

    w.text("/* Tags */\n");
    w.open(".tag");
    w.decl("color", surfaces.quoteOnCode);
    w.decl("background", codeBackgroundColor);
    w.decl("padding", "1px 6px");
    w.decl("border-radius", "10px");
    w.decl("font-size", "0.85em");
    w.decl("white-space", "nowrap");
    w.close();
    w.text("\n\n");

    ThemeSheetRules::callouts(w, *this, codeBackgroundColor, surfaces.callout, bodyTextColor,
                              ThemeSheetRules::Sheet::screen);

    w.text("/* Embed placeholder */\n");
    w.open(".embed-link");
    w.decl("background", codeBackgroundColor);
    w.decl("border", QLatin1String("1px dashed ") + blockquoteBorderColor);
    w.decl("border-radius", "6px");
    w.decl("padding", "8px 14px");
    w.decl("margin", p);
    w.decl("font-size", "0.9em");
    w.decl("color", surfaces.quoteOnCode);
    w.close();
    return out;
}
