#include "HighlightingPassRequests.h"

#include "editor/HighlightingPass.h"
#include "editor/HighlightingSections.h"

#include "document/CodeLanguage.h"
#include "platform/CodeHighlighter.h"

#include "RandomEdits.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace HighlightingPass;

namespace {

const char *const corpusSection = R"md(# Notes #tag

Some *emphasis*, **strong** text, `code`, a [link](https://example.com) and
a second line with ~~strike~~, &amp; and [[Wiki Note|alias]] and ![[embed]].

- first item
- [ ] open task
  - nested item #ff8800

1. one
2. two

> A quote
> over two lines.

| a | b |
|:--|--:|
| 1 | 2 |

```python
def f(x):

    return x * 2
```

````md
```js
let inner = 1;
```
````

<div style="color: #336699; margin: 0">
<span class="x">html</span> <!-- a comment -->
</div>

![image](https://example.com/a.png) and [pagebreak]

---

)md";

QString corpus(int sections)
{
    return QString::fromUtf8(corpusSection).repeated(sections);
}

// The first run where two results differ, for a readable failure.
std::string firstDifference(const Result &a, const Result &b)
{
    for (int i = 0; i < std::min(a.runs.size(), b.runs.size()); ++i) {
        const StyledRun &x = a.runs[i];
        const StyledRun &y = b.runs[i];
        if (x.start != y.start || x.length != y.length || !(a.styles[x.style] == b.styles[y.style]))
            return "run " + std::to_string(i) + " at " + std::to_string(x.start) + "/" + std::to_string(y.start);
    }
    return "run counts " + std::to_string(a.runs.size()) + "/" + std::to_string(b.runs.size());
}

bool sameColours(const Result &a, const Result &b)
{
    if (a.valid != b.valid || a.styles != b.styles || a.swatches != b.swatches || a.typingColor != b.typingColor
        || a.runs.size() != b.runs.size())
        return false;
    for (int i = 0; i < a.runs.size(); ++i) {
        if (a.runs[i].start != b.runs[i].start || a.runs[i].length != b.runs[i].length || a.runs[i].style != b.runs[i].style)
            return false;
    }
    return true;
}

std::unique_ptr<CodeHighlighter> darkHighlighter()
{
    std::unique_ptr<CodeHighlighter> highlighter = CodeHighlighter::create();
    if (highlighter)
        highlighter->setTheme(QStringLiteral("atom-one-dark"));
    return highlighter;
}

Highlight highlightWith(CodeHighlighter &highlighter)
{
    return [&highlighter](const QString &code, const QString &language) { return highlighter.highlight(code, language); };
}

} // namespace

// Random edits of every kind a user makes, each checked against a pass over
// the whole text as one section: the pass in sections, reusing the previous
// pass's, always gives the same colours, and reuses most sections.
TEST(HighlightingSectionsTest, RandomEditsGiveTheWholePassColours)
{
    const std::unique_ptr<CodeHighlighter> highlighter = darkHighlighter();
    ASSERT_NE(highlighter, nullptr);
    const Highlight highlight = highlightWith(*highlighter);
    const QStringList pastes{
        QStringLiteral("\nA pasted paragraph with *emphasis*.\n\n"),
        QStringLiteral("\n- pasted item\n- another\n\n"),
        QStringLiteral("\n```\n"),
        QStringLiteral("```js\n"),
        QStringLiteral("\n````\n"),
        QStringLiteral("**bold\nover lines**"),
        QStringLiteral("_emphasis\n\nacross a blank line_"),
        QStringLiteral("<div class=\"a\n\nb\">"),
        QStringLiteral("</div>"),
        QStringLiteral("<!-- open "),
        QStringLiteral(" close -->"),
        QStringLiteral("style=\"color:\n\nred\""),
        QStringLiteral("[a link\n\nacross](x)"),
        QStringLiteral("]("),
        QStringLiteral("\n| x | y |\n|---|---|\n| 1 | 2 |\n"),
        QStringLiteral("\n#\n\n"),
        QStringLiteral("\n-\n\n[x] "),
        QStringLiteral("\n***\n\n"),
        QStringLiteral("#a1b2c3 "),
        QStringLiteral("\n\n"),
    };
    const QString typed = QStringLiteral("ab #*_`[]()<>!-|~\"=\n\n\t ");
    QRandomGenerator random(22);
    QString text = corpus(4);
    // With the palette and with the highlighter's own colours (which show
    // the highlighter's state, such as emphasis left open further up).
    std::shared_ptr<const Result> previous[2];
    int sections = 0;
    int reused = 0;
    const int edits = 300;
    for (int step = 0; step < edits; ++step) {
        if (step % 60 == 0)
            text = corpus(4);
        applyRandomEdit(text, random, typed, pastes);
        for (const bool palette : {true, false}) {
            Request whole = passRequestFor(text, palette);
            whole.inSections = false;
            const Result expected = run(whole, highlight, normalizeCodeLanguage);
            std::shared_ptr<const Result> &last = previous[palette];
            auto result = std::make_shared<const Result>(run(passRequestFor(text, palette, last), highlight, normalizeCodeLanguage));
            ASSERT_TRUE(sameColours(*result, expected))
                << "edit " << step << (palette ? " (palette): " : ": ") << firstDifference(*result, expected);
            if (last) {
                for (const Section &section : result->sections) {
                    ++sections;
                    reused += std::any_of(last->sections.cbegin(), last->sections.cend(),
                                          [&](const Section &old) { return old.colours == section.colours; });
                }
            }
            last = result;
        }
    }
    // Most sections come from the previous pass.
    EXPECT_GE(reused, sections / 2);
}

// A section kept from the last pass is coloured again when the highlighter's
// colours over it changed, also from none to some (an unclosed fence further
// up makes the rest code) and back.
TEST(HighlightingSectionsTest, KeptSectionsFollowTheHighlightersColoursOverThem)
{
    const std::unique_ptr<CodeHighlighter> highlighter = darkHighlighter();
    ASSERT_NE(highlighter, nullptr);
    const Highlight highlight = highlightWith(*highlighter);
    const QStringList texts{QStringLiteral("intro\n\nplain words\n"), QStringLiteral("```intro\n\nplain words\n"),
                            QStringLiteral("intro\n\nplain words\n"), QStringLiteral("intro\n\nplain words")};
    for (const bool palette : {true, false}) {
        std::shared_ptr<const Result> last;
        for (const QString &text : texts) {
            SCOPED_TRACE(text.toStdString());
            Request whole = passRequestFor(text, palette);
            whole.inSections = false;
            const Result expected = run(whole, highlight, normalizeCodeLanguage);
            last = std::make_shared<const Result>(run(passRequestFor(text, palette, last), highlight, normalizeCodeLanguage));
            EXPECT_TRUE(sameColours(*last, expected)) << firstDifference(*last, expected);
        }
    }
}

// Where a text is cut into sections, and where it is not because a match can
// reach across the blank line.
TEST(HighlightingSectionsTest, CutsOnlyWhereNothingReachesAcross)
{
    struct Case
    {
        const char *text;
        QVector<int> ends;
    };
    const Case cases[] = {
        {"a\n\nb", {3, 4}},
        {"a\n\n\nb\n\nc", {4, 7, 8}},
        {"a\n\n  b", {6}}, // an indented line goes on with the one before
        {"```\na\n\nb\n```\n\nc", {14, 15}}, // inside a fenced block
        {"```\na\n\nb", {7, 8}}, // an unclosed fence pairs with none
        {"[a\n\nb](c)\n\nd", {11, 12}}, // an open "["
        {"[a](b\n\nc)\n\nd", {11, 12}}, // an open "]("
        {"a < b\n\nc", {7, 8}}, // "<" before a space opens no tag
        {"<div\n\nx>\n\ny", {10, 11}},
        {"<!-- a\n\nb -->\n\nc", {15, 16}},
        {"<!-->\n\nc", {8}}, // "-->" must follow "<!--"
        {"style=\"a\n\nb\"\n\nc", {14, 15}},
        {"#\n\nb", {4}}, // "#\n\nb" is a heading
        {"## \n  \n\nb", {9}},
        {"- \n\n[x]", {7}},
        {"---\n\nb", {6}}, // a rule's white space is painted to the last line end
        {"a\r\n\r\nb", {6}}, // other line ends: one section
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(HighlightingSections::sectionEnds(QString::fromUtf8(c.text)), c.ends);
    }
}
