#include "editor/AIAnswerLanding.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The note after an answer arrived in `pieces` at `selection`, as the editor
// makes the edits: the first typed text with the separators, the rest after it.
QString landed(const QString &text, TextRange selection, const QStringList &pieces)
{
    AIAnswerLanding landing(text, selection);
    QString typed;
    for (const QString &piece : pieces)
        typed += landing.take(piece);
    typed += landing.finish();
    if (typed.isEmpty())
        return text;
    const TextRange target = landing.target();
    return text.left(target.location) + landing.before() + typed + landing.after() + text.mid(target.end());
}

} // namespace

TEST(AIAnswerLandingTest, AnswersLandOnLinesOfTheirOwnOutsideTheFrontMatterWithFencesClosed)
{
    struct Case {
        const char *what;
        QString text;
        TextRange selection;
        QStringList pieces;
        QString expected;
    };
    const Case cases[] = {
        {"caret at the start of front matter", QStringLiteral("---\ntitle: A\n---\n# Body\n"), {0, 0},
         {QStringLiteral("\n\n## Summary\n"), QStringLiteral("- one\n")},
         QStringLiteral("---\ntitle: A\n---\n\n## Summary\n- one\n\n# Body\n")},
        {"caret inside front matter, nothing after it", QStringLiteral("---\na: 1\n---"), {5, 0}, {QStringLiteral("Hi")},
         QStringLiteral("---\na: 1\n---\n\nHi")},
        {"caret inside a line", QStringLiteral("abc def"), {3, 0}, {QStringLiteral("X")},
         QStringLiteral("abc\n\nX\n\n def")},
        {"caret after a line's feed, at the end", QStringLiteral("para\n"), {5, 0}, {QStringLiteral("Answer\n")},
         QStringLiteral("para\n\nAnswer\n")},
        {"caret between blank lines", QStringLiteral("a\n\n\n\nb"), {3, 0}, {QStringLiteral("\nX\n\n")},
         QStringLiteral("a\n\nX\n\nb")},
        {"empty note", QString(), {0, 0}, {QStringLiteral("\n\n# T"), QStringLiteral("itle\n")}, QStringLiteral("# Title\n")},
        {"white space only", QStringLiteral("ab"), {1, 0}, {QStringLiteral("\n"), QStringLiteral("  \n")}, QStringLiteral("ab")},
        {"cut inside a fence", QStringLiteral("Intro\n\nOutro"), {7, 0},
         {QStringLiteral("Code:\n\n```python\nprint(1)\n")},
         QStringLiteral("Intro\n\nCode:\n\n```python\nprint(1)\n```\n\nOutro")},
        {"cut on the fence line itself, at the end", QStringLiteral("Intro"), {5, 0}, {QStringLiteral("~~~~ sh")},
         QStringLiteral("Intro\n\n~~~~ sh\n~~~~\n")},
        {"a shorter or other fence does not close", QString(), {0, 0}, {QStringLiteral("````\n```\n~~~\nx")},
         QStringLiteral("````\n```\n~~~\nx\n````\n")},
        {"an indented fence in a list", QString(), {0, 0}, {QStringLiteral("1. Run\n   ```sh\n   make\n")},
         QStringLiteral("1. Run\n   ```sh\n   make\n   ```\n")},
        {"closed fences and inline code stay", QStringLiteral("z"), {0, 0},
         {QStringLiteral("```\na\n```\nuse ```x``` here")}, QStringLiteral("```\na\n```\nuse ```x``` here\n\nz")},
        {"in place of a selection, as it comes", QStringLiteral("one two three"), {4, 3}, {QStringLiteral("\n```\nx")},
         QStringLiteral("one \n```\nx\n``` three")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(landed(c.text, c.selection, c.pieces), c.expected);
    }
}
