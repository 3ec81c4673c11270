#include "HighlightingPassRequests.h"

#include "editor/HighlightingPass.h"

#include "document/CodeLanguage.h"
#include "platform/CodeHighlighter.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace HighlightingPass;

namespace {

const char *const corpusPart = R"md(## Part

Words with *emphasis*, **strong**, `code` and a [link](https://example.com/a) #a1b2c3.

- item
- [ ] task

```python
def f(x):
    return x * 2  # twice
```

> quoted _text_

| a | b |
|---|---|
| 1 | 2 |

)md";

QString corpus(int parts)
{
    return QString::fromUtf8(corpusPart).repeated(parts);
}

// The colours a result gives, style numbers resolved.
struct Colours
{
    QVector<std::tuple<int, int, Style>> runs;
    QVector<HexColorSwatches::Swatch> swatches;
    std::optional<QColor> typingColor;
    bool valid = false;
    bool operator==(const Colours &) const = default;
};

Colours coloursOf(const Result &result)
{
    Colours colours{{}, result.swatches, result.typingColor, result.valid};
    for (const StyledRun &run : result.runs)
        colours.runs << std::tuple{run.start, run.length, result.styles[run.style]};
    return colours;
}

std::string firstDifference(const Colours &a, const Colours &b)
{
    for (qsizetype i = 0; i < std::min(a.runs.size(), b.runs.size()); ++i) {
        if (!(a.runs[i] == b.runs[i]))
            return "run " + std::to_string(i) + " at " + std::to_string(std::get<0>(a.runs[i])) + "/"
                   + std::to_string(std::get<0>(b.runs[i]));
    }
    return "runs " + std::to_string(a.runs.size()) + "/" + std::to_string(b.runs.size()) + ", swatches "
           + std::to_string(a.swatches.size()) + "/" + std::to_string(b.swatches.size());
}

// The real highlighter, chunk by chunk, counting what it is asked to colour.
class ChunkedHighlighter
{
public:
    ChunkedHighlighter() : m_highlighter(CodeHighlighter::create())
    {
        if (m_highlighter)
            m_highlighter->setTheme(QStringLiteral("atom-one-dark"));
    }

    bool isValid() const { return m_highlighter != nullptr; }
    CodeHighlighter &highlighter() { return *m_highlighter; }
    qint64 documentCharacters() const { return m_documentCharacters; }

    Result run(const Request &request)
    {
        const Highlight code = [this](const QString &text, const QString &language) {
            return m_highlighter->highlight(text, language);
        };
        const HighlightChunk document = [this](const QString &text, const QString &language, const QString &state) {
            m_documentCharacters += text.size();
            return m_highlighter->highlightChunk(text, language, state);
        };
        return HighlightingPass::run(request, code, document, normalizeCodeLanguage);
    }

private:
    std::unique_ptr<CodeHighlighter> m_highlighter;
    qint64 m_documentCharacters = 0;
};

// The document highlighter's runs the chunks of a result give, joined.
QVector<HighlightRun> documentRuns(const Result &result)
{
    QVector<HighlightRun> runs;
    for (const DocumentChunk &chunk : result.chunks) {
        for (HighlightRun run : chunk.runs) {
            run.start += chunk.start;
            if (!runs.isEmpty() && runs.last().end() == run.start && runs.last().sameLookAs(run))
                runs.last().length += run.length;
            else
                runs << run;
        }
    }
    return runs;
}

} // namespace

// Random edits of every kind, each pass built on the one before and checked
// against a pass over the whole text without one: the same colours every
// time, the document highlighter's colours those of one highlight of the whole
// text, and far less of the text highlighted again than there is.
TEST(HighlightingPassEditTest, PassAfterAnEditColoursAsAWholePass)
{
    ChunkedHighlighter highlighter;
    ASSERT_TRUE(highlighter.isValid());
    const QStringList pastes{
        QStringLiteral("\nA pasted paragraph with *emphasis*.\n\n"),
        QStringLiteral("\n- pasted item\n- another\n\n"),
        QStringLiteral("\n```\n"), // opens or closes a fence
        QStringLiteral("\n```js\nlet a = 1;\n```\n\n"),
        QStringLiteral("\n````\n"),
        QStringLiteral("_"), // emphasis highlight.js carries across paragraphs
        QStringLiteral("<!-- open "),
        QStringLiteral(" close -->"),
        QStringLiteral("[a link\n\nacross](x)"),
        QStringLiteral("\n\n"),
        QStringLiteral("#336699 "),
    };
    const QString typed = QStringLiteral("ab #*_`[]()<>!-|~\"=\n\n ");
    QRandomGenerator random(2212);
    const QString start = corpus(24);
    QString text = start;
    std::shared_ptr<const Result> previous[2];
    qint64 documentCharacters = 0;
    int passes = 0;
    for (int step = 0; step < 240; ++step) {
        // Where the text changes, as the editor follows it: the passes with
        // the palette are told, the others find it themselves.
        std::optional<TextRange> changed;
        if (step % 80 == 0)
            text = start;
        const int kind = random.bounded(12);
        // Mostly near the end, where typing happens; anywhere otherwise.
        const qsizetype at = kind < 4 ? text.size() - random.bounded(std::min<qsizetype>(text.size(), 200) + 1)
                                      : random.bounded(text.size() + 1);
        if (kind < 6) {
            text.insert(at, typed.at(random.bounded(typed.size())));
            changed = TextRange{int(at), 1};
        } else if (kind < 8) {
            text.remove(at, 1 + random.bounded(kind == 7 ? 60 : 2));
            changed = TextRange{int(std::min(at, text.size())), 0};
        } else if (kind < 11) {
            const QString &paste = pastes.at(random.bounded(pastes.size()));
            text.insert(at, paste);
            changed = TextRange{int(at), int(paste.size())};
        } else {
            // Another language for a code block.
            const qsizetype fence = text.indexOf(QStringLiteral("```python"), at);
            const QString language = random.bounded(2) ? QStringLiteral("bash") : QStringLiteral("pythonx");
            if (fence >= 0)
                text.replace(fence + 3, 6, language);
            changed = fence >= 0 ? TextRange{int(fence + 3), int(language.size())} : TextRange{0, 0};
        }
        if (step % 80 == 0)
            changed.reset();
        for (const bool palette : {true, false}) {
            // Swatches that collapse by the caret with the highlighter's own
            // colours, whole ones with the palette.
            Request whole = passRequestFor(text, palette);
            whole.inSections = false;
            whole.collapseHexColors = !palette;
            const Result expected = highlighter.run(whole);
            std::shared_ptr<const Result> &last = previous[palette];
            const qint64 before = highlighter.documentCharacters();
            const bool builtOn = last != nullptr;
            // With the palette the request is the last pass's only holder, as
            // in the editor (the pass takes its lists over); without, the
            // last pass is shared and copied from.
            Request request = passRequestFor(text, palette, palette ? std::exchange(last, nullptr) : last);
            request.collapseHexColors = !palette;
            if (palette)
                request.changed = changed;
            auto result = std::make_shared<const Result>(highlighter.run(request));
            if (builtOn) {
                documentCharacters += highlighter.documentCharacters() - before;
                ++passes;
            }
            const Colours got = coloursOf(*result);
            const Colours want = coloursOf(expected);
            ASSERT_TRUE(got == want) << "edit " << step << (palette ? " (palette): " : ": ")
                                     << firstDifference(got, want);
            if (step % 20 == 0 && palette) {
                const auto wholeText = highlighter.highlighter().highlight(text, QStringLiteral("markdown"));
                ASSERT_TRUE(wholeText.has_value());
                EXPECT_EQ(documentRuns(*result), wholeText->runs) << "edit " << step;
            }
            last = result;
        }
    }
    EXPECT_LT(documentCharacters / passes, start.size() / 4);
}

// Keys typed one after another in one paragraph of a long text, each pass
// built on the last, as in the editor: each highlights about that paragraph
// again, not the whole stretch of text around it that the first pass took in
// one piece, and the colours stay those of a pass over the whole text.
TEST(HighlightingPassEditTest, TypingInAParagraphHighlightsAboutThatParagraph)
{
    ChunkedHighlighter highlighter;
    ASSERT_TRUE(highlighter.isValid());
    QString text = corpus(120);
    auto last = std::make_shared<const Result>(highlighter.run(passRequestFor(text, true)));
    const QString word = QStringLiteral("Words with");
    for (const qsizetype part : {30, 70, 119}) {
        qsizetype at = text.indexOf(word, part * qsizetype(std::strlen(corpusPart))) + word.size();
        const qint64 before = highlighter.documentCharacters();
        const int keys = 40;
        for (int key = 0; key < keys; ++key) {
            text.insert(at++, key % 6 == 5 ? QLatin1Char(' ') : QLatin1Char('x'));
            last = std::make_shared<const Result>(
                highlighter.run(passRequestFor(text, true, std::exchange(last, nullptr))));
        }
        EXPECT_LT((highlighter.documentCharacters() - before) / keys, 250) << "part " << part;
        Request whole = passRequestFor(text, true);
        whole.inSections = false;
        ASSERT_TRUE(coloursOf(*last) == coloursOf(highlighter.run(whole))) << "part " << part;
    }
}

// A collapsed colour code opens where the caret is, also far from the edit:
// the code the caret left closes and the one it entered opens, as in a pass
// over the whole text.
TEST(HighlightingPassEditTest, CollapsedCodesFollowTheCaretFarFromTheEdit)
{
    ChunkedHighlighter highlighter;
    ASSERT_TRUE(highlighter.isValid());
    const QString start = corpus(60);
    const qsizetype partSize = qsizetype(std::strlen(corpusPart));
    const auto codeIn = [&](int part) { return int(start.indexOf(QStringLiteral("#a1b2c3"), part * partSize)) + 2; };
    const int edit = int(40 * partSize + 10);
    struct Case { const char *name; int caretBefore; int caretAfter; };
    const Case cases[] = {
        {"the caret leaves a code for the edit", codeIn(5), edit + 1},
        {"the caret goes into a code away from the edit", edit, codeIn(20)},
        {"the caret goes into a code after the edit", edit, codeIn(55) + 1},
    };
    for (const Case &c : cases) {
        Request first = passRequestFor(start, true);
        first.caret = c.caretBefore;
        auto last = std::make_shared<const Result>(highlighter.run(first));
        QString text = start;
        text.insert(edit, QLatin1Char('x'));
        Request next = passRequestFor(text, true, std::exchange(last, nullptr));
        next.caret = c.caretAfter;
        next.changed = TextRange{edit, 1};
        const Result built = highlighter.run(next);
        Request whole = passRequestFor(text, true);
        whole.caret = c.caretAfter;
        whole.inSections = false;
        EXPECT_EQ(built.swatches, highlighter.run(whole).swatches) << c.name;
    }
}

// Edits whose colours reach far beyond them, each from a text before to one
// after: the pass built on the last one follows them all the way, as a whole
// pass does, and they do change the colours at the end of the text.
TEST(HighlightingPassEditTest, EditsThatColourFarAwayColourAsAWholePass)
{
    ChunkedHighlighter highlighter;
    ASSERT_TRUE(highlighter.isValid());
    QString prose;
    for (int i = 0; i < 40; ++i)
        prose += QStringLiteral("Words with *emphasis* and `code`, a [link](https://example.com) and more.\n\n");
    QString python;
    for (int i = 0; i < 60; ++i)
        python += QStringLiteral("def f%1(x):\n    return \"text\" + x  # note\n\n").arg(i);
    // A fence pairs only with a later one: the last block's opening fence.
    const QString last = QStringLiteral("```js\nlet a = 1;\n```\n");
    struct Case
    {
        const char *name;
        QString before;
        QString after;
        bool far; // whether the colours at the end change
    };
    const Case cases[] = {
        {"a fence opened", prose + last, QStringLiteral("```\n") + prose + last, true},
        {"a fence closed", QStringLiteral("```\n") + prose + last, QStringLiteral("```\nx\n```\n") + prose + last, true},
        {"a code block's language", QStringLiteral("```python\n") + python + QStringLiteral("```\n"),
         QStringLiteral("```bash\n") + python + QStringLiteral("```\n"), true},
        {"a carriage return typed", prose, QStringLiteral("\r") + prose, false},
        {"an emphasis left open", prose, QStringLiteral("_a ") + prose, false},
        {"a comment left open", prose, QStringLiteral("<!-- ") + prose, false},
    };
    const auto styleAt = [](const Result &result, int position) {
        for (const StyledRun &run : result.runs) {
            if (position >= run.start && position < run.start + run.length)
                return result.styles[run.style];
        }
        return Style();
    };
    // Whether the second half of the text looks different after the edit.
    const auto changedFar = [&](const Result &before, const Result &after) {
        const int shift = int(after.text.size() - before.text.size());
        for (int position = int(after.text.size()) / 2; position < after.text.size(); ++position) {
            if (!(styleAt(after, position) == styleAt(before, position - shift)))
                return true;
        }
        return false;
    };
    for (const bool palette : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (palette ? " (palette)" : ""));
            const auto before = std::make_shared<const Result>(highlighter.run(passRequestFor(c.before, palette)));
            const Result result = highlighter.run(passRequestFor(c.after, palette, before));
            Request whole = passRequestFor(c.after, palette);
            whole.inSections = false;
            const Result expected = highlighter.run(whole);
            const Colours got = coloursOf(result);
            const Colours want = coloursOf(expected);
            EXPECT_TRUE(got == want) << firstDifference(got, want);
            if (c.far)
                EXPECT_TRUE(changedFar(*before, expected));
        }
    }
}

// A previous pass in another language is not built on.
TEST(HighlightingPassEditTest, AnotherLanguageColoursWhole)
{
    ChunkedHighlighter highlighter;
    ASSERT_TRUE(highlighter.isValid());
    const QString text = corpus(4);
    const auto markdown = std::make_shared<const Result>(highlighter.run(passRequestFor(text, false)));
    Request python = passRequestFor(text, false, markdown);
    python.language = QStringLiteral("python");
    Request whole = passRequestFor(text, false);
    whole.language = QStringLiteral("python");
    EXPECT_TRUE(coloursOf(highlighter.run(python)) == coloursOf(highlighter.run(whole)));
}
