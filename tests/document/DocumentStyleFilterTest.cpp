// The styles a document writes: read as the browser reads them, with only
// the declarations that lay layers over the page or load from the network
// taken out, and everything else kept as written.
#include "document/CssTokenizer.h"
#include "document/DocumentStyleFilter.h"

#include <gtest/gtest.h>

namespace {

// One row of a table: the style text given and the exact text that must come back. Blanks left
// behind by a removed declaration count, so they belong in the expected text too.
struct Case
{
    // C++ takes its own escapes first: a doubled backslash before 69 reaches the filter as the CSS
    // escape for "i", while \n and \t arrive as the real characters.
    const char *css;
    const char *expected;
};

// A failed row prints its own CSS and does not stop the rows after it.
void expectFiltered(const std::initializer_list<Case> &cases)
{
    for (const Case &c : cases)
        EXPECT_EQ(DocumentStyleFilter::filtered(QString::fromUtf8(c.css)).toStdString(), c.expected) << c.css;
}

} // namespace

// A removed declaration takes along the blanks before it and its semicolon, but leaves the blanks
// after it, so " color: red" keeps its leading space. The limit for z-index is 1000: 1000 stays
// and 1001 goes. 5.0 goes because it is not written as an integer, while +7 is one and stays.
// Values known only once computed, such as var() and calc(), go as well, though the custom
// property --p holding the word stays.
TEST(DocumentStyleFilter, PositionsAndLayersThatCoverThePageGo)
{
    expectFiltered({
        {"position:fixed;top:0;width:100%;height:100%;z-index:2147483647", "top:0;width:100%;height:100%;"},
        {"color: red; position: sticky; z-index: 5", "color: red; z-index: 5"},
        {"position: relative; z-index: -1000", "position: relative; z-index: -1000"},
        {"position: absolute !important; z-index: 1000 ! important", "position: absolute !important; z-index: 1000 ! important"},
        {"z-index: 1001", ""},
        {"z-index: +7; z-index: 5.0", "z-index: +7;"},
        {"position: -webkit-sticky", ""},
        // However it is spelt: escaped, in capitals, computed.
        {"position: f\\69 xed", ""},
        {"POSITION:Fixed", ""},
        {"posit\\69on: fixed; color: red", " color: red"},
        {"--p: fixed; position: var(--p)", "--p: fixed;"},
        {"z-index: calc(1e9)", ""},
        {"z-index: var(--z)", ""},
        {"z-\\69ndex: 99999", ""},
        {"z-index: 99999999999999999999999", ""},
    });
}

// What counts is the property a value belongs to, not the word itself. In the row with the
// unclosed 'x, the line break ends the string as a bad one, but no semicolon follows, so
// "position:fixed" is still part of content's value. The escaped quote keeps its string open
// across the semicolon in the row after that.
TEST(DocumentStyleFilter, OtherUsesOfTheWordsStay)
{
    expectFiltered({
        {"table-layout: fixed; background-attachment: fixed", "table-layout: fixed; background-attachment: fixed"},
        {"font-family: \"Fixedsys\", Sticky Sans, monospace", "font-family: \"Fixedsys\", Sticky Sans, monospace"},
        {".fixed-note { color: teal } .sticky { position: relative }", ".fixed-note { color: teal } .sticky { position: relative }"},
        // Inside a string, even one a line break cuts short: part of the
        // declaration before it, never one of its own.
        {"color: red; content: 'a; position: fi/**/xed'", "color: red; content: 'a; position: fi/**/xed'"},
        {"content: 'x\nposition:fixed", "content: 'x\nposition:fixed"},
        {"content: \"\\\"; position: fixed\"", "content: \"\\\"; position: fixed\""},
        // A line break after a backslash is no escape: the name ends there.
        {"f\\\r\nposition: fixed", "f\\\r\nposition: fixed"},
    });
}

// Blocks are read at any depth, even one that is the value of a custom property such as --x. After
// a stray closing brace the text stands outside any block, so "position: fixed;" there is kept as
// written, while the one inside b's block goes. An @import goes up to and including its semicolon,
// which leaves the blank before the next rule.
TEST(DocumentStyleFilter, EveryBlockIsReadForDeclarations)
{
    expectFiltered({
        {".wikilink { position: fixed; inset: 0; color: red }", ".wikilink { inset: 0; color: red }"},
        {"@media screen { a { z-index: 9999999 } } p { margin: 0 }", "@media screen { a { } } p { margin: 0 }"},
        {"@media all { a:hover { position: fixed } }", "@media all { a:hover { } }"},
        // A browser starts a declaration again after a nested block.
        {"a { @media x {} position: fixed; color: red }", "a { @media x {} color: red }"},
        {"a { b {} position:fixed }", "a { b {} }"},
        {"a { --x: { position: fixed }; color: red }", "a { --x: { }; color: red }"},
        // A block left open runs to the end.
        {"a { color: red; position: fixed", "a { color: red;"},
        {"a { color: red; } } position: fixed; b { position: fixed }", "a { color: red; } } position: fixed; b { }"},
        // Sheets are never imported.
        {"@import url(other.css); p { color: red }", " p { color: red }"},
        {"@IMPORT 'x.css' screen; p { color: red }", " p { color: red }"},
        {"@\\69mport 'x.css'; p{}", " p{}"},
        // A sheet's top level passes over "-->" as over white space.
        {"--> @import url(https://evil.example/x.css); p{}", " p{}"},
    });
}

// Addresses are judged after CSS escapes are decoded, so a url() with escaped slashes is still
// "//evil.example/x". A tab inside a quoted address drops out when the URL is parsed, so that row
// goes; the same tab in an unquoted url() makes the token invalid, nothing would load, and the row
// stays. A bare string is an address inside image-set() but plain text in content. An image-set()
// with var() goes because its address cannot be known here.
TEST(DocumentStyleFilter, NothingLoadsFromTheNetwork)
{
    expectFiltered({
        {"color: red; background: url(http://evil.example/x.png)", "color: red;"},
        {"background: url( \"https://evil.example/x\" ) red", ""},
        {"background: URL('HTTPS://evil.example/x')", ""},
        {"background: u\\72l(http://evil.example/x)", ""},
        {"background: url(//evil.example/x); color: red", " color: red"},
        {"background: url(\\/\\/evil.example/x)", ""},
        {"background: url(https\\:evil.example)", ""},
        {"background: url(\"ht\ttp://evil.example\")", ""},
        {"background: url(ht\ttp://evil.example)", "background: url(ht\ttp://evil.example)"},
        {"cursor: url(http://evil.example/c.cur), auto", ""},
        {"background-image: image-set(\"https://evil.example/a.png\" 1x)", ""},
        {"background-image: -webkit-image-set(url(https://evil.example/a.png) 1x)", ""},
        {"background-image: image-set(var(--u) 1x)", ""},
        {"--u: url(https://evil.example/x); color: red", " color: red"},
        {"a[href^=\"S\"]::after { content: url(http://evil.example/S) }", "a[href^=\"S\"]::after { }"},
        {"@font-face { font-family: x; src: url(https://evil.example/f.woff) format('woff') }", "@font-face { font-family: x; }"},
        // The page's own files, data and places within the page stay.
        {"background: url(pic.png) no-repeat", "background: url(pic.png) no-repeat"},
        {"background: url('images/a b.png')", "background: url('images/a b.png')"},
        {"background: url(data:image/png;base64,AAAA)", "background: url(data:image/png;base64,AAAA)"},
        {"background: url(tallowpress://host/x.png)", "background: url(tallowpress://host/x.png)"},
        {"fill: url(#gradient)", "fill: url(#gradient)"},
        {"content: \"http://example.com\"", "content: \"http://example.com\""},
        {"background-image: image-set(\"a.png\" 1x, \"a@2x.png\" 2x)", "background-image: image-set(\"a.png\" 1x, \"a@2x.png\" 2x)"},
    });
}

// The whole @font-face rule goes, not just its font-family line, or the face would still be
// declared. Names are compared in full: "Space Grotesk Two" is another family and stays. In the
// escaped row, 61 is "a", the blank after it ends the escape, and the escaped blank joins both
// words into one identifier. One matching font-family is enough, even when another in the same
// rule names a different family.
TEST(DocumentStyleFilter, NoFaceTakesTheNameOfAFamilyTheProgramDrawsWith)
{
    expectFiltered({
        {"@font-face { font-family: \"Space Grotesk\"; src: local(\"DejaVu Sans\"); unicode-range: U+0034;"
         " size-adjust: 2500% } p { color: red }",
         " p { color: red }"},
        // However the name is written: in any case, unquoted, escaped,
        // with blanks around it.
        {"@font-face{font-family:space   GROTESK;src:local(x)}p{}", "p{}"},
        {"@FONT-FACE { font-family: ' Space Grotesk ' }", ""},
        {"@font-face { font-family: Sp\\61 ce\\ Grotesk }", ""},
        {"@font-fac\\65 { font-family: Menlo }", ""},
        // Wherever the rule stands.
        {"@media all { @font-face { font-family: -apple-system } }", "@media all { }"},
        {"--> @font-face { font-family: 'SF Mono' }", ""},
        {"@supports (x: y) { @layer a { @font-face { src: local(x); font-family: Consolas } } }",
         "@supports (x: y) { @layer a { } }"},
        // The generic families and the engine's names for them.
        {"@font-face { font-family: \"sans-serif\" }", ""},
        {"@font-face { font-family: monospace }", ""},
        {"@font-face { font-family: -webkit-sans-serif }", ""},
        {"@font-face { font-family: \"-WebKit-Monospace\" }", ""},
        {"@font-face { font-family: Mine; font-family: BlinkMacSystemFont }", ""},
        // Faces of other families, and rules naming the program's families, stay.
        {"@font-face { font-family: Mine; src: local(\"DejaVu Sans\") }",
         "@font-face { font-family: Mine; src: local(\"DejaVu Sans\") }"},
        {"@font-face { font-family: \"Space Grotesk Two\" }", "@font-face { font-family: \"Space Grotesk Two\" }"},
        {"p { font-family: 'Space Grotesk', monospace }", "p { font-family: 'Space Grotesk', monospace }"},
        {"@font-palette-values --x { font-family: Menlo }", "@font-palette-values --x { font-family: Menlo }"},
    });
}

TEST(DocumentStyleFilter, AddressesAreReadAsAURLParserReadsThem)
{
    const struct
    {
        const char *address;
        bool allowed;
    } cases[] = {
        {"pic.png", true},          {"./a:b.png", true},          {"#x", true},
        {"", true},                 {"/root.png", true},          {"data:image/png,x", true},
        {"DATA:x", true},           {"tallowpress://host/a", true}, {"http://x", false},
        {" https://x", false},      {"//x/y", false},             {"\\\\x\\y", false},
        {"/\\x", false},            {"h\nttp://x", false},        {"ftp://x", false},
        {"file:///etc/passwd", false}, {"javascript:x", false},   {"a b:c", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DocumentStyleFilter::isAllowedAddress(QString::fromUtf8(c.address)), c.allowed) << c.address;
}

TEST(CssTokenizer, ReadsTokensAsABrowserDoes)
{
    using CssTokenizer::Kind;
    // Writes the tokens as one line of text, so that a row can be compared as a string. Names and
    // strings appear with their escapes already decoded.
    const auto kinds = [](const char *css) {
        std::string out;
        for (const CssTokenizer::Token &t : CssTokenizer::tokenize(QString::fromUtf8(css))) {
            // There is no default case: a kind added to the tokenizer needs its own line here, or
            // its tokens vanish from the text unnoticed.
            switch (t.kind) {
            case Kind::whitespace: out += "_"; break;
            case Kind::ident: out += "ident(" + t.value.toStdString() + ")"; break;
            case Kind::function: out += "fn(" + t.value.toStdString() + ")"; break;
            case Kind::atKeyword: out += "@(" + t.value.toStdString() + ")"; break;
            case Kind::hash: out += "#(" + t.value.toStdString() + ")"; break;
            case Kind::string: out += "str(" + t.value.toStdString() + ")"; break;
            case Kind::badString: out += "badstr"; break;
            case Kind::url: out += "url(" + t.value.toStdString() + ")"; break;
            case Kind::badUrl: out += "badurl"; break;
            // The label tells how the number was written, the digits what it is worth: "+.5e1" is
            // 5 but not an integer, so it prints as num(5), while "-5" prints as int(-5).
            case Kind::number: out += (t.integer ? "int(" : "num(") + std::to_string(int(t.number)) + ")"; break;
            case Kind::percentage: out += "%"; break;
            case Kind::dimension: out += "dim(" + t.value.toStdString() + ")"; break;
            // Quoted to keep a stray character apart from the punctuation that has a kind of its
            // own.
            case Kind::delim: out += "'" + t.value.toStdString() + "'"; break;
            case Kind::cdo: out += "<!--"; break;
            case Kind::cdc: out += "-->"; break;
            case Kind::colon: out += ":"; break;
            case Kind::semicolon: out += ";"; break;
            case Kind::comma: out += ","; break;
            case Kind::openSquare: out += "["; break;
            case Kind::closeSquare: out += "]"; break;
            case Kind::openParen: out += "("; break;
            case Kind::closeParen: out += ")"; break;
            case Kind::openCurly: out += "{"; break;
            case Kind::closeCurly: out += "}"; break;
            }
        }
        return out;
    };
    // One white space after a hex escape belongs to the escape, and "\r\n" counts as one:
    // "f\69\r\nxed" is a single name, but with two line breaks the second splits it. "1e" has no
    // digits after the e, so e is its unit. In the row with "c, the line break ends the string as
    // a bad one, d becomes a name, and the last quote opens an empty string that the end of the
    // text closes.
    const struct
    {
        const char *css;
        const char *tokens;
    } cases[] = {
        {"a/**/b", "ident(a)ident(b)"},
        {"f\\69 xed", "ident(fixed)"},
        {"f\\69\r\nxed", "ident(fixed)"},
        {"f\\69\n\nxed", "ident(fi)_ident(xed)"},
        {"\\", "ident(\xef\xbf\xbd)"},
        {"-->--x -5 +.5e1 1e 7px 50%", "-->ident(--x)_int(-5)_num(5)_dim(e)_dim(px)_%"},
        {"url( a b )", "badurl"},
        {"url(a\\)b) url( 'c' )", "url(a)b)_fn(url)_str(c)_)"},
        {"'a\\\nb' \"c\nd\"", "str(ab)_badstr_ident(d)str()"},
        {"#-x #1 # @-a @1", "#(-x)_#(1)_'#'_@(-a)_'@'int(1)"},
        {"<!-- x\\\n", "<!--_ident(x)'\\'_"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kinds(c.css), c.tokens) << c.css;
}
