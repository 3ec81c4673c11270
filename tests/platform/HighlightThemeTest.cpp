/*
 * Checks the path from a theme name and highlighted HTML to the look of each piece of text. The
 * catalog turns a name into a sheet, the sheet is parsed into a theme, and the markup reader
 * splits HTML into runs that each point at an entry in a table of class paths. The theme then
 * resolves that table to looks under the same indexes. Colours are compared as strings through one
 * helper, so an unset colour can be expected like any other value. One test redirects the
 * process-wide resource root and has to put it back before it can fail.
 */
#include "platform/HighlightMarkup.h"
#include "platform/HighlightTheme.h"
#include "platform/HighlightThemeCatalog.h"

#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// An invalid colour reads "none", which keeps "not declared" apart from black. Opaque colours come
// out as #rrggbb and others as #aarrggbb, so half-transparent red is "#80ff0000".
std::string hex(const QColor &color)
{
    return color.isValid() ? color.name(color.alpha() == 255 ? QColor::HexRgb : QColor::HexArgb).toStdString()
                           : "none";
}

// The look of the text inside `html` (one token, possibly nested).
HighlightTheme::Look lookInside(const HighlightTheme &theme, const QString &html)
{
    // The failed expectation doesn't leave the function, since gtest's ASSERT macros need a void
    // return; the check below it returns a default look instead of reading an empty optional.
    const auto scopes = readHighlightMarkup(html);
    EXPECT_TRUE(scopes.has_value()) << html.toStdString();
    if (!scopes || scopes->runs.isEmpty())
        return {};
    // resolve() gives one look for each path, in the order of `paths`, so a run's path number
    // indexes both. The last run is taken because in nested markup the innermost text comes last.
    return theme.resolve(scopes->paths)[scopes->runs.last().path];
}

// Every theme name the editor and the renderer set, and whether it is dark.
struct UsedTheme
{
    const char *name;
    bool dark;
};
// The flag is compared with the lightness of the loaded sheet's background, so a name added here
// needs the brightness its sheet really has.
const UsedTheme kUsedThemes[] = {
    {"atom-one-dark", true}, {"monokai", true}, {"dracula", true}, {"nord", true},
    {"tomorrow-night", true}, {"solarized-dark", true}, {"vs2015", true}, {"odsibian", true},
    {"androidstudio", true}, {"gruvbox-dark", true}, {"a11y-dark", true}, {"zenburn", true},
    {"ir-black", true}, {"agate", true}, {"hybrid", true}, {"night-owl", true}, {"onedark", true},
    {"material-darker", true}, {"material-palenight", true}, {"tokyo-night-dark", true},
    {"rose-pine", true}, {"synth-midnight-terminal-dark", true}, {"shades-of-purple", true},
    {"panda-syntax-dark", true}, {"github-dark", true}, {"horizon-dark", true}, {"decaf", true},
    {"outrun-dark", true}, {"darcula", true}, {"xcode-dark", true},
    {"atom-one-light", false}, {"github", false}, {"xcode", false}, {"solarized-light", false},
    {"tomorrow", false}, {"vs", false}, {"idea", false}, {"a11y-light", false},
    {"googlecode", false}, {"github-gist", false}, {"one-light", false}, {"rose-pine-dawn", false},
    {"tokyo-night-light", false}, {"stackoverflow-light", false},
};

TEST(HighlightThemeCatalog, EveryUsedNameHasAThemeOfItsBrightness)
{
    for (const UsedTheme &used : kUsedThemes) {
        const auto theme = HighlightThemeCatalog::load(QString::fromLatin1(used.name));
        ASSERT_TRUE(theme.has_value()) << used.name;
        EXPECT_TRUE(theme->hasRules()) << used.name;
        // Sheets without a background leave the code area white.
        const QColor background = theme->background().isValid() ? theme->background() : QColor(Qt::white);
        // Lightness is the mean of the largest and smallest channel: #282c34 gives (52 + 40) / 2 /
        // 255, about 0.18, which is dark, while the white fallback gives 1.
        EXPECT_EQ(background.lightnessF() < 0.5, used.dark) << used.name << " " << hex(background);
        EXPECT_NE(theme->foreground(), background) << used.name;
    }
}

TEST(HighlightThemeCatalog, KnownBackgrounds)
{
    struct Case { const char *name, *background; };
    const Case cases[] = {
        {"atom-one-dark", "#282c34"},
        {"atom-one-light", "#fafafa"},
        {"monokai", "#272822"},
        {"odsibian", "#282b2e"}, // highlight.js's obsidian
        {"github-dark", "#0d1117"},
        {"onedark", "#282c34"},
        {"xcode-dark", "#282b35"},
    };
    for (const Case &c : cases) {
        const auto theme = HighlightThemeCatalog::load(QString::fromLatin1(c.name));
        ASSERT_TRUE(theme.has_value()) << c.name;
        EXPECT_EQ(hex(theme->background()), c.background) << c.name;
    }
}

TEST(HighlightThemeCatalog, NamesWithoutASheet)
{
    // Names are matched exactly, case included: "monokai" loads and "Monokai" doesn't.
    // "../styles/monokai" is listed because, pasted into a path under highlight/styles, it would
    // lead back into that same folder.
    for (const char *name : {"", "no-such-theme", "../styles/monokai", ".hidden", "Monokai"})
        EXPECT_FALSE(HighlightThemeCatalog::load(QString::fromLatin1(name)).has_value()) << name;
}

TEST(HighlightThemeCatalog, WithoutTheNewerStyleSetTheNearestBundledSheetStandsIn)
{
    // Looked up before the root is overridden, because the copy below needs the path of the real
    // sheet.
    const auto bundled = HighlightThemeCatalog::sheetFor(QStringLiteral("atom-one-dark"));
    ASSERT_TRUE(bundled.has_value());
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("highlight/styles")));
    ASSERT_TRUE(QFile::copy(bundled->path, dir.filePath(QStringLiteral("highlight/styles/atom-one-dark.min.css"))));
    Resources::setRootOverride(dir.path());
    const auto sheet = HighlightThemeCatalog::sheetFor(QStringLiteral("onedark"));
    const auto missing = HighlightThemeCatalog::sheetFor(QStringLiteral("github-dark"));
    // Restored before the first assertion on the results: a failing ASSERT returns from the test,
    // and later tests would then search a temporary folder that is already deleted.
    Resources::setRootOverride({});
    ASSERT_TRUE(sheet.has_value());
    EXPECT_TRUE(sheet->path.endsWith(QStringLiteral("highlight/styles/atom-one-dark.min.css")));
    EXPECT_EQ(sheet->vocabulary, HighlightTheme::Vocabulary::Classic);
    EXPECT_FALSE(missing.has_value()); // its stand-in is not in this folder either
}

TEST(HighlightTheme, ParsesColourForms)
{
    struct Case { const char *css, *expected; };
    // Short forms double each digit, 100% becomes 255, and an alpha of 0.5 becomes 127.5, rounded
    // to 128 or 0x80. Keywords without a colour of their own and malformed values both give an
    // invalid colour.
    const Case cases[] = {
        {"#abc", "#aabbcc"},
        {"#ABCDEF", "#abcdef"},
        {"#11223344", "#44112233"}, // CSS puts alpha last, Qt's name first
        {"rgb(1, 2, 3)", "#010203"},
        {"rgba(255,0,0,0.5)", "#80ff0000"},
        {"rgb(100% 0% 0%)", "#ff0000"},
        {"navy", "#000080"},
        {"transparent", "none"},
        {"inherit", "none"},
        {"#12", "none"},
        {"url(x.png)", "none"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(hex(HighlightTheme::parseColor(QString::fromLatin1(c.css))), c.expected)
            << c.css;
}

TEST(HighlightTheme, RanksSelectorsLikeABrowser)
{
    // The rules that must not count (in the comment, for a plain element, for the selection, in
    // the media block) all set red, so red in a result means one of them was applied. The
    // background shorthand checks that the colour is picked out from beside an image.
    const auto theme = HighlightTheme::fromStyleSheet(QStringLiteral(
        "/* a comment { color: red } */"
        "pre code.hljs{display:block}"
        ".hljs{color:#111;background:#222 url(paper.png)}"
        ".hljs a{color:#f00}"
        ".hljs::selection{color:#f00}"
        "@media (prefers-color-scheme: dark){.hljs-keyword{color:#f00}}"
        ".hljs-keyword,.hljs-title{color:#333;font-weight:bold}"
        ".hljs-meta .hljs-string{color:#444}"
        ".hljs-string{color:#555;font-style:italic}"
        ".hljs-title.class_{color:#666}"
        ".hljs-keyword{color:#777 !important}"
        ".hljs-addition{background-color:#888}"));
    EXPECT_EQ(hex(theme.background()), "#222222");
    EXPECT_EQ(hex(theme.foreground()), "#111111");

    struct Case { const char *html, *foreground, *background; bool bold, italic; };
    // Each property is ranked by itself. A keyword is bold from the grouped rule but #777777 from
    // the later one; the string inside meta takes #444444 from the descendant rule and stays
    // italic from the one-class rule. Plain text has background "none" because the sheet's own
    // background is read from the theme and not from a look.
    const Case cases[] = {
        {"plain", "#111111", "none", false, false},
        {"<span class=\"hljs-keyword\">k</span>", "#777777", "none", true, false},
        {"<span class=\"hljs-string\">s</span>", "#555555", "none", false, true},
        // The descendant rule has two classes and beats the later one-class rule.
        {"<span class=\"hljs-meta\"><span class=\"hljs-string\">s</span></span>", "#444444", "none", false, true},
        {"<span class=\"hljs-title class_\">T</span>", "#666666", "none", true, false},
        {"<span class=\"hljs-title\">t</span>", "#333333", "none", true, false},
        // Tokens inherit what they do not declare.
        {"<span class=\"hljs-addition\"><span class=\"hljs-other\">x</span></span>", "#111111", "#888888", false, false},
    };
    for (const Case &c : cases) {
        const auto look = lookInside(theme, QString::fromLatin1(c.html));
        EXPECT_EQ(hex(look.foreground), c.foreground) << c.html;
        EXPECT_EQ(hex(look.background), c.background) << c.html;
        EXPECT_EQ(look.bold, c.bold) << c.html;
        EXPECT_EQ(look.italic, c.italic) << c.html;
    }
}

TEST(HighlightTheme, ModernSheetsSeeClassicTokensUnderTheirNewNames)
{
    // One sheet is read under both vocabularies. The modern reading treats a title inside
    // hljs-class as `hljs-title class_`, one inside hljs-function as `hljs-title function_`, and
    // hljs-meta-string as hljs-string. The classic reading matches none of these rules, so its
    // #000000 is the base colour of .hljs.
    const QString css = QStringLiteral(".hljs{color:#000}.hljs-title.class_{color:#100}"
                                       ".hljs-title.function_{color:#200}.hljs-meta .hljs-string{color:#300}");
    const auto modern = HighlightTheme::fromStyleSheet(css, HighlightTheme::Vocabulary::Modern);
    const auto classic = HighlightTheme::fromStyleSheet(css, HighlightTheme::Vocabulary::Classic);
    struct Case { const char *html, *modern, *classic; };
    const Case cases[] = {
        {"<span class=\"hljs-class\"><span class=\"hljs-title\">A</span></span>", "#110000", "#000000"},
        {"<span class=\"hljs-function\"><span class=\"hljs-title\">f</span></span>", "#220000", "#000000"},
        {"<span class=\"hljs-meta\"><span class=\"hljs-meta-string\">s</span></span>", "#330000", "#000000"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hex(lookInside(modern, QString::fromLatin1(c.html)).foreground), c.modern) << c.html;
        EXPECT_EQ(hex(lookInside(classic, QString::fromLatin1(c.html)).foreground), c.classic) << c.html;
    }
}

TEST(HighlightMarkup, ReadsTextAndTokens)
{
    const auto scopes = readHighlightMarkup(
        QStringLiteral("a &lt;<span class=\"hljs-string\">&quot;&amp;&#x27;&#39;&#x1F600;</span>&gt;"));
    ASSERT_TRUE(scopes.has_value());
    EXPECT_EQ(scopes->text.toStdU16String(), QStringLiteral("a <\"&''\U0001F600>").toStdU16String());
    ASSERT_EQ(scopes->runs.size(), 3);
    // Offsets count decoded UTF-16 units, not markup: "a <" is 3 long, so the token starts at 3.
    // Its four decoded entities plus the emoji's two units make 6.
    EXPECT_EQ(scopes->runs[1].start, 3);
    EXPECT_EQ(scopes->runs[1].length, 6); // the emoji is two UTF-16 units
    EXPECT_EQ(scopes->paths[scopes->runs[1].path].classes, QStringList{QStringLiteral("hljs-string")});
    // Path 0 stands for text outside any span, and text after a closed span returns to it.
    EXPECT_EQ(scopes->runs[2].path, 0);
}

TEST(HighlightMarkup, RejectsWhatHighlightJsNeverWrites)
{
    // In order: a foreign tag, an unclosed span, a close without an open, an unknown entity, a
    // bare ampersand and a tag without its end. One such error rejects the whole input; no partial
    // result comes back.
    for (const char *html : {"<b>x</b>", "<span class=\"a\">x", "x</span>", "&bogus;", "a & b",
                             "<span class=\"a\"x</span>"})
        EXPECT_FALSE(readHighlightMarkup(QString::fromLatin1(html)).has_value()) << html;
}

} // namespace
