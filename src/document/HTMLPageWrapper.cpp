/*
 * Assembles complete HTML pages by appending fixed markup, style sheets, scripts and a rendered
 * body in a set order. A scan of the body first yields the traits that decide the title and
 * whether diagram and math parts are written. Small append helpers open and close the head, style
 * and article elements for both the screen and the print page, so they have to be called in page
 * order. When scripts are embedded, a finished page also gets a fresh nonce and a policy that
 * names it.
 */
#include "document/HTMLPageWrapper.h"

#include "document/CssWriter.h"
#include "document/HTMLRenderer.h"
#include "document/MermaidPage.h"
#include "document/PageResources.h"
#include "document/PageSecurityPolicy.h"
#include "document/ThemeColor.h"
#include "document/ThemeSheetRules.h"
#include "export/settings/ExportSettings.h"
#include "platform/PageAssets.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// Export colour overrides are written into the print style sheet; only real
// hex colours may get there (stored settings can hold any text).
std::optional<QString> colourOverride(const std::optional<QString> &value)
{
    // An invalid colour counts as no override at all, so callers fall back to the theme through
    // value_or.
    if (value && ThemeColor::isHexColor(*value))
        return value;
    return std::nullopt;
}

// A print page saved as a file is read in a browser, where no paper adds the
// margins: the screen gets them as padding (a CSS pixel per point, as the page
// is laid out for print).
QString screenMarginsCSS(const ExportSettings &settings)
{
    // Infinite and NaN margins become 0, and negative ones are raised to 0 because CSS rejects
    // negative padding and would drop the whole declaration.
    const auto length = [](double points) {
        return CssWriter::number(std::isfinite(points) ? std::max(0.0, points) : 0.0) + QLatin1String("px");
    };
    QString out;
    CssWriter w(out);
    w.text("\n@media screen {\n");
    w.open("body");
    // The order is that of the CSS shorthand: top, right, bottom, left.
    w.decl("padding", length(settings.marginTop) + QLatin1Char(' ') + length(settings.marginRight) + QLatin1Char(' ')
                          + length(settings.marginBottom) + QLatin1Char(' ') + length(settings.marginLeft));
    w.close();
    w.text("\n}\n");
    return out;
}

// A text override also colours headings, and without a background override the theme's own pairing
// stands. Only a replaced background calls for a contrast check.
QString printHeadingColour(const DocumentTheme &theme, const std::optional<QString> &background,
                           const std::optional<QString> &text)
{
    if (text)
        return *text;
    if (!background)
        return theme.headingColor;
    // Dark background with light heading, or the reverse, makes the two flags equal and keeps the
    // theme's colour. A black heading on a black override gives true and false, so white is used
    // instead.
    const bool backgroundDark = ThemeColor::relativeLuminance(*background) < 0.5;
    const bool headingLight = ThemeColor::relativeLuminance(theme.headingColor) >= 0.5;
    if (backgroundDark == headingLight)
        return theme.headingColor;
    return backgroundDark ? QStringLiteral("#FFFFFF") : QStringLiteral("#1a1a1a");
}

// The print engine draws nothing for a colour emoji it has to make bold
// itself (a callout's icon in its bold title, an emoji in a heading), though
// the preview shows it. Offered as a face that has every weight, the emoji
// font is never made bold, and prints.
constexpr const char *printEmojiFace = "@font-face {\n"
                                       "    font-family: 'Print Colour Emoji';\n"
                                       "    src: local('Noto Color Emoji');\n"
                                       "    font-weight: 100 900;\n"
                                       "}\n\n";

// Last in the stack, the face takes only what the fonts before it lack.
QString withPrintEmoji(const QString &fontStack)
{
    return fontStack + QLatin1String(", 'Print Colour Emoji'");
}

// Rounds to whole points: a base of 11 at scale 1.5 gives 16.5, which becomes 17.
int64_t printFontSize(const DocumentTheme &theme, double scale)
{
    const double size = std::round(scale * double(theme.baseFontSize));
    // Scale factors come from the export settings; a broken one must not
    // overflow the conversion.
    if (!std::isfinite(size) || std::abs(size) > 1e15)
        return theme.baseFontSize;
    return int64_t(size);
}

} // namespace

namespace HTMLPageWrapper {

// The earlier heading wins, so the pieces have to be appended in document order. A default
// BodyTraits changes nothing when joined, which makes it a fit starting value for adding up
// pieces.
void BodyTraits::append(const BodyTraits &next)
{
    diagram = diagram || next.diagram;
    math = math || next.math;
    if (!firstHeading)
        firstHeading = next.firstHeading;
    closed = closed && next.closed;
}

BodyTraits bodyTraits(QStringView body)
{
    // The heading may hold no tag: "<h1>A <em>b</em></h1>" does not match, and the search goes on
    // to a later plain one.
    static const QRegularExpression firstHeading(QStringLiteral("<h1[^>]*>([^<]+)</h1>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    BodyTraits traits;
    // The whole attribute is matched as text, so an element with a second class beside "mermaid"
    // does not count. The same holds for the math classes.
    traits.diagram = body.contains(QLatin1String("class=\"mermaid\""));
    traits.math = body.contains(QLatin1String("class=\"math-display\""))
        || body.contains(QLatin1String("class=\"math-inline\""));
    const QRegularExpressionMatch match = firstHeading.match(body);
    if (match.hasMatch())
        traits.firstHeading = match.captured(1);
    // No pattern above holds a line feed, and a heading's match cannot get
    // past a tag's ">" and then "\n" into a neighbour that begins with a
    // start tag.
    traits.closed = body.isEmpty()
        || (body.size() >= 3 && body.startsWith(QLatin1Char('<')) && body.at(1) != QLatin1Char('/')
            && body.endsWith(QLatin1String(">\n")));
    return traits;
}

namespace {

// A title set in the options wins even when it is an empty string, since only its presence is
// tested. It is plain text and needs escaping here.
QString titleOf(const BodyTraits &traits, const HTMLRenderingOptions &options)
{
    if (options.documentTitle)
        return HTMLRenderer::escapeHTML(*options.documentTitle);
    // The heading's text comes from the rendered body, where it is HTML text
    // already (and holds no "<"); escaping it again would show "&amp;".
    return traits.firstHeading.value_or(QStringLiteral("Document"));
}

} // namespace

QString titleHTML(const QString &body, const HTMLRenderingOptions &options)
{
    return titleOf(bodyTraits(body), options);
}

QString rtlCSS()
{
    return PageAssets::text(QLatin1StringView("document-rtl.css"));
}

QString mermaidCSS()
{
    return u'\n' + PageAssets::text(QLatin1StringView("document-diagrams.css"));
}

QString mathStartupScript()
{
    // The leading end tag closes the script element that appendMathScripts opened for the KaTeX
    // source, so this text has to follow that source directly. The startup code then runs in an
    // element of its own, after the library.
    return QLatin1String("</script>\n<script>\n") + PageAssets::text(QLatin1StringView("document-math.js"))
        + QLatin1String("\n</script>");
}

QString syntaxHighlightingCSS(const DocumentTheme &theme, const QString &codeBackground)
{
    // The choice of colour set starts from the code box and not from the page alone, as the two
    // can differ in brightness.
    const bool dark = ThemeColor::isDarkForCode(codeBackground, theme.backgroundColor);
    // Each colour of the set is kept where it reads on the code's box, else
    // shaded until it does (a light set on a tinted box such as a sepia one).
    const auto onCode = [&codeBackground, dark](const char *darkColour, const char *lightColour) {
        return ThemeColor::readableShade(codeBackground, QLatin1String(dark ? darkColour : lightColour));
    };
    QString out;
    out.reserve(2000);
    CssWriter w(out);
    w.text(dark ? "/* Dark theme syntax highlighting */\n" : "/* Light theme syntax highlighting */\n");
    w.open("pre code");
    w.decl("color", ThemeColor::readableShade(codeBackground, theme.codeTextColor));
    w.close();

    w.text("\n\n/* Keywords - control flow, declarations */\n");
    w.open(".hljs-keyword,\n.hljs-selector-tag,\n.hljs-literal,\n.hljs-section,\n.hljs-link");
    w.decl("color", onCode("#ff7b72", "#d73a49"));
    w.decl("font-weight", "500");
    w.close();

    w.text("\n\n/* Strings and regular expressions */\n");
    // Added lines share the string colour here. In the dark set a later rule of equal specificity
    // replaces it.
    w.open(".hljs-string,\n.hljs-regexp,\n.hljs-addition,\n.hljs-attribute,\n.hljs-meta .hljs-string");
    w.decl("color", onCode("#a5d6ff", "#032f62"));
    w.close();

    w.text("\n\n/* Comments */\n");
    w.open(".hljs-comment,\n.hljs-quote");
    w.decl("color", onCode("#8b949e", "#6a737d"));
    w.decl("font-style", "italic");
    w.close();

    w.text("\n\n/* Variables, template literals */\n");
    w.open(".hljs-variable,\n.hljs-template-variable,\n.hljs-attr,\n.hljs-tag,\n.hljs-name");
    w.decl("color", onCode("#7ee787", "#22863a"));
    w.close();

    w.text("\n\n/* Numbers and constants */\n");
    w.open(".hljs-number,\n.hljs-symbol,\n.hljs-bullet,\n.hljs-meta");
    w.decl("color", onCode("#79c0ff", "#005cc5"));
    w.close();

    w.text("\n\n/* Functions and classes */\n");
    w.open(".hljs-built_in,\n.hljs-builtin-name,\n.hljs-class .hljs-title,\n.hljs-title.class_,\n.hljs-title.function_");
    w.decl("color", onCode("#d2a8ff", "#6f42c1"));
    w.close();

    w.text("\n\n/* Types */\n");
    w.open(".hljs-type,\n.hljs-params");
    w.decl("color", onCode("#ff7b72", "#d73a49"));
    w.close();

    w.text("\n\n/* Deletion in diffs */\n");
    w.open(".hljs-deletion");
    w.decl("color", onCode("#ffa198", "#b31d28"));
    w.decl("background-color", dark ? "rgba(248, 81, 73, 0.15)" : "#ffeef0");
    w.close();

    // Has to stay after the string rule, which also names .hljs-addition: the later rule wins, so
    // added lines turn from the string blue to green and gain a tint. The light set writes no such
    // rule and keeps the string colour.
    if (dark) {
        w.text("\n\n/* Addition in diffs */\n");
        w.open(".hljs-addition");
        w.decl("color", ThemeColor::readableShade(codeBackground, QStringLiteral("#7ee787")));
        w.decl("background-color", "rgba(46, 160, 67, 0.15)");
        w.close();
    }

    w.text("\n\n/* Emphasis */\n");
    w.open(".hljs-emphasis");
    w.decl("font-style", "italic");
    w.close();

    w.text("\n\n");
    w.open(".hljs-strong");
    w.decl("font-weight", "bold");
    w.close();
    return out;
}

QString mermaidInitScript(const DocumentTheme &theme)
{
    // Diagrams are drawn on the page, so the page background decides between the two Mermaid
    // themes, not the code background used for syntax colours.
    const bool dark = ThemeColor::isDarkForPage(theme.backgroundColor);
    // The script asset is a template whose three named places are filled in here. The result
    // brings its own script tags and can be appended as it stands, but not inside an open script
    // or style element.
    return QLatin1String("<script>\n")
        + PageAssets::filled(PageAssets::text(QLatin1StringView("document-diagrams.js")),
                             {{QLatin1StringView("THEME"), dark ? QStringLiteral("dark") : QStringLiteral("default")},
                              {QLatin1StringView("TEXT_COLOR"), theme.bodyTextColor},
                              {QLatin1StringView("SECURE_KEYS"), diagramSecureKeys()}})
        + QLatin1String("\n</script>");
}

namespace {

// Used by printCSS for the box and by wrapInPrintDocument for the syntax colours, so that the
// colours are shaded against the background that is really printed.
QString printCodeBackground(const DocumentTheme &theme, const ExportSettings &settings)
{
    return colourOverride(settings.pdfOptions.codeBackgroundColorOverride).value_or(theme.codeBackgroundColor);
}

} // namespace

QString printCSS(const DocumentTheme &theme, const ExportSettings &settings)
{
    const PDFExportOptions &pdf = settings.pdfOptions;
    // The overrides are kept as optionals besides the resolved colours below because
    // printHeadingColour has to tell "not overridden" from a value that happens to equal the
    // theme's.
    const std::optional<QString> backgroundOverride = colourOverride(pdf.backgroundColorOverride);
    const std::optional<QString> textOverride = colourOverride(pdf.textColorOverride);
    const QString background = backgroundOverride.value_or(theme.backgroundColor);
    const QString codeBackground = printCodeBackground(theme, settings);
    const QString textColour = textOverride.value_or(theme.bodyTextColor);
    const QString headingColour = printHeadingColour(theme, backgroundOverride, textOverride);
    // Worked out from the resolved colours, so text on boxes, links and table headers follows the
    // export overrides too. The rules further down take their text colours from this one result.
    const ThemeSheetRules::SurfaceText surfaces =
        ThemeSheetRules::surfaceText(theme, background, codeBackground, textColour, headingColour);
    // One font override replaces both the body and the heading font of the theme.
    const QString bodyFont = withPrintEmoji(pdf.fontFamilyOverride ? cssFontStack(*pdf.fontFamilyOverride)
                                                                   : theme.bodyFontFamily);
    const QString headingFont = withPrintEmoji(pdf.fontFamilyOverride ? cssFontStack(*pdf.fontFamilyOverride)
                                                                      : theme.headingFontFamily);

    QString out;
    out.reserve(5000);
    CssWriter w(out);
    w.text("\n\n/* Note: @page rule removed - we use PDFKit for custom pagination with page numbers\n"
           "   This ensures WebKit generates a single tall PDF that we then paginate ourselves */\n\n"
           "/* Base typography from theme with appearance overrides */\n");
    // Declares the family that withPrintEmoji has put at the end of both font stacks. Without this
    // rule that name would match no font.
    w.text(printEmojiFace);
    w.open("*");
    w.decl("box-sizing", "border-box");
    w.close();
    w.text("\n\n");

    w.open("html, body");
    w.decl("margin", "0");
    w.decl("padding", "0");
    w.decl("height", "auto");
    w.decl("min-height", "0");
    w.close();
    w.text("\n\n/* Main content styling */\n");

    w.open("body");
    w.decl("font-family", bodyFont);
    w.decl("font-size", QString::number(printFontSize(theme, pdf.fontSizeScale)) + QLatin1String("pt"));
    w.decl("line-height", CssWriter::number(theme.lineHeight));
    w.decl("color", textColour);
    w.decl("background-color", background);
    w.decl("margin", "0");
    w.decl("padding", "0");
    // When a block has to be split, at least three of its lines stay on each side of the page
    // break.
    w.decl("orphans", "3");
    w.decl("widows", "3");
    w.close();
    w.text("\n\n/* Strip scroll-past-end padding from PDF output */\n");

    w.open("body::after");
    w.decl("display", "none !important");
    w.decl("height", "0 !important");
    w.decl("content", "none !important");
    w.close();
    w.text("\n\n");

    w.open(".markdown-body");
    w.decl("padding-bottom", "0 !important");
    w.decl("margin-bottom", "0 !important");
    w.close();
    w.text("\n\n/* Headings should not be separated from following content */\n");

    w.open("h1, h2, h3, h4, h5, h6");
    w.decl("font-family", headingFont);
    w.decl("color", headingColour);
    w.decl("margin-top", CssWriter::px(theme.headingSpacing));
    // Half the space above, cut to whole pixels: a heading spacing of 25 gives 12 below.
    w.decl("margin-bottom", CssWriter::px(int64_t(double(theme.headingSpacing) * 0.5)));
    w.decl("line-height", "1.3");
    w.decl("page-break-after", "avoid");
    w.decl("page-break-inside", "avoid");
    w.close();
    w.text("\n\n");

    ThemeSheetRules::headingSizes(w, surfaces.quoteOnPage);

    w.open("p");
    w.decl("margin-top", "0");
    w.decl("margin-bottom", CssWriter::px(theme.paragraphSpacing));
    // Keeps a paragraph on one page where it fits; one taller than a page is still split, and then
    // the orphans and widows of the body rule apply.
    w.decl("page-break-inside", "avoid");
    w.close();
    w.text("\n\n");

    w.open("a");
    w.decl("color", surfaces.linkOnPage.rest);
    w.decl("text-decoration", "none");
    w.close();
    w.text("\n\n");

    // The shared sheet rules are given the resolved code background instead of reading the
    // theme's, and a print flag where their output depends on the kind of page.
    ThemeSheetRules::code(w, theme, codeBackground, surfaces.code);
    ThemeSheetRules::preformatted(w, theme, codeBackground, ThemeSheetRules::Sheet::print);
    ThemeSheetRules::blockquote(w, theme, codeBackground, surfaces.quoteOnCode);
    ThemeSheetRules::lists(w, theme);
    ThemeSheetRules::rule(w, theme);
    ThemeSheetRules::tables(w, theme, surfaces.tableHeader, ThemeSheetRules::Sheet::print);
    ThemeSheetRules::image(w, ThemeSheetRules::Sheet::print);
    ThemeSheetRules::taskList(w);
    ThemeSheetRules::callouts(w, theme, codeBackground, surfaces.callout, textColour, ThemeSheetRules::Sheet::print);
    // The preview's marks, footnotes, wikilinks, tags and embed cards, so that
    // the PDF shows what the preview shows.
    ThemeSheetRules::mark(w, surfaces.mark, textColour);
    ThemeSheetRules::footnotes(w, theme, surfaces);
    ThemeSheetRules::wikilinks(w, surfaces.linkOnPage.rest);
    ThemeSheetRules::tags(w, codeBackground, surfaces.quoteOnCode);
    ThemeSheetRules::textOnBoxes(w, headingColour, surfaces);
    ThemeSheetRules::embedPlaceholder(w, theme, codeBackground, surfaces.quoteOnCode);
    w.text("\n\n");

    w.open(".markdown-body");
    w.decl("padding", "0");
    w.close();
    w.text("\n\n/* Page break markers for PDF export - invisible but detected by JS */\n");

    // The markers are flattened and made invisible, not set to display: none, which would take
    // them out of the layout together with their page break. The attribute selector also catches a
    // div that carries the break in its inline style and has no class.
    w.open("hr.page-break,\n.page-break,\ndiv[style*=\"page-break-after\"]");
    w.decl("height", "0 !important");
    w.decl("max-height", "0 !important");
    w.decl("margin", "0 !important");
    w.decl("padding", "0 !important");
    w.decl("border", "none !important");
    w.decl("overflow", "hidden !important");
    w.decl("visibility", "hidden");
    w.decl("page-break-after", "always");
    w.decl("break-after", "page");
    w.close();
    // Read as UTF-8 because the dash in the comment lies outside Latin-1. The closing heading line
    // expects syntaxHighlightingCSS to be appended next.
    out += QString::fromUtf8("\n\n/* Video/audio print placeholders \u2014 swap media for static card in PDF */\n"
                             "@media print {\n"
                             "    video, audio { display: none !important; }\n"
                             "    .video-print-placeholder { display: block !important; }\n"
                             "}\n\n/* Syntax Highlighting */\n");
    return out;
}

namespace {

// Pieces both pages share, in page order.

void appendHeadStart(QString &out, bool rtl)
{
    // The doctype has to be the very first text, or browsers fall back to quirks mode. The charset
    // comes ahead of the title and the long style sheet because browsers look for it only near the
    // start of a page.
    out += QLatin1String("<!DOCTYPE html>\n<html lang=\"en\" dir=\"");
    out += rtl ? QLatin1String("rtl") : QLatin1String("ltr");
    out += QLatin1String("\">\n<head>\n    <meta charset=\"UTF-8\">\n");
}

// Leaves the style element open for the caller's rules; appendStyleEnd closes it.
void appendTitleAndStyleStart(QString &out, const BodyTraits &traits, const HTMLRenderingOptions &options)
{
    out += QLatin1String("    <title>");
    out += titleOf(traits, options);
    out += QLatin1String("</title>\n    <style>\n");
    // A standalone page carries its fonts inside itself, as it cannot count on font files lying
    // beside it. The KaTeX sheet makes the same choice.
    out += PageResources::fontFaceCSS(options.embedScripts ? PageResources::FontLinks::embedded
                                                           : PageResources::FontLinks::files);
}

// Diagram rules, KaTeX sheet, end of style, the Mermaid library.
void appendStyleEnd(QString &out, bool diagram, bool math, bool embedScripts)
{
    // Diagram and math rules come last in the style element, and both are left out for a body that
    // needs neither.
    if (diagram)
        out += mermaidCSS();
    out += QLatin1Char('\n');
    if (math) {
        out += QLatin1String("\n/* KaTeX Math */\n");
        out += PageResources::katexCSS(embedScripts ? PageResources::FontLinks::embedded
                                                    : PageResources::FontLinks::files);
    }
    out += QLatin1String("\n    </style>\n");
    // The library goes into the head so that it is loaded before mermaidInitScript runs, on either
    // page. If its text cannot be had, an empty script element is written and the rest of the page
    // is still built.
    if (diagram && embedScripts) {
        out += QLatin1String("<script>");
        out += PageResources::mermaidScript().value_or(QString());
        out += QLatin1String("</script>");
    }
}

// Ends the head, so the style element must have been closed by now.
void appendArticleStart(QString &out)
{
    out += QLatin1String("\n</head>\n<body>\n    <article class=\"markdown-body\">\n");
}

void appendArticleEnd(QString &out)
{
    out += QLatin1String("\n    </article>\n");
}

void appendMathScripts(QString &out)
{
    // Without the library neither script is written, as the startup code would have nothing to
    // call. Otherwise the output is the library's element, which mathStartupScript closes, and
    // then the startup element.
    if (const std::optional<QString> katex = PageResources::katexScript()) {
        out += QLatin1String("<script>");
        out += *katex;
        out += mathStartupScript();
    }
}

} // namespace

ScreenFrame screenFrame(const BodyTraits &traits, const DocumentTheme &theme, const HTMLRenderingOptions &options)
{
    // The screen page takes its direction from the rendering options, while the print page takes
    // it from the export settings.
    const bool rtl = options.textDirection == TextDirection::rtl;
    ScreenFrame frame;
    QString &out = frame.head;
    out.reserve(16384);
    appendHeadStart(out, rtl);
    out += QLatin1String("    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n");
    appendTitleAndStyleStart(out, traits, options);
    out += QLatin1String("\n\n");
    out += theme.css();
    out += QLatin1String("\n\n/* Syntax Highlighting */\n");
    out += syntaxHighlightingCSS(theme, theme.codeBackgroundColor);
    out += QLatin1String("\n\n");
    if (rtl)
        out += rtlCSS();
    out += QLatin1String("\n\n");
    // Custom rules follow the theme, syntax and right-to-left rules, so at equal specificity they
    // win over those. Diagram and KaTeX rules still come after them.
    if (options.customCSS)
        out += *options.customCSS;
    out += QLatin1Char('\n');
    appendStyleEnd(out, traits.diagram, traits.math, options.embedScripts);
    out += QLatin1Char('\n');
    // Written whether or not the library is embedded; only the library itself depends on
    // embedScripts.
    if (traits.diagram)
        out += mermaidInitScript(theme);
    appendArticleStart(out);

    QString &tail = frame.tail;
    appendArticleEnd(tail);
    // Placed after the article because an inline script runs as soon as the parser reaches it, and
    // the body's elements have to exist by then. It runs ahead of the embedded math scripts.
    if (options.customJS && !options.customJS->isEmpty()) {
        tail += QLatin1String("<script>");
        tail += *options.customJS;
        tail += QLatin1String("</script>");
    }
    tail += QLatin1Char('\n');
    // Embedded here only for a standalone page, unlike on the print page.
    if (traits.math && options.embedScripts)
        appendMathScripts(tail);
    tail += QLatin1String("\n</body>\n</html>");
    if (options.embedScripts) {
        // A standalone page runs in any browser, where no program checks it:
        // it carries its own policy, and only its own scripts hold the nonce.
        const QString nonce = PageSecurityPolicy::newNonce();
        // Head and tail must share one nonce, because the policy is written once, in the head, and
        // names just that value. The two positions mark the body's range within the text; neither
        // piece holds the body, so the range is empty and lies at the end.
        frame.head = PageSecurityPolicy::withPolicy(
            PageSecurityPolicy::withScriptNonce(frame.head, nonce, frame.head.size(), frame.head.size()),
            PageSecurityPolicy::exportedPolicy(nonce));
        frame.tail = PageSecurityPolicy::withScriptNonce(frame.tail, nonce, frame.tail.size(), frame.tail.size());
    }
    return frame;
}

QString wrapInDocument(const QString &body, const DocumentTheme &theme, const HTMLRenderingOptions &options)
{
    // Goes through the same frame as a preview that keeps its body in pieces, so both ways lead to
    // the same page text.
    const ScreenFrame frame = screenFrame(bodyTraits(body), theme, options);
    QString out;
    out.reserve(frame.head.size() + body.size() + frame.tail.size());
    out += frame.head;
    out += body;
    out += frame.tail;
    return out;
}

QString wrapInPrintDocument(const QString &body, const DocumentTheme &theme, const HTMLRenderingOptions &options,
                            const ExportSettings &settings)
{
    // Of the rendering options, the print page uses only the title and embedScripts. Custom CSS
    // and JavaScript are not written into it.
    const BodyTraits traits = bodyTraits(body);
    const bool diagram = traits.diagram;
    const bool math = traits.math;
    const bool rtl = settings.textDirection == TextDirection::rtl;
    QString out;
    out.reserve(body.size() + 16384);
    appendHeadStart(out, rtl);
    appendTitleAndStyleStart(out, traits, options);
    out += printCSS(theme, settings);
    // Has to come right after printCSS, whose text ends with the heading for these rules.
    out += syntaxHighlightingCSS(theme, printCodeBackground(theme, settings));
    out += QLatin1String("\n\n");
    // Must follow printCSS, which sets the body's padding to 0. A media query adds no specificity,
    // so the margins win on screen only by standing later.
    if (options.embedScripts)
        out += screenMarginsCSS(settings);
    if (rtl)
        out += rtlCSS();
    out += QLatin1Char('\n');
    appendStyleEnd(out, diagram, math, options.embedScripts);
    appendArticleStart(out);
    // The body's range is noted while the page is built, so that scripts inside the body can be
    // told from the page's own when the nonce is handed out. Nothing may be inserted ahead of the
    // body between here and that call.
    const qsizetype bodyStart = out.size();
    out += body;
    const qsizetype bodyEnd = out.size();
    appendArticleEnd(out);
    // Set up after the article here, where the screen page does it in the head. The embedded
    // library is in the head in both cases.
    if (diagram)
        out += mermaidInitScript(theme);
    out += QLatin1Char('\n');
    // The print page always carries KaTeX: nothing else renders its math.
    if (math)
        appendMathScripts(out);
    out += QLatin1String("\n</body>\n</html>");
    if (options.embedScripts) {
        // Saved as a file (the export dialog's HTML): its own policy, as
        // the screen page's.
        const QString nonce = PageSecurityPolicy::newNonce();
        // The nonce goes in first because bodyStart and bodyEnd are positions in the text as it
        // stands now; text added ahead of the body before that would shift them.
        out = PageSecurityPolicy::withPolicy(PageSecurityPolicy::withScriptNonce(out, nonce, bodyStart, bodyEnd),
                                             PageSecurityPolicy::exportedPolicy(nonce));
    }
    return out;
}

} // namespace HTMLPageWrapper
