/*
 * Runs CodeHighlighter over short snippets and checks the text, runs and colours it hands back, on
 * the test's own thread, on pool threads and in the background. One fixture makes a fresh
 * highlighter with a known dark theme before each test, so the expected colours hold and a theme
 * switched in one test does not reach the next. The other points Resources at a temporary folder
 * to see what happens when the script is missing or broken. Runs are positions into the returned
 * text, so the helpers look up a word's colour by its index.
 */
#include "platform/CodeHighlighter.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrent>

#include <gtest/gtest.h>

namespace {

// The colour of the run that holds the first occurrence of `word`.
std::string colourOf(const HighlightedText &coloured, const QString &word)
{
    // A word that is not in the text gives index -1, which lies before the first run, so the
    // caller gets "no run" and the comparison fails with a readable value.
    const int at = int(coloured.text.indexOf(word));
    for (const HighlightRun &run : coloured.runs) {
        if (at >= run.start && at < run.end())
            return run.foreground.name().toStdString();
    }
    return "no run";
}

// The runs must tile the text without gaps, overlaps or empty runs. Runs of length 3 and 5 over
// eight characters move next from 0 to 3 to 8, which must equal the size. Empty text with no runs
// passes too, as next stays 0.
void expectCoversText(const HighlightedText &coloured)
{
    int next = 0;
    for (const HighlightRun &run : coloured.runs) {
        EXPECT_EQ(run.start, next);
        EXPECT_GT(run.length, 0);
        EXPECT_TRUE(run.foreground.isValid());
        next = run.end();
    }
    EXPECT_EQ(next, coloured.text.size());
}

class CodeHighlighterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        highlighter = CodeHighlighter::create();
        // A fatal failure here makes GoogleTest skip the test body, so the tests can use the
        // pointer without checking it again.
        ASSERT_NE(highlighter, nullptr);
        ASSERT_TRUE(highlighter->setTheme(QStringLiteral("atom-one-dark")));
    }
    std::unique_ptr<CodeHighlighter> highlighter;
};

TEST_F(CodeHighlighterTest, ColoursTokensOfALanguage)
{
    // atom-one-dark: keywords #c678dd, strings #98c379, comments #5c6370, sections #e06c75.
    struct Case { const char *language, *code, *word, *colour; };
    // The word "f(" carries its parenthesis because a bare "f" would first be found at index 2,
    // inside "def"; "f(" is found at 4, where the function's name starts. The plaintext row shows
    // that "def" gets the ordinary text colour when the language has no keywords.
    const Case cases[] = {
        {"python", "def f():\n    return 'x'  # done\n", "def", "#c678dd"},
        {"python", "def f():\n    return 'x'  # done\n", "'x'", "#98c379"},
        {"python", "def f():\n    return 'x'  # done\n", "# done", "#5c6370"},
        {"python", "def f():\n    return 'x'  # done\n", "f(", "#61aeee"},
        {"markdown", "# Title\n\nSome *text*.\n", "Title", "#e06c75"},
        {"markdown", "# Title\n\nSome *text*.\n", "Some", "#abb2bf"},
        {"plaintext", "def x", "def", "#abb2bf"},
    };
    for (const Case &c : cases) {
        const auto coloured = highlighter->highlight(QString::fromUtf8(c.code), QString::fromLatin1(c.language));
        ASSERT_TRUE(coloured.has_value()) << c.language;
        EXPECT_EQ(coloured->text.toStdString(), c.code);
        expectCoversText(*coloured);
        EXPECT_EQ(colourOf(*coloured, QString::fromUtf8(c.word)), c.colour)
            << c.language << ": " << c.word;
    }
}

TEST_F(CodeHighlighterTest, KeepsEveryCharacter)
{
    // Each part could be lost on a way through markup: angle brackets and quotes need escaping, a
    // literal &amp; must not turn into a bare ampersand, and the emoji takes two UTF-16 units,
    // which run positions have to count as two. The carriage return, tab and final newline must
    // also survive.
    const QString code = QStringLiteral("const s = \"<a href='x'>&amp;</a>\"; // \U0001F600 é\r\nlet t = `${s}`;\t\n");
    const auto coloured = highlighter->highlight(code, QStringLiteral("javascript"));
    ASSERT_TRUE(coloured.has_value());
    EXPECT_EQ(coloured->text.toStdU16String(), code.toStdU16String());
    expectCoversText(*coloured);
}

TEST_F(CodeHighlighterTest, EmptyCodeHasNoRuns)
{
    const auto coloured = highlighter->highlight(QString(), QStringLiteral("python"));
    // Empty code in a known language is a success with nothing to colour, unlike an unknown
    // language, which gives no value at all.
    ASSERT_TRUE(coloured.has_value());
    EXPECT_TRUE(coloured->runs.isEmpty());
}

TEST_F(CodeHighlighterTest, UnknownLanguageGivesNothing)
{
    EXPECT_FALSE(highlighter->highlight(QStringLiteral("x"), QStringLiteral("no-such-language")).has_value());
    // An empty language name is treated like an unknown one: no language is guessed from the code.
    EXPECT_FALSE(highlighter->highlight(QStringLiteral("x"), QString()).has_value());
}

TEST_F(CodeHighlighterTest, ThemeSwitchesAndUnknownNamesKeepTheTheme)
{
    EXPECT_EQ(highlighter->themeBackground().name().toStdString(), "#282c34");
    EXPECT_TRUE(highlighter->setTheme(QStringLiteral("atom-one-light")));
    EXPECT_EQ(highlighter->themeBackground().name().toStdString(), "#fafafa");
    // A refused theme must leave the earlier one fully in force, so both the name and the colours
    // of a new highlight are checked after it.
    EXPECT_FALSE(highlighter->setTheme(QStringLiteral("no-such-theme")));
    EXPECT_EQ(highlighter->themeName().toStdString(), "atom-one-light");
    const auto coloured = highlighter->highlight(QStringLiteral("def f(): pass"), QStringLiteral("python"));
    ASSERT_TRUE(coloured.has_value());
    EXPECT_EQ(colourOf(*coloured, QStringLiteral("def")), "#a626a4");
}

TEST_F(CodeHighlighterTest, RunFontsDeriveFromTheCodeFont)
{
    QFont font(QStringLiteral("Monospace"), 17);
    highlighter->setCodeFont(font);
    // Only bold is set on this run, so the derived font must take its size from the code font and
    // stay upright.
    HighlightRun run;
    run.bold = true;
    const QFont derived = highlighter->fontFor(run);
    EXPECT_EQ(derived.pointSize(), 17);
    EXPECT_TRUE(derived.bold());
    EXPECT_FALSE(derived.italic());
}

TEST_F(CodeHighlighterTest, WorkerThreadsGiveTheSameResult)
{
    const QString code = QStringLiteral("fn main() { let x = 1; println!(\"{}\", x); }");
    const auto onMain = highlighter->highlight(code, QStringLiteral("rust"));
    ASSERT_TRUE(onMain.has_value());
    QList<int> jobs{1, 2, 3, 4};
    // The numbers in jobs only set how many calls are made. The call blocks until all of them are
    // done, so the lambda can hold code and the highlighter by reference.
    const QList<std::optional<HighlightedText>> results = QtConcurrent::blockingMapped(
        jobs, [&](int) { return highlighter->highlight(code, QStringLiteral("rust")); });
    for (const auto &result : results)
        EXPECT_EQ(result, onMain);
}

TEST_F(CodeHighlighterTest, BackgroundThreadGivesTheSameResult)
{
    const QString code = QStringLiteral("# Title\n\n```js\nlet x = 1;\n```\n");
    const auto here = highlighter->highlight(code, QStringLiteral("markdown"));
    // Started before the highlighter is destroyed, so the job may still be running when its
    // creator is gone.
    auto future = highlighter->highlightInBackground(code, QStringLiteral("markdown"));
    highlighter.reset(); // the job keeps what it needs
    future.waitForFinished();
    ASSERT_TRUE(here.has_value());
    EXPECT_EQ(future.result(), here);
}

class CodeHighlighterFailure : public ::testing::Test
{
protected:
    // The override outlives a single test, so it is cleared here; TearDown runs before the
    // fixture's members are destroyed, so the root never points at a folder already removed.
    void TearDown() override { Resources::setRootOverride({}); }
    QTemporaryDir dir;
};

TEST_F(CodeHighlighterFailure, MissingScriptGivesNoHighlighter)
{
    // The folder is empty, so the script cannot be found and create() itself fails.
    Resources::setRootOverride(dir.path());
    EXPECT_EQ(CodeHighlighter::create(), nullptr);
}

TEST_F(CodeHighlighterFailure, BrokenScriptGivesNoColours)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("highlight")));
    QFile script(dir.filePath(QStringLiteral("highlight/highlight.min.js")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // Not valid JavaScript. create() still succeeds with it, and the failure shows only when
    // highlight() returns no value.
    script.write("var hljs = function( {");
    // Closing writes out the buffered bytes, so the script is complete on disk before the
    // highlighter reads it.
    script.close();
    Resources::setRootOverride(dir.path());
    const auto highlighter = CodeHighlighter::create();
    ASSERT_NE(highlighter, nullptr);
    EXPECT_FALSE(highlighter->highlight(QStringLiteral("x = 1"), QStringLiteral("python")).has_value());
    EXPECT_FALSE(highlighter->setTheme(QStringLiteral("monokai")));
}

} // namespace
