/*
 * Writes the body of a theme's style sheet, one group of CSS rules per function, into the writer
 * the caller passes in. surfaceText() comes first: it works out which text, heading and link
 * colours can be read on each background, and its results are the colour arguments the other
 * functions take. Rules land in the sheet in the order of the calls, and several depend on that
 * order to win over earlier ones, above all those of textOnBoxes(). The print sheet gets extra
 * declarations for page breaks, wrapping and backgrounds.
 */
#include "document/ThemeSheetRules.h"

#include "document/ThemeColor.h"

namespace ThemeSheetRules {

namespace {

// Ends a rule and adds two newlines. Rules that belong closely together call close() and write a
// single newline instead.
void end(CssWriter &w)
{
    w.close();
    w.text("\n\n");
}

} // namespace

// Page, code surface, body text and heading colours come from the arguments, not from `theme`, so
// a caller can pass colours that differ from the theme's own. The rest is read from `theme`.
SurfaceText surfaceText(const DocumentTheme &theme, const QString &background, const QString &codeBackground,
                        const QString &text, const QString &heading)
{
    using ThemeColor::readableOn;
    using ThemeColor::readableShade;
    SurfaceText colours;
    // Candidates stand in order of preference, and the first that reads wins. On a white page,
    // quote text "#888888" reaches only about 3.5, so a body text of "#333333" (about 12.6) is
    // taken instead.
    colours.quoteOnPage = readableOn(background, {theme.blockquoteTextColor, text});
    colours.quoteOnCode = readableOn(codeBackground, {theme.blockquoteTextColor, theme.codeTextColor, text});
    colours.callout = readableOn(codeBackground, {text, theme.codeTextColor, theme.headingColor});
    colours.tableHeader = readableOn(theme.tableHeaderBackground, {text, theme.codeTextColor, theme.headingColor});
    colours.mark = readableOn(QLatin1String(markBackground), {text});
    // Code and links go through readableShade() rather than a list of candidates, so they keep
    // their hue and are only made darker or lighter.
    colours.code = readableShade(codeBackground, theme.codeTextColor);
    // Uses `callout` as the second choice, so that field has to be set before this line.
    colours.headingOnCode = readableOn(codeBackground, {heading, colours.callout});
    const auto link = [&theme](const QString &surface) {
        return SurfaceText::Link{readableShade(surface, theme.linkColor), readableShade(surface, theme.linkHoverColor)};
    };
    colours.linkOnPage = link(background);
    colours.linkOnCode = link(codeBackground);
    colours.linkOnTableHeader = link(theme.tableHeaderBackground);
    colours.linkOnMark = link(QLatin1String(markBackground));
    return colours;
}

// Sizes are in em and so scale with the surrounding text: at a base of 12, h1 is 24 and h6 is
// 10.8. Only h6 gets a colour here, the quote colour, which has to read on the page.
void headingSizes(CssWriter &w, const QString &quoteText)
{
    w.text("h1 { font-size: 2em; }\n"
           "h2 { font-size: 1.5em; }\n"
           "h3 { font-size: 1.25em; }\n"
           "h4 { font-size: 1.1em; }\n"
           "h5 { font-size: 1em; }\n"
           "h6 { font-size: 0.9em; color: ");
    w.text(quoteText);
    w.text("; }\n\n");
}

void code(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, const QString &codeText)
{
    w.open("code");
    w.decl("font-family", theme.codeFontFamily);
    w.decl("font-size", "0.9em");
    w.decl("background-color", codeBackground);
    w.decl("color", codeText);
    w.decl("padding", "2px 6px");
    w.decl("border-radius", "4px");
    end(w);
}

void preformatted(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, Sheet sheet)
{
    w.open("pre");
    w.decl("background-color", codeBackground);
    w.decl("padding", "16px");
    w.decl("border-radius", "8px");
    w.decl("overflow-x", "auto");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    // Paper cannot scroll, so long lines wrap instead of being cut off, and a block is kept on one
    // page where it fits.
    if (sheet == Sheet::print) {
        w.decl("page-break-inside", "avoid");
        w.decl("white-space", "pre-wrap");
        w.decl("word-wrap", "break-word");
    }
    end(w);

    // Takes back the inline look for code inside a block, where `pre` already supplies padding and
    // background. Font family and text colour still come from the plain "code" rule. The size
    // replaces that rule's 0.9em and is not multiplied with it.
    w.open("pre code");
    w.decl("padding", "0");
    w.decl("background", "none");
    w.decl("font-size", "0.85em");
    if (sheet == Sheet::print)
        w.decl("white-space", "pre-wrap");
    end(w);
}

// The quote is painted on the code surface, so `quoteText` has to be a colour chosen for that
// surface, not for the page.
void blockquote(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, const QString &quoteText)
{
    w.open("blockquote");
    w.decl("border-left", QLatin1String("4px solid ") + theme.blockquoteBorderColor);
    w.decl("color", quoteText);
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    w.decl("padding", "8px 16px");
    w.decl("background-color", codeBackground);
    end(w);

    // Without this, the last paragraph's own margin would add to the padding and leave the box
    // bottom-heavy.
    w.open("blockquote p:last-child");
    w.decl("margin-bottom", "0");
    end(w);
}

void lists(CssWriter &w, const DocumentTheme &theme)
{
    w.open("ul, ol");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    // Room for bullets and numbers; the negative margin in taskList() is measured against it.
    w.decl("padding-left", "24px");
    end(w);

    w.open("li");
    w.decl("margin-bottom", "4px");
    end(w);
}

void rule(CssWriter &w, const DocumentTheme &theme)
{
    w.open("hr");
    // Has to come before "border-top": the shorthand resets all four sides and would wipe out the
    // line if it came second.
    w.decl("border", "none");
    w.decl("border-top", QLatin1String("1px solid ") + theme.blockquoteBorderColor);
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing * 2));
    end(w);
}

void tables(CssWriter &w, const DocumentTheme &theme, const QString &headerText, Sheet sheet)
{
    w.open("table");
    // Merges the borders of neighbouring cells, which would otherwise show as double lines.
    w.decl("border-collapse", "collapse");
    w.decl("width", "100%");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    // Unlike code blocks and images, a table may run over several pages.
    if (sheet == Sheet::print)
        w.decl("page-break-inside", "auto");
    end(w);

    w.open("th, td");
    w.decl("border", QLatin1String("1px solid ") + theme.tableBorderColor);
    w.decl("padding", "8px 12px");
    // Browsers centre header cells by default; this lines them up with the columns below.
    w.decl("text-align", "left");
    end(w);

    w.open("th");
    w.decl("background-color", theme.tableHeaderBackground);
    w.decl("font-weight", "600");
    if (headerText != theme.bodyTextColor)
        w.decl("color", headerText);
    end(w);
}

void image(CssWriter &w, Sheet sheet)
{
    w.open("img");
    w.decl("max-width", "100%");
    // Keeps the proportions when the width limit shrinks an image that has a fixed height
    // attribute.
    w.decl("height", "auto");
    if (sheet == Sheet::print)
        w.decl("page-break-inside", "avoid");
    end(w);
}

void taskList(CssWriter &w)
{
    w.open(".task-list-item");
    w.decl("list-style", "none");
    // Pulls the item into the list's 24px padding, so the checkbox stands about where the bullet
    // would have been.
    w.decl("margin-left", "-20px");
    end(w);

    w.open(".task-list-item input[type=\"checkbox\"]");
    w.decl("margin-right", "8px");
    end(w);
}

void callouts(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground, const QString &calloutText,
              const QString &bodyText, Sheet sheet)
{
    w.text("/* Callout blocks */\n");
    w.open(".callout");
    w.decl("border-radius", "6px");
    w.decl("padding", "0");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    // Sets width, style and a default colour for the edge. The type rules further down change only
    // the colour, so a callout of an unlisted type keeps the link colour.
    w.decl("border-left", QLatin1String("4px solid ") + theme.linkColor);
    w.decl("background", codeBackground);
    // Clips the content to the rounded corners.
    w.decl("overflow", "hidden");
    // Left out when the inherited body colour already fits. The comparison is on text, so "#FFF"
    // and "#ffffff" count as different and cost only a redundant declaration.
    if (calloutText != bodyText)
        w.decl("color", calloutText);
    if (sheet == Sheet::print) {
        // Printers drop backgrounds unless told; the box is the callout.
        w.decl("-webkit-print-color-adjust", "exact");
        w.decl("print-color-adjust", "exact");
    }
    w.close();
    w.text("\n");

    w.open(".callout-title");
    w.decl("font-weight", "600");
    w.decl("padding", "8px 14px");
    w.decl("font-size", "0.95em");
    w.close();
    w.text("\n");

    w.open(".callout-content");
    w.decl("padding", "4px 14px 12px");
    w.close();
    w.text("\n");

    w.text(".callout-content p:last-child { margin-bottom: 0; }\n\n");

    // These selectors weigh the same as ".callout", one class each, so they have to be written
    // after it to win.
    w.text(".callout-note { border-left-color: ");
    w.text(theme.linkColor);
    w.text("; }\n"
           ".callout-tip, .callout-hint { border-left-color: #10b981; }\n"
           ".callout-important { border-left-color: #8b5cf6; }\n"
           ".callout-warning, .callout-caution, .callout-attention { border-left-color: #f59e0b; }\n"
           ".callout-danger, .callout-error { border-left-color: #ef4444; }\n"
           ".callout-info { border-left-color: #3b82f6; }\n"
           ".callout-success, .callout-check, .callout-done { border-left-color: #10b981; }\n"
           ".callout-question, .callout-help, .callout-faq { border-left-color: #f59e0b; }\n"
           ".callout-quote, .callout-cite { border-left-color: ");
    w.text(theme.blockquoteBorderColor);
    w.text("; }\n"
           ".callout-example { border-left-color: #8b5cf6; }\n"
           ".callout-bug { border-left-color: #ef4444; }\n"
           ".callout-abstract, .callout-summary, .callout-tldr { border-left-color: #06b6d4; }\n\n");
}

// `markText` has to be the colour surfaceText() chose against the same `markBackground` constant;
// changing the constant moves both together.
void mark(CssWriter &w, const QString &markText, const QString &bodyText)
{
    w.text("/* Highlight/mark styling */\n");
    w.open("mark");
    w.decl("background-color", markBackground);
    w.decl("padding", "0.1em 0.2em");
    w.decl("border-radius", "2px");
    if (markText != bodyText)
        w.decl("color", markText);
    end(w);
}

void footnotes(CssWriter &w, const DocumentTheme &theme, const SurfaceText &surfaces)
{
    w.text("/* Footnote styling */\n");
    // A class plus an element makes this the heaviest of the link colour rules here. textOnBoxes()
    // builds its selectors to the same weight, so a heavier selector here needs a matching change
    // there.
    w.open(".footnote-ref a");
    w.decl("color", surfaces.linkOnPage.rest);
    w.decl("text-decoration", "none");
    end(w);

    w.open(".footnotes-sep");
    w.decl("margin-top", "2em");
    w.decl("border-top", QLatin1String("1px solid ") + theme.blockquoteBorderColor);
    end(w);

    w.open(".footnotes");
    w.decl("font-size", "0.9em");
    w.decl("color", surfaces.quoteOnPage);
    end(w);

    w.open(".footnotes-list");
    w.decl("padding-left", "1.5em");
    end(w);

    w.open(".footnote-item");
    w.decl("margin-bottom", "0.5em");
    end(w);

    w.open(".footnote-backref");
    w.decl("color", surfaces.linkOnPage.rest);
    w.decl("text-decoration", "none");
    w.decl("margin-left", "0.5em");
    end(w);
}

void wikilinks(CssWriter &w, const QString &linkText)
{
    w.text("/* Wikilinks */\n");
    w.open(".wikilink");
    w.decl("color", linkText);
    w.decl("text-decoration", "none");
    // The dashed line stands in for the underline removed above. textOnBoxes() recolours this
    // border along with the text.
    w.decl("border-bottom", QLatin1String("1px dashed ") + linkText);
    w.decl("padding-bottom", "1px");
    w.close();
    w.text("\n");

    // Only the line style changes, so the text does not move under the pointer.
    w.open(".wikilink:hover");
    w.decl("border-bottom-style", "solid");
    end(w);
}

// `tagText` has to read on `codeBackground`, which fills the tag.
void tags(CssWriter &w, const QString &codeBackground, const QString &tagText)
{
    w.text("/* Tags */\n");
    w.open(".tag");
    w.decl("color", tagText);
    w.decl("background", codeBackground);
    w.decl("padding", "1px 6px");
    w.decl("border-radius", "10px");
    w.decl("font-size", "0.85em");
    // Keeps a tag of several words in one piece; broken over two lines, its rounded background
    // would be split.
    w.decl("white-space", "nowrap");
    end(w);
}

void embedPlaceholder(CssWriter &w, const DocumentTheme &theme, const QString &codeBackground,
                      const QString &placeholderText)
{
    w.text("/* Embed placeholder */\n");
    w.open(".embed-link");
    w.decl("background", codeBackground);
    w.decl("border", QLatin1String("1px dashed ") + theme.blockquoteBorderColor);
    w.decl("border-radius", "6px");
    w.decl("padding", "8px 14px");
    w.decl("margin", CssWriter::pxZero(theme.paragraphSpacing));
    w.decl("font-size", "0.9em");
    w.decl("color", placeholderText);
    end(w);
    // What the card adds in a quieter voice ("(PDF, 3 pages)", "(not found)"):
    // halfway to the box, then only as far back as it still reads there.
    w.open(".embed-link .embed-aside");
    // With text "#e3e2e6" on a box of "#1c2026", halfway() gives "#808186". That reaches a
    // contrast of about 4.2, short of 4.5, so readableShade() lightens it a little.
    w.decl("color", ThemeColor::readableShade(codeBackground, ThemeColor::halfway(placeholderText, codeBackground)));
    w.close();
}

// Corrects link and heading colours inside boxes whose background differs from the page. Call it
// after the functions that write the page's own link and heading rules: its selectors only equal
// theirs in weight, so the later rule wins.
void textOnBoxes(CssWriter &w, const QString &heading, const SurfaceText &surfaces)
{
    // Each surface's links weigh as much as the page's weightiest link rule
    // (".footnote-ref a"), so they win over the page's, and among surfaces
    // the one written later wins: a highlight inside a callout, a table
    // inside a quote. So once one surface is written, every later one is.
    const struct
    {
        // The entries refer to links inside `surfaces` and are not copies. Their order is the
        // order of precedence, with the innermost kind of box last.
        const char *surface;
        const SurfaceText::Link &link;
    } boxes[] = {
        {":where(blockquote, .callout, .embed-link)", surfaces.linkOnCode},
        {":where(th)", surfaces.linkOnTableHeader},
        {":where(mark)", surfaces.linkOnMark},
    };
    bool written = false;
    for (const auto &box : boxes) {
        // If quotes match the page but table headers do not, the quote entry is skipped while both
        // headers and highlights are written. Skipping highlights as well would leave a highlight
        // inside a header with the header's link colour.
        if (!written && box.link == surfaces.linkOnPage)
            continue;
        if (!written)
            w.text("/* Links on boxes */\n");
        written = true;
        // ":where()" adds no weight and ":is()" counts as its heaviest entry, so even a plain link
        // in a box weighs as much as ".footnote-ref a".
        const QString links = QLatin1String(box.surface) + QLatin1String(" :is(a, .footnote-ref a)");
        const auto rule = [&w](const QString &selector, const QString &colour) {
            w.text(selector);
            w.text(" {\n");
            w.decl("color", colour);
            // The underline and the dashed wikilink border carry colours of their own, so changing
            // "color" alone would leave them in the page's colour.
            w.decl("text-decoration-color", colour);
            w.decl("border-bottom-color", colour);
            end(w);
        };
        rule(links, box.link.rest);
        rule(links + QLatin1String(":hover"), box.link.hover);
    }
    // These selectors weigh no more than a plain "h6", so they also replace the quote colour that
    // headingSizes() gives h6, provided they come later in the sheet.
    if (surfaces.headingOnCode != heading) {
        w.text("/* Headings on boxes */\n");
        w.open(":where(blockquote, .callout, .embed-link) :is(h1, h2, h3, h4, h5, h6)");
        w.decl("color", surfaces.headingOnCode);
        end(w);
    }
}

} // namespace ThemeSheetRules
