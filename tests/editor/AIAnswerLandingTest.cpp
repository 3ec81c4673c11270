#include "editor/AIAnswerLanding.h"

#include "QStringPrinter.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

// The note after an answer arrived in `pieces` at `selection`, as the editor
// makes the edits. Taking out what the answer put in and putting back what it
// replaced gives the note back byte for byte, as the undo pill does.
QString landed(const QString &text, TextRange selection, const QStringList &pieces)
{
    AIAnswerLanding landing(text, selection);
    QString note = text;
    const auto apply = [&note](const QList<AIAnswerLanding::Edit> &edits) {
        for (const AIAnswerLanding::Edit &edit : edits)
            note.replace(edit.range.location, edit.range.length, edit.text);
    };
    for (const QString &piece : pieces)
        apply(landing.take(piece));
    apply(landing.finish());
    const TextRange put = landing.landed();
    const TextRange replaced = landing.replaced();
    EXPECT_EQ(QString(note).replace(put.location, put.length, text.mid(replaced.location, replaced.length)), text);
    if (put.length > 0) {
        EXPECT_GE(landing.caret(), put.location);
        EXPECT_LE(landing.caret(), put.end());
    }
    return note;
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
        {"caret inside a line, before a space", QStringLiteral("abc def"), {3, 0}, {QStringLiteral("X")},
         QStringLiteral("abc\n\nX\n\ndef")},
        {"caret inside a line, after a space", QStringLiteral("abc  def"), {5, 0}, {QStringLiteral("X")},
         QStringLiteral("abc\n\nX\n\ndef")},
        {"caret after a line's indentation", QStringLiteral("a\n\n    code\n"), {7, 0}, {QStringLiteral("X")},
         QStringLiteral("a\n\nX\n\n    code\n")},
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
        {"a one-line answer in place of a selection, as it comes", QStringLiteral("Keep this. OLD. Keep that."),
         {11, 4}, {QStringLiteral(" New"), QStringLiteral(" part.\n")},
         QStringLiteral("Keep this.  New part. Keep that.")},
        {"a one-line answer in place of whole lines ends as they did", QStringLiteral("a\nold line\n\nb"), {2, 10},
         {QStringLiteral("new line")}, QStringLiteral("a\nnew line\n\nb")},
        {"a code block in place of a selection inside a line",
         QStringLiteral("Keep this start. REPLACE THIS PART. Keep this end."), {17, 18},
         {QStringLiteral("```python\nprint(1)\n```\n")},
         QStringLiteral("Keep this start.\n\n```python\nprint(1)\n```\n\nKeep this end.")},
        {"paragraphs in place of a selection: the first line break moves them",
         QStringLiteral("Keep this start. REPLACE THIS PART. Keep this end."), {17, 18},
         {QStringLiteral("  One para"), QStringLiteral("graph.\n\n- one\n"), QStringLiteral("- two\n")},
         QStringLiteral("Keep this start.\n\nOne paragraph.\n\n- one\n- two\n\nKeep this end.")},
        {"an answer opening with a line break in place of a selection", QStringLiteral("one two three"), {4, 3},
         {QStringLiteral("\n```\nx")}, QStringLiteral("one\n\n```\nx\n```\n\nthree")},
        {"a fence line alone in place of a selection", QStringLiteral("one two"), {4, 3}, {QStringLiteral("```")},
         QStringLiteral("one\n\n```\n```\n")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(landed(c.text, c.selection, c.pieces), c.expected);
    }
}
