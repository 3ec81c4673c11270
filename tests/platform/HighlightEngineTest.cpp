#include "platform/HighlightEngine.h"
#include "platform/HighlightMarkup.h"
#include "platform/HighlightPass.h"
#include "platform/HighlightThemeCatalog.h"
#include "platform/Resources.h"

#include <QtConcurrent/QtConcurrentRun>

#include <QSet>

#include <gtest/gtest.h>

namespace {

HighlightScript bundledScript()
{
    return HighlightScript(QString::fromUtf8(
        Resources::read(QStringLiteral("highlight.min"), QStringLiteral("js"), QStringLiteral("highlight"))));
}

std::unique_ptr<HighlightEngine> startEngine()
{
    return HighlightEngine::start(bundledScript().source);
}

// A long text whose multi-line constructs cross many chunk boundaries.
QString longText(const QString &language)
{
    QString text;
    for (int i = 0; text.size() < 40000; ++i) {
        if (language == u"python") {
            text += QStringLiteral("def f%1(x):\n    \"\"\"Doc string\n\n    that spans a blank line.\n\n    \"\"\"\n"
                                   "    return x + %1  # comment\n\n").arg(i);
            if (i % 7 == 0)
                text += QString(QStringLiteral("s = '''")) + QString(1500, u'q') + QStringLiteral("\n\n'''\n");
        } else {
            text += QStringLiteral("# Heading %1\n\nSome *emphasis* and **bold** with [a link](http://x/%1).\n\n"
                                   "```python\ndef g():\n\n    return %1\n```\n\n- item\n- [ ] task\n\n"
                                   "> quote\n\n").arg(i);
            if (i % 5 == 0)
                text += QStringLiteral("```\n") + QString(1500, u'c') + QStringLiteral("\n\nmore code\n```\n\n");
        }
    }
    return text;
}

// The coloured text as highlight.js gives it for the text in one piece.
HighlightedText wholeText(HighlightEngine &engine, const HighlightTheme &theme, const QString &code,
                          const QString &language)
{
    const auto html = engine.highlightHtml(code, language);
    EXPECT_TRUE(html.has_value());
    const auto scopes = readHighlightMarkup(html.value_or(QString()));
    EXPECT_TRUE(scopes.has_value());
    return theme.apply(scopes.value_or(HighlightScopes()));
}

TEST(HighlightPass, ChunksGiveTheColoursOfTheWholeText)
{
    auto engine = startEngine();
    ASSERT_NE(engine, nullptr);
    const HighlightScript script = bundledScript();
    const HighlightTheme theme = *HighlightThemeCatalog::load(QStringLiteral("atom-one-dark"));
    for (const QString language : {QStringLiteral("markdown"), QStringLiteral("python")}) {
        const QString text = longText(language);
        const HighlightedText whole = wholeText(*engine, theme, text, language);
        const auto chunked = HighlightPass::highlight(script, text, language);
        ASSERT_TRUE(chunked.has_value());
        EXPECT_TRUE(theme.apply(*chunked) == whole) << language.toStdString();
        // Again on another thread, from the chunks this one left in the cache.
        const auto elsewhere = QtConcurrent::run([&] { return HighlightPass::highlight(script, text, language); }).result();
        ASSERT_TRUE(elsewhere.has_value());
        EXPECT_TRUE(theme.apply(*elsewhere) == whole) << language.toStdString();
    }
}

TEST(HighlightPass, EditedTextIsNotServedFromTheCache)
{
    auto engine = startEngine();
    ASSERT_NE(engine, nullptr);
    const HighlightScript script = bundledScript();
    const HighlightTheme theme = *HighlightThemeCatalog::load(QStringLiteral("atom-one-dark"));
    const QString language = QStringLiteral("python");
    QString text = longText(language);
    ASSERT_TRUE(HighlightPass::highlight(script, text, language).has_value());
    // Opening a string in the middle changes the state of every chunk after it.
    text.insert(text.size() / 2, QStringLiteral("\nt = \"\"\"\n"));
    const auto edited = HighlightPass::highlight(script, text, language);
    ASSERT_TRUE(edited.has_value());
    EXPECT_TRUE(theme.apply(*edited) == wholeText(*engine, theme, text, language));
}

TEST(HighlightPass, UnknownLanguageGivesNothingEvenForEmptyText)
{
    const HighlightScript script = bundledScript();
    EXPECT_FALSE(HighlightPass::highlight(script, QString(), QStringLiteral("klingon")).has_value());
    EXPECT_FALSE(HighlightPass::highlight(script, longText(QStringLiteral("python")), QStringLiteral("klingon")).has_value());
}

TEST(HighlightPass, ChunkBoundaries)
{
    // Paragraphs: a chunk ends after the first marked blank line past the minimum.
    QString text;
    for (int i = 0; i < 200; ++i)
        text += QStringLiteral("p%1\n\n").arg(i);
    for (const int start : {0, 5, 37}) {
        for (const int minimum : {1, 20, 60}) {
            const qsizetype end = HighlightPass::chunkEnd(text, start, minimum, 4000);
            ASSERT_LT(end, text.size());
            EXPECT_EQ(text.mid(end - 1, 2), QStringLiteral("\n\n"));
            EXPECT_GE(end - 1, start + minimum);
            EXPECT_TRUE(HighlightPass::cutMarked(text, end - 1));
            for (qsizetype blank = text.indexOf(QStringLiteral("\n\n"), start + minimum); blank < end - 1;
                 blank = text.indexOf(QStringLiteral("\n\n"), blank + 1))
                EXPECT_FALSE(HighlightPass::cutMarked(text, blank)) << blank;
        }
    }
    struct Case { const char *text; int start, minimum, maximum, end; };
    const Case cases[] = {
        {"short", 0, 10, 20, 5},
        {"aaaa\nbbbb\ncccc\ndddd\n", 0, 2, 6, 10}, // no blank line: the first line end past the maximum
        {"aaaaaaaaaaaaaaaaaaaa", 0, 2, 6, 20},     // no line end at all
    };
    for (const Case &c : cases) {
        EXPECT_EQ(HighlightPass::chunkEnd(QString::fromLatin1(c.text), c.start, c.minimum, c.maximum), c.end)
            << c.text << " from " << c.start;
    }
}

// After an edit, chunking from the chunk it touched meets the chunks of the
// text before it again, whatever that text repeats: the chunks after are the
// same and come from the cache.
TEST(HighlightPass, ChunksMeetTheOldOnesAfterAnEdit)
{
    QString text;
    for (int i = 0; text.size() < 60000; ++i)
        text += QStringLiteral("## Part %1\n\nWords *here*.\n\n- item\n- item %1\n\n").arg(i);
    const auto starts = [](const QString &t) {
        QSet<qsizetype> set;
        for (qsizetype start = 0; start < t.size(); start = HighlightPass::nextChunkEnd(t, start))
            set.insert(start);
        return set;
    };
    const QSet<qsizetype> before = starts(text);
    for (int edit = 0; edit < 40; ++edit) {
        QString edited = text;
        const qsizetype at = 1000 + edit * 977;
        edited.insert(at, QStringLiteral("x"));
        int met = 0;
        for (const qsizetype start : starts(edited))
            met += start > at && before.contains(start - 1);
        const auto after = std::count_if(before.cbegin(), before.cend(), [at](qsizetype start) { return start > at; });
        // All but the first few chunks after the edit are the old ones moved.
        EXPECT_GE(met, after - 4) << "edit at " << at;
    }
}

} // namespace
