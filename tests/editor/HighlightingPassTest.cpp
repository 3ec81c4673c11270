/*
 * Runs the colouring pass with a fake highlighter whose output is known in advance, so a colour in
 * the result can be traced either to the highlighter or to the pass's own Markdown rules. Most
 * tests build a request, run it, and look up the resolved style at chosen text positions. Grey and
 * red mark the highlighter's work, while palette colours mark the pass's. The fence finder is
 * tested directly, and the long-line test also supplies a chunk callback that records what the
 * pass hands over.
 */
#include "editor/HighlightingPass.h"

#include <gtest/gtest.h>

using namespace HighlightingPass;

namespace {

// A stand-in highlighter: every language colours all text grey, "bash" makes
// its first character red and bold; "broken" gives nothing.
std::optional<HighlightedText> fakeHighlight(const QString &code, const QString &language)
{
    // Empty code wins over "broken": it yields an empty highlighted text, while "broken" with some
    // code yields no value at all.
    if (language == QLatin1String("broken") || code.isEmpty())
        return code.isEmpty() ? std::optional<HighlightedText>(HighlightedText{}) : std::nullopt;
    HighlightedText result{code, {}};
    if (language == QLatin1String("bash")) {
        result.runs << HighlightRun{0, 1, QColor(Qt::red), QColor(), true, false};
        // Without this check, a one-character block would get a second run of length 0.
        if (code.size() > 1)
            result.runs << HighlightRun{1, int(code.size()) - 1, QColor(Qt::gray)};
    } else {
        result.runs << HighlightRun{0, int(code.size()), QColor(Qt::gray)};
    }
    return result;
}

// Lower-cases the name and maps "md" in any case to "markdown"; other names, known or not, pass
// through.
QString identityLanguage(const QString &language)
{
    return language.toLower() == QLatin1String("md") ? QStringLiteral("markdown") : language.toLower();
}

// The style at a code unit of a result (default style where no run covers it).
Style styleAt(const Result &result, int position)
{
    for (const StyledRun &run : result.runs) {
        // Runs are half-open: one with start 1 and length 3 covers positions 1 to 3. Its style is
        // an index into the result's style list.
        if (position >= run.start && position < run.start + run.length)
            return result.styles[run.style];
    }
    return {};
}

// Uses the overload without a chunk callback, and leaves the other request fields at their
// defaults.
Result runPass(const QString &text, std::optional<VeskThemeCSS::ColorPalette> palette, const QString &language = QStringLiteral("markdown"))
{
    Request request;
    request.text = text;
    request.language = language;
    request.palette = palette;
    return run(request, fakeHighlight, identityLanguage);
}

} // namespace

TEST(HighlightingPassTest, FindCodeBlocks)
{
    struct Case
    {
        const char *text;
        QStringList languages;
        QStringList codes;
    };
    // A closing fence must be at least as long as the opening one, so the four-backtick block
    // keeps the inner three-backtick fences as code. An unclosed fence, an indented opening fence
    // and the language "c++" give no block.
    const Case cases[] = {
        {"```js\nlet a\n```", {"js"}, {"let a"}},
        {"x\n```\nplain\n```\ny", {""}, {"plain"}},
        {"````md\n```js\ninner\n```\n````", {"md"}, {"```js\ninner\n```"}},
        {"```c++\nint a;\n```", {}, {}},
        {"```js\nnever closed", {}, {}},
        {" ```js\nindented\n```", {}, {}},
        {"```a\n1\n```\n```b\r\n2\r\n```", {"a", "b"}, {"1", "2"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        QStringList languages, codes;
        for (const CodeBlockInfo &block : findCodeBlocks(QString::fromUtf8(c.text))) {
            languages << block.language;
            codes << block.code;
            // The range must select exactly the code, without its last line end. In the last case
            // the second block is at 17 with length 1: the "2", without the "\r\n" on either side.
            EXPECT_EQ(QString::fromUtf8(c.text).mid(block.codeRange.location, block.codeRange.length), block.code);
        }
        EXPECT_EQ(languages, c.languages);
        EXPECT_EQ(codes, c.codes);
    }
}

TEST(HighlightingPassTest, PaletteThemeColoursMarkdownOverTheHighlighter)
{
    const auto &dark = VeskThemeCSS::ColorPalette::dark();
    const QString text = QStringLiteral("# Head\nplain\n```bash\n# x\n```\n```mermaid\ngraph\n```");
    const Result result = runPass(text, dark);
    ASSERT_TRUE(result.valid);
    EXPECT_EQ(result.typingColor, dark.text);
    EXPECT_EQ(styleAt(result, 0).foreground, dark.heading);
    EXPECT_TRUE(styleAt(result, 0).bold);
    // "# Head" and its line end take positions 0 to 6, so 8 is inside "plain".
    EXPECT_EQ(styleAt(result, 8).foreground, dark.text);
    // A "# x" inside the bash block is code: the highlighter's colours, no heading.
    const int bash = int(text.indexOf(QStringLiteral("# x")));
    EXPECT_EQ(styleAt(result, bash).foreground, QColor(Qt::red));
    EXPECT_EQ(styleAt(result, bash + 2).foreground, QColor(Qt::gray));
    EXPECT_FALSE(styleAt(result, bash + 2).bold);
    // A mermaid block keeps the plain code colour.
    EXPECT_EQ(styleAt(result, int(text.indexOf(QStringLiteral("graph")))).foreground, dark.code);
}

TEST(HighlightingPassTest, OtherThemesKeepTheHighlighterColours)
{
    const QString text = QStringLiteral("**b**\n```bash\necho\n```");
    const Result result = runPass(text, std::nullopt);
    ASSERT_TRUE(result.valid);
    // Position 0 is the first asterisk of "**b**": grey and not bold shows that no Markdown rule
    // ran without a palette.
    EXPECT_EQ(styleAt(result, 0).foreground, QColor(Qt::gray));
    EXPECT_FALSE(styleAt(result, 0).bold);
    const int echo = int(text.indexOf(QStringLiteral("echo")));
    EXPECT_EQ(styleAt(result, echo).foreground, QColor(Qt::red));
    EXPECT_TRUE(styleAt(result, echo).bold);
    EXPECT_EQ(styleAt(result, echo + 1).foreground, QColor(Qt::gray));
    EXPECT_EQ(result.typingColor, QColor(Qt::gray));
}

TEST(HighlightingPassTest, NonMarkdownLanguagesGetOnlyHighlighterColoursAndSwatches)
{
    const auto &light = VeskThemeCSS::ColorPalette::light();
    const Result result = runPass(QStringLiteral("# not a heading #fff"), light, QStringLiteral("python"));
    ASSERT_TRUE(result.valid);
    EXPECT_EQ(styleAt(result, 0).foreground, QColor(Qt::gray));
    EXPECT_EQ(result.typingColor, light.text);
    // Stops the test here if the list is empty, since first() needs an element. The 16 below is
    // the "#" of "#fff", after the 16 characters of "# not a heading ".
    ASSERT_EQ(result.swatches.size(), 1);
    EXPECT_EQ(result.swatches.first().start, 16);
}

TEST(HighlightingPassTest, NothingWhenTheHighlighterFailsOrTheTextIsEmpty)
{
    EXPECT_FALSE(runPass(QStringLiteral("text"), std::nullopt, QStringLiteral("broken")).valid);
    // The fake succeeds on empty text, so an invalid result here does not depend on a highlighter
    // failure.
    EXPECT_FALSE(runPass(QString(), VeskThemeCSS::ColorPalette::dark()).valid);
}

TEST(HighlightingPassTest, BoldFontOnlyWithTheSystemMonospacedFont)
{
    Request request;
    request.text = QStringLiteral("# Title");
    request.palette = VeskThemeCSS::ColorPalette::dark();
    // Without a bold font the heading loses its weight but must keep its colour.
    request.boldFontAvailable = false;
    const Result result = run(request, fakeHighlight, identityLanguage);
    EXPECT_FALSE(styleAt(result, 0).bold);
    EXPECT_EQ(styleAt(result, 0).foreground, VeskThemeCSS::ColorPalette::dark().heading);
}

// A line of tens of thousands of characters (a paragraph never broken, a data
// address) is left to the text colour: neither the document's highlighter nor
// the patterns run over it, while the sections around it keep their colours.
TEST(HighlightingPassTest, ALongLineIsLeftToTheTextColour)
{
    const auto &dark = VeskThemeCSS::ColorPalette::dark();
    QString longLine;
    // Each round adds 14 characters, so the loop ends at 12012, the first multiple of 14 above
    // 12000.
    while (longLine.size() <= 12000)
        longLine += QStringLiteral("word **bold** ");
    const QString text = QStringLiteral("# Head\n\n") + longLine + QStringLiteral("\n\n**after**\n");
    QStringList highlighted;
    // Records each chunk before colouring it. Dereferencing the fake's result relies on the
    // language not being "broken", the one case that gives no value.
    const HighlightChunk document = [&](const QString &chunk, const QString &language, const QString &) {
        highlighted << chunk;
        return std::optional<HighlightedChunk>(HighlightedChunk{*fakeHighlight(chunk, language), QString()});
    };
    Request request;
    request.text = text;
    request.palette = dark;
    const Result result = run(request, fakeHighlight, document, identityLanguage);
    ASSERT_TRUE(result.valid);
    for (const QString &chunk : std::as_const(highlighted))
        EXPECT_FALSE(chunk.contains(longLine)) << "the highlighter was handed the long line";
    const int start = int(text.indexOf(longLine));
    // These offsets hit the first "w", the first asterisk, the "b" of "bold" and the last
    // asterisk. All but the first would be bold if the patterns ran over this line.
    for (int at : {start, start + 5, start + 7, start + int(longLine.size()) - 2}) {
        EXPECT_EQ(styleAt(result, at).foreground, dark.text) << at;
        EXPECT_FALSE(styleAt(result, at).bold) << at;
    }
    EXPECT_EQ(styleAt(result, 0).foreground, dark.heading);
    EXPECT_TRUE(styleAt(result, int(text.indexOf(QStringLiteral("after")))).bold);
}
