/*
 * Checks how rendered Markdown becomes a page: images inlined as data URLs, code coloured to suit
 * its background, and the body wrapped with styles and scripts for screen or print. Single
 * functions are tested first, then whole pages against stored golden files. Body, theme and
 * options decide which pieces a page gets, so the tests vary one of them at a time. The built-in
 * themes are picked by position, so reordering them changes what several tests mean. Light or dark
 * is worked out from colour values, and the code colours, diagrams and headings each have to
 * follow it.
 */
#include "document/CodeLanguage.h"
#include "document/HTMLPageWrapper.h"
#include "document/HTMLRenderer.h"
#include "document/MarkdownParser.h"
#include "document/PageResources.h"
#include "document/ThemeManager.h"

#include "export/settings/ExportSettings.h"
#include "platform/Resources.h"

#include "TestSupport.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using N = MarkdownNode;

// Without an argument this is the render folder itself, with no trailing slash, so callers add one
// before a file name.
QString renderFolder(const QString &sub = {})
{
    return testDataPath(sub.isEmpty() ? QStringLiteral("render") : QStringLiteral("render/") + sub);
}

// The expected URL is built from the fixture's own bytes, so the picture can be replaced without
// touching the tests. The caller gives the type, because it is part of what is being checked.
QString pngDataURL(const QString &path, const char *type = "image/png")
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QLatin1String("data:") + QLatin1String(type) + QLatin1String(";base64,")
           + QString::fromLatin1(file.readAll().toBase64());
}

// Only the page background changes. The code box keeps the default theme's colour, which matters
// where the two are judged separately.
DocumentTheme themeWithBackground(const char *background)
{
    DocumentTheme theme = ThemeManager::defaultTheme();
    theme.backgroundColor = QString::fromLatin1(background);
    return theme;
}

// A file that cannot be opened gives an empty string, so a caller for whom empty text would hide
// the problem has to check for it.
QString readFixture(const QString &name)
{
    QFile file(testDataPath(name));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The font file's URL depends on where the resources are staged.
QString withResourcesPlaceholder(QString page)
{
    // Without a root the URL is empty, and replacing an empty string would put the placeholder
    // between all characters of the page.
    const QString root = QUrl::fromLocalFile(Resources::root()).toString();
    if (!root.isEmpty())
        page.replace(root, QStringLiteral("RESOURCES"));
    return page;
}

} // namespace

TEST(HTMLRendererImages, LocalImageFilesBecomeDataUrls)
{
    QTemporaryDir temp;
    QFile big(temp.filePath(QStringLiteral("big.png")));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // One byte above 20 MB, the size that is expected to stay a plain path. Resizing gives the
    // file its length without writing the data.
    ASSERT_TRUE(big.resize(20 * 1024 * 1024 + 1));
    big.close();
    QFile secret(temp.filePath(QStringLiteral("id_rsa")));
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    // A file that exists and can be read but is no image. It shows that being readable is not
    // enough to get into the page.
    secret.write("-----BEGIN KEY-----");
    secret.close();

    HTMLRenderer renderer;
    // The base is the subfolder, so "inner.png" is found beside the document and "../pic.png" one
    // level up.
    renderer.documentBaseURL = QUrl::fromLocalFile(renderFolder(QStringLiteral("sub")));
    const QString pic = pngDataURL(renderFolder() + QStringLiteral("/pic.png"));
    // A source that is not inlined comes back exactly as written, whatever the reason: it is
    // remote, already a data URL, not an accepted image type, missing or too large. The upper-case
    // "JPG" still gives image/jpeg.
    const struct
    {
        QString source;
        QString expected;
    } cases[] = {
        {"https://example.org/a.png", "https://example.org/a.png"},
        {"data:image/png;base64,AA==", "data:image/png;base64,AA=="},
        {"inner.png", pic},
        {"./inner.png", pic},
        {"../pic.png", pic},
        {renderFolder() + "/pic.png", pic},
        {"../photo.JPG", pngDataURL(renderFolder() + "/photo.JPG", "image/jpeg")},
        {"../file.heic", "../file.heic"},
        {"../notes.txt", "../notes.txt"},
        {"missing.png", "missing.png"},
        {temp.filePath("big.png"), temp.filePath("big.png")},
        {temp.filePath("id_rsa"), temp.filePath("id_rsa")},
        {"/etc/passwd", "/etc/passwd"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(renderer.resolveImageSource(c.source), c.expected) << c.source.toStdString();

    // With no document folder there is nothing to resolve a relative path against, so it stays as
    // it is.
    HTMLRenderer noBase;
    EXPECT_EQ(noBase.resolveImageSource(QStringLiteral("inner.png")), QStringLiteral("inner.png"));

    // Through a folder grant as well.
    HTMLRenderer granted;
    granted.documentBaseURL = QUrl::fromLocalFile(renderFolder());
    // The grant is passed as the folder's path in UTF-8 bytes.
    granted.folderBookmarkData = renderFolder().toUtf8();
    EXPECT_EQ(granted.resolveImageSource(QStringLiteral("pic.png")), pic);
}

TEST(HTMLRendererImages, ImageNodesAndRawImageTags)
{
    HTMLRenderingOptions options = HTMLRenderingOptions::preview();
    options.generateCompleteDocument = false;
    HTMLRenderer renderer(options);
    renderer.documentBaseURL = QUrl::fromLocalFile(renderFolder());
    const QString pic = pngDataURL(renderFolder() + QStringLiteral("/pic.png"));
    const DocumentTheme &theme = ThemeManager::defaultTheme();

    // An inlined image carries no loading attribute, while the missing one below keeps its path
    // and is marked lazy.
    EXPECT_EQ(renderer.renderBody(MarkdownAST{{N::makeImage("pic.png", "P")}}, theme),
              "<img src=\"" + pic + "\" alt=\"P\">\n");
    EXPECT_EQ(renderer.renderBody(MarkdownAST{{N::makeImage("gone.png", "G")}}, theme),
              "<img src=\"gone.png\" alt=\"G\" loading=\"lazy\">\n");
    // Raw tags are rewritten: tag and attribute names become lower case and single quotes become
    // double, while the class and the closing slash are kept. No line feed is added after raw
    // HTML, unlike after image nodes.
    EXPECT_EQ(renderer.renderBody(MarkdownAST{{N::makeHtml("<IMG class=\"x\" SRC='pic.png' />")}}, theme),
              "<img class=\"x\" src=\"" + pic + "\" />");
    EXPECT_EQ(renderer.renderBody(MarkdownAST{{N::makeHtml("<img src=\"https://a.b/c.png\">")}}, theme),
              "<img src=\"https://a.b/c.png\">");
}

TEST(HTMLRendererCode, ColouredThroughTheHighlighter)
{
    HTMLRenderer renderer;
    const DocumentTheme dark = ThemeManager::defaultTheme();
    // The language is written "JS" and has to stay so in the class and the data attribute,
    // although it is still recognised for colouring.
    const QString coloured = renderer.renderNodes({N::makeCodeBlock(QStringLiteral("JS"), "let a = \"<b>\";\n", 4)}, dark);
    // Stops here if no highlighter was made, since the checks below would then fail for a reason
    // that has nothing to do with colouring.
    ASSERT_NE(renderer.cachedHighlighter(), nullptr) << "highlight.js missing from the staged resources";
    EXPECT_TRUE(coloured.startsWith("<pre data-source-line=\"4\"><code class=\"hljs language-JS\" data-language=\"JS\">"
                                    "<span style=\"color:#"));
    // The quotes and angle brackets of the code must still be escaped after colouring, or the
    // string's content would turn into a real tag.
    EXPECT_TRUE(coloured.contains("&quot;&lt;b&gt;&quot;"));
    // The hyphen matters: the outer element has the class "hljs language-JS", which is expected,
    // while "hljs-" would begin one of the highlighter's own token classes.
    EXPECT_FALSE(coloured.contains("class=\"hljs-"));  // inline colours, not highlighter markup
    EXPECT_EQ(renderer.cachedHighlighterTheme(), "atom-one-dark");

    // The pointer is compared after code in another language under the same theme: the highlighter
    // is kept, not built for each block.
    const CodeHighlighter *first = renderer.cachedHighlighter();
    renderer.renderNodes({N::makeCodeBlock(QStringLiteral("python"), "x = 1\n")}, dark);
    EXPECT_EQ(renderer.cachedHighlighter(), first);
    renderer.renderNodes({N::makeCodeBlock(QStringLiteral("python"), "x = 1\n")},
                         ThemeManager::builtInThemes().first());
    // A light theme on the same renderer must switch the colours. If the first scheme were kept,
    // dark-page colours would end up on a light box.
    EXPECT_EQ(renderer.cachedHighlighterTheme(), "atom-one-light");

    // An unknown language keeps its class but gets no hljs class and no colours. The last line
    // feed of the code is dropped here and in the cases below.
    EXPECT_EQ(renderer.renderNodes({N::makeCodeBlock(QStringLiteral("no-such-language"), "x\n")}, dark),
              "<pre><code class=\"language-no-such-language\" data-language=\"no-such-language\">x</code></pre>\n");
    // Diagrams get a pre element without code inside, and their arrows are escaped like other
    // text.
    EXPECT_EQ(renderer.renderNodes({N::makeCodeBlock(QStringLiteral("mermaid"), "a-->b\n")}, dark),
              "<pre class=\"mermaid\">a--&gt;b</pre>\n");

    HTMLRenderingOptions off = HTMLRenderingOptions::defaultOptions();
    off.enableSyntaxHighlighting = false;
    HTMLRenderer plain(off);
    // With highlighting off the language leaves no trace either: no class and no data attribute.
    EXPECT_EQ(plain.renderNodes({N::makeCodeBlock(QStringLiteral("js"), "x\n")}, dark), "<pre><code>x</code></pre>\n");
}

TEST(HTMLRendererCode, ColourSchemeByTheSurfaceTheCodeIsOn)
{
    // The code box decides first, then the page background if the box cannot be read, and dark if
    // neither can. Spaces around a colour are ignored.
    const struct
    {
        const char *codeBackground;
        const char *background;
        const char *scheme;
    } cases[] = {
        {"#1e1e1e", "#1e1e1e", "atom-one-dark"}, {"#ffffff", "#ffffff", "atom-one-light"},
        {"#10141a", "#10141a", "atom-one-dark"},
        // Short forms are widened first: #fff is white, not the number 0xfff.
        {"#fff", "#fff", "atom-one-light"}, {"#FFFA", "#FFFA", "atom-one-light"}, {"#000", "#000", "atom-one-dark"},
        {"nonsense", "nonsense", "atom-one-dark"}, {" #F4ECD8 ", " #F4ECD8 ", "atom-one-light"},
        // Code on a light box in a dark page is light code, and the other way round.
        {"#EDE4D1", "#103040", "atom-one-light"}, {"#1c2026", "#ffffff", "atom-one-dark"},
        // A box the program cannot tell: the page decides.
        {"rgb(20, 20, 20)", "#ffffff", "atom-one-light"},
    };
    for (const auto &c : cases) {
        DocumentTheme theme = themeWithBackground(c.background);
        theme.codeBackgroundColor = QString::fromLatin1(c.codeBackground);
        EXPECT_EQ(HTMLRenderer::highlighterThemeName(theme), c.scheme) << c.codeBackground << " " << c.background;
        // The scheme used for inline colours and the page's own highlighting sheet are chosen by
        // separate functions. Both must come to the same answer, or light text could land on a
        // light box.
        const bool dark = QLatin1String(c.scheme) == QLatin1String("atom-one-dark");
        EXPECT_TRUE(HTMLPageWrapper::syntaxHighlightingCSS(theme, theme.codeBackgroundColor)
                        .startsWith(dark ? "/* Dark" : "/* Light"))
            << c.codeBackground;
    }
}

TEST(HTMLRendererCode, HexTextOfColours)
{
    EXPECT_EQ(HTMLRenderer::colorHexString(QColor(255, 0, 128)), "#ff0080");
    // Channels are cut, not rounded: 0.5 * 255 is 127.5 and gives 7f, and 0.25 * 255 is 63.75 and
    // gives 3f. Rounding would give 80 and 40.
    EXPECT_EQ(HTMLRenderer::colorHexString(QColor::fromRgbF(0.5f, 0.25f, 1.0f)), "#7f3fff");
    // A colour held as hue, saturation and value has to be converted before its channels are read.
    EXPECT_EQ(HTMLRenderer::colorHexString(QColor::fromHsv(0, 0, 255)), "#ffffff");
}

TEST(NormalizeCodeLanguage, AliasesAndLowerCase)
{
    // Case is ignored when an alias is looked up. A name without an alias comes back in lower
    // case, as "Swift" does, and an empty name stays empty.
    const struct
    {
        const char *in;
        const char *out;
    } cases[] = {
        {"js", "javascript"}, {"TS", "typescript"}, {"py", "python"}, {"rb", "ruby"}, {"sh", "bash"},
        {"zsh", "bash"}, {"yml", "yaml"}, {"md", "markdown"}, {"objc", "objective-c"}, {"cs", "csharp"},
        {"C++", "cpp"}, {"cc", "cpp"}, {"cxx", "cpp"}, {"rs", "rust"}, {"kt", "kotlin"},
        {"Dockerfile", "docker"}, {"MySQL", "sql"}, {"postgresql", "sql"}, {"pgsql", "sql"}, {"sqlite", "sql"},
        {"Swift", "swift"}, {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(normalizeCodeLanguage(QString::fromLatin1(c.in)), c.out) << c.in;
}

TEST(HTMLPageWrapper, Titles)
{
    HTMLRenderingOptions options = HTMLRenderingOptions::preview();
    // A title that is set wins even when it is empty; the empty QString is a value, unlike
    // nullopt, which means that the body is searched. The given title is plain text and gets
    // escaped, while one taken from a heading is already HTML and must not be escaped twice. A
    // heading with markup inside is passed over for the next one, whatever the case of its tag,
    // and "Document" is the last resort.
    const struct
    {
        std::optional<QString> title;
        const char *body;
        const char *expected;
    } cases[] = {
        {QString(), "<h1>Ignored</h1>", ""},
        {QStringLiteral("A & <B>"), "", "A &amp; &lt;B&gt;"},
        {std::nullopt, "<h1 id=\"intro\">Intro</h1>", "Intro"},
        {std::nullopt, "<h1 id=\"a-b\">A &amp; B</h1>", "A &amp; B"},
        {std::nullopt, "<p>x</p>", "Document"},
        {std::nullopt, "<h1><code>x</code></h1>\n<H1>Later</H1>", "Later"},
    };
    for (const auto &c : cases) {
        // The options object is reused, so each round has to set the title again, to nullopt as
        // well.
        options.documentTitle = c.title;
        EXPECT_EQ(HTMLPageWrapper::titleHTML(QString::fromUtf8(c.body), options), c.expected) << c.body;
    }
}

// A body kept in pieces: the traits of closed pieces joined are those of
// the joined body, however the body is cut.
TEST(HTMLPageWrapper, TraitsOfPiecesAreTheJoinedBodysTraits)
{
    // The bodies differ in what joining could get wrong: two possible titles, a first heading that
    // does not count, a diagram, both kinds of math, and no title at all.
    const QStringList bodies{
        QStringLiteral("<p>a</p>\n<h1 id=\"t\">Title</h1>\n<H1>Later</H1>\n"),
        QStringLiteral("<h1><code>x</code></h1>\n<pre class=\"mermaid\">a</pre>\n<h1>Second</h1>\n"),
        QStringLiteral("<p><span class=\"math-inline\">x</span></p>\n<div class=\"math-display\">y</div>\n"),
        QStringLiteral("<p>no title</p>\n<hr>\n"),
    };
    for (const QString &body : bodies) {
        const HTMLPageWrapper::BodyTraits whole = HTMLPageWrapper::bodyTraits(body);
        // Cut after every line feed that ends a tag.
        HTMLPageWrapper::BodyTraits joined;
        // In the last body the first match is at 14, so the piece is the first 16 characters and
        // the next one starts at 16. The second match, at 19, ends the piece at 21, the length of
        // the body.
        qsizetype from = 0;
        for (qsizetype at = body.indexOf(QLatin1String(">\n")); at >= 0;
             at = body.indexOf(QLatin1String(">\n"), at + 1)) {
            // The piece runs from the end of the previous one through the line feed, hence the two
            // characters after the match.
            const HTMLPageWrapper::BodyTraits piece =
                HTMLPageWrapper::bodyTraits(QStringView(body).mid(from, at + 2 - from));
            EXPECT_TRUE(piece.closed) << body.mid(from, at + 2 - from).toStdString();
            // Pieces are joined in reading order, because the title has to come from the earliest
            // heading that qualifies.
            joined.append(piece);
            from = at + 2;
        }
        // Makes sure that the pieces cover the whole body; a tail left out could otherwise make
        // the comparison below say nothing.
        EXPECT_EQ(from, body.size());
        EXPECT_TRUE(joined == whole) << body.toStdString();
    }
    // Pieces whose ends could let a match run across are not closed.
    for (const char *open : {"<h1>A", "</h1>\n", "<p>a</p>", "text\n"})
        EXPECT_FALSE(HTMLPageWrapper::bodyTraits(QString::fromUtf8(open)).closed) << open;
}

TEST(HTMLPageWrapper, ScreenPagePieces)
{
    const DocumentTheme &theme = ThemeManager::defaultTheme();
    HTMLRenderingOptions options = HTMLRenderingOptions::preview();

    // A body without diagrams or math is the base case: the exact text around it shows that no
    // extra styles or scripts slipped in.
    const QString plain = HTMLPageWrapper::wrapInDocument(QStringLiteral("<p>x</p>"), theme, options);
    EXPECT_TRUE(plain.contains("\n    </style>\n\n\n</head>\n<body>\n    <article class=\"markdown-body\">\n<p>x</p>\n"
                               "    </article>\n\n\n</body>\n</html>"));
    EXPECT_FALSE(plain.contains("Mermaid") || plain.contains("KaTeX"));
    EXPECT_TRUE(plain.contains("<html lang=\"en\" dir=\"ltr\">"));

    // Finding a diagram in the body is enough to bring in its styles and its start script; no
    // option has to be set for it.
    const QString diagram = HTMLPageWrapper::wrapInDocument(QStringLiteral("<pre class=\"mermaid\">a</pre>"), theme, options);
    EXPECT_TRUE(diagram.contains(HTMLPageWrapper::mermaidCSS()));
    EXPECT_TRUE(diagram.contains(HTMLPageWrapper::mermaidInitScript(theme)));
    // Checks that no script stands directly behind the style block in the head.
    EXPECT_FALSE(diagram.contains("\n    </style>\n<script>"));

    const QString body = QStringLiteral("<span class=\"math-inline\">x</span>");
    const QString math = HTMLPageWrapper::wrapInDocument(body, theme, options);
    EXPECT_TRUE(math.contains("\n/* KaTeX Math */\n"));
    // On screen, math brings its styles but no call that renders it. The print page below is the
    // one that carries the startup script.
    EXPECT_FALSE(math.contains("katex.render"));
    // The print page can carry the math script only if KaTeX is among the staged resources, so the
    // check is left out without it.
    if (PageResources::katexScript())
        EXPECT_TRUE(HTMLPageWrapper::wrapInPrintDocument(body, theme, options, ExportSettings::defaults())
                        .contains(HTMLPageWrapper::mathStartupScript()));

    options.textDirection = TextDirection::rtl;
    options.customCSS = QStringLiteral("/* mine */");
    // Set but empty, which must count as no script and leave no empty element behind.
    options.customJS = QString();
    const QString rtl = HTMLPageWrapper::wrapInDocument(QStringLiteral("<p>x</p>"), theme, options);
    EXPECT_TRUE(rtl.contains("<html lang=\"en\" dir=\"rtl\">"));
    // The order is part of the check: highlighting first, then the right-to-left rules, then the
    // user's CSS. Coming last lets the user's rules win over earlier ones of equal weight.
    EXPECT_TRUE(rtl.contains(HTMLPageWrapper::syntaxHighlightingCSS(theme, theme.codeBackgroundColor) + "\n\n" + HTMLPageWrapper::rtlCSS()
                             + "\n\n/* mine */\n"));
    EXPECT_FALSE(rtl.contains("<script></script>"));
}

TEST(HTMLPageWrapper, LightAndDarkColours)
{
    // The first built-in theme is light and the default theme is dark, so together they cover both
    // outcomes.
    const DocumentTheme academic = ThemeManager::builtInThemes().first();
    EXPECT_TRUE(HTMLPageWrapper::syntaxHighlightingCSS(academic, academic.codeBackgroundColor).startsWith("/* Light theme syntax highlighting */"));
    EXPECT_TRUE(HTMLPageWrapper::mermaidInitScript(academic).contains("theme: 'default'"));
    EXPECT_FALSE(HTMLPageWrapper::syntaxHighlightingCSS(academic, academic.codeBackgroundColor).contains("Addition in diffs"));
    const DocumentTheme editorial = ThemeManager::defaultTheme();
    EXPECT_TRUE(HTMLPageWrapper::syntaxHighlightingCSS(editorial, editorial.codeBackgroundColor).startsWith("/* Dark theme syntax highlighting */"));
    EXPECT_TRUE(HTMLPageWrapper::mermaidInitScript(editorial).contains("theme: 'dark'"));
    // Here the page is white while the code box is still the default's dark one. Diagrams stand on
    // the page, so they follow the page colour.
    EXPECT_TRUE(HTMLPageWrapper::mermaidInitScript(themeWithBackground("#fff")).contains("theme: 'default'"));
}

TEST(HTMLPageWrapper, PrintPageRules)
{
    // Cuts out the headings' own rule, up to its closing brace, so that the same colour elsewhere
    // in the sheet cannot satisfy the check.
    const auto headingRule = [](const QString &css) {
        const qsizetype at = css.indexOf("h1, h2, h3, h4, h5, h6 {");
        return css.mid(at, css.indexOf('}', at) - at);
    };
    const DocumentTheme academic = ThemeManager::builtInThemes().at(0);
    const DocumentTheme night = ThemeManager::builtInThemes().at(3);

    // The size is 12pt times the scale, rounded to whole points: 1.25 gives 15, 1.04 gives 12.48
    // and so 12, and 1.125 gives 13.5 and so 14.
    const struct
    {
        double scale;
        const char *size;
    } sizes[] = {{1.25, "font-size: 15pt;"}, {1.04, "font-size: 12pt;"}, {1.125, "font-size: 14pt;"}};
    for (const auto &s : sizes) {
        ExportSettings settings;
        settings.pdfOptions.fontSizeScale = s.scale;
        EXPECT_TRUE(HTMLPageWrapper::printCSS(academic, settings).contains(s.size)) << s.scale;
    }

    // A text override sets the heading colour directly. Otherwise a background override decides:
    // white headings on a dark one and near-black on a light one, even against the theme's own
    // lightness. An override that is not a plain colour is dropped, so the night theme keeps its
    // white headings.
    const struct
    {
        DocumentTheme theme;
        std::optional<QString> background;
        std::optional<QString> text;
        const char *heading;
    } colours[] = {
        {academic, QStringLiteral("#000000"), std::nullopt, "color: #FFFFFF;"},
        {night, QStringLiteral("#ffffff"), std::nullopt, "color: #1a1a1a;"},
        {night, QStringLiteral("#000"), std::nullopt, "color: #FFFFFF;"},
        {academic, QStringLiteral("#fafafa"), std::nullopt, "color: #1a1a1a;"},
        {academic, QStringLiteral("#000000"), QStringLiteral("#123456"), "color: #123456;"},
        {academic, std::nullopt, std::nullopt, "color: #1a1a1a;"},
        // Overrides that are no colour never reach the sheet.
        {night, QStringLiteral("#fff; } body { display: none"), std::nullopt, "color: #FFFFFF;"},
    };
    for (const auto &c : colours) {
        ExportSettings settings;
        settings.pdfOptions.backgroundColorOverride = c.background;
        settings.pdfOptions.textColorOverride = c.text;
        const QString css = HTMLPageWrapper::printCSS(c.theme, settings);
        EXPECT_TRUE(headingRule(css).contains(c.heading)) << c.background.value_or("-").toStdString();
        // The last row tries to close the rule and add one of its own. The override's text must
        // not appear in the sheet, not just fail to take effect.
        EXPECT_FALSE(css.contains("body { display")) << c.background.value_or("-").toStdString();
    }

    ExportSettings fonts;
    fonts.pdfOptions.fontFamilyOverride = ExportFontFamily::georgia;
    // The direction is set in the export settings while the rendering options are left at their
    // preview values, so the print page must take it from the settings.
    fonts.textDirection = TextDirection::rtl;
    const QString page = HTMLPageWrapper::wrapInPrintDocument(QStringLiteral("<p>x</p>"), academic,
                                                              HTMLRenderingOptions::preview(), fonts);
    // The family has to appear in exactly two places, each time with the emoji font added at the
    // end of the list.
    EXPECT_EQ(page.count("font-family: Georgia, 'Times New Roman', serif, 'Print Colour Emoji';"), 2);
    EXPECT_TRUE(page.contains("<html lang=\"en\" dir=\"rtl\">"));
    EXPECT_TRUE(page.contains(HTMLPageWrapper::rtlCSS()));
}

TEST(HTMLPageWrapper, GoldenScreenAndPrintPages)
{
    const QString markdown = readFixture(QStringLiteral("render/fixture.md"));
    // An empty fixture would still render to a page, and the comparison would then fail with a
    // long and misleading difference.
    ASSERT_FALSE(markdown.isEmpty());
    const MarkdownAST ast = MarkdownParser().parse(markdown);
    HTMLRenderingOptions options = HTMLRenderingOptions::preview();
    options.customCSS = QStringLiteral(".extra { color: #123456; }");
    HTMLRenderer renderer(options);
    // The base folder lets the fixture's relative images be inlined, so their bytes are part of
    // the golden pages.
    renderer.documentBaseURL = QUrl::fromLocalFile(renderFolder());
    const DocumentTheme sepia = ThemeManager::builtInThemes().at(2);

    // Settings that differ from the defaults, so the print page also shows the scaled size and the
    // dark background override.
    ExportSettings settings;
    settings.pdfOptions.fontSizeScale = 1.25;
    settings.pdfOptions.backgroundColorOverride = QStringLiteral("#222222");

    // The resource folder differs between machines, so its URL is replaced before the text is
    // stored or compared.
    const QString screen = withResourcesPlaceholder(renderer.render(ast, sepia));
    const QString print = withResourcesPlaceholder(renderer.renderForPDF(ast, sepia, settings));
    // With this variable set, the golden files are overwritten before they are read back below.
    // Such a run compares the output with itself, so the changed files have to be looked at by
    // hand.
    if (qEnvironmentVariableIsSet("TP_WRITE_GOLDEN")) {
        for (const auto &[name, text] : {std::pair{"render/screen-page.html", screen}, {"render/print-page.html", print}}) {
            QFile out(testDataPath(QLatin1String(name)));
            out.open(QIODevice::WriteOnly);
            out.write(text.toUtf8());
        }
    }
    // Compared as standard strings, which GoogleTest prints as readable text when they differ.
    EXPECT_EQ(screen.toStdString(), readFixture(QStringLiteral("render/screen-page.html")).toStdString());
    EXPECT_EQ(print.toStdString(), readFixture(QStringLiteral("render/print-page.html")).toStdString());
}
