#include "vault/embeddings/EmbeddingChunker.h"

#include <gtest/gtest.h>

using EmbeddingChunker::Piece;

namespace {

// n distinct words, "w1 w2 … wn".
QString words(int n, const QString &prefix = QStringLiteral("w"))
{
    QStringList list;
    for (int i = 1; i <= n; ++i)
        list.append(prefix + QString::number(i));
    return list.join(QLatin1Char(' '));
}

QStringList texts(const QList<Piece> &pieces)
{
    QStringList result;
    for (const Piece &piece : pieces)
        result.append(piece.text);
    return result;
}

const QString fifty = QString(50, QLatin1Char('x'));
const QString fortyNine = QString(49, QLatin1Char('x'));

} // namespace

TEST(EmbeddingChunkerTest, EstimatedTokensAreWordsTimesOnePointThree)
{
    EXPECT_EQ(EmbeddingChunker::estimatedTokens(words(154)), 200);
    EXPECT_EQ(EmbeddingChunker::estimatedTokens(words(155)), 201);
    EXPECT_EQ(EmbeddingChunker::estimatedTokens(QStringLiteral("  a\n\tb \u00A0c  ")), 3);
    EXPECT_EQ(EmbeddingChunker::estimatedTokens(QString()), 0);
}

TEST(EmbeddingChunkerTest, FrontMatterAndFencedCodeAreBlankedOut)
{
    struct Case
    {
        QString text;
        QStringList expected;
    };
    const Case cases[] = {
        // Only front matter: nothing.
        {QStringLiteral("---\ntitle: A very long title that would be enough text on its own\n---"), {}},
        // No closing "\n---": the whole text, opening line included.
        {QStringLiteral("---\n") + fifty, {QStringLiteral("---\n") + fifty + QLatin1Char('\n')}},
        // Characters after the closing hyphens stay in the body.
        {QStringLiteral("---\na: b\n---x ") + fifty, {QStringLiteral("x ") + fifty + QLatin1Char('\n')}},
        // Four backticks are closed only by four; the fence lines become blank.
        {QStringLiteral("````\n") + fifty + QStringLiteral("\n```\nstill code\n````\n") + fifty,
         {QStringLiteral("\n\n\n\n\n") + fifty + QLatin1Char('\n')}},
        // Three backticks are closed by three or more; indented fences count.
        {QStringLiteral("  \t```js\ncode\n\t````\n") + fifty, {QStringLiteral("\n\n\n") + fifty + QLatin1Char('\n')}},
        // An open fence runs to the end.
        {fifty + QStringLiteral("\n```\n") + fifty, {fifty + QStringLiteral("\n\n\n")}},
        // Tildes are not fences.
        {QStringLiteral("~~~\n") + fifty, {QStringLiteral("~~~\n") + fifty + QLatin1Char('\n')}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(texts(EmbeddingChunker::chunk(c.text)), c.expected) << qPrintable(c.text);
}

TEST(EmbeddingChunkerTest, SectionsParagraphsAndSentences)
{
    // Two sections of 100 words: two pieces.
    const QString two = QStringLiteral("# One\n") + words(100) + QStringLiteral("\n## Two\n") + words(100);
    EXPECT_EQ(EmbeddingChunker::chunk(two).size(), 2);
    // Level-4 headings and hashes without a space start no section.
    const QString one = QStringLiteral("## Top\n") + words(20) + QStringLiteral("\n#### Sub\n") + words(20) +
                        QStringLiteral("\n#tag line\n") + words(20);
    EXPECT_EQ(EmbeddingChunker::chunk(one).size(), 1);

    // 154 words stay whole; 155 are cut into paragraphs.
    const QString paragraphs154 = words(77, QStringLiteral("a")) + QStringLiteral("\n\n") + words(77, QStringLiteral("b"));
    EXPECT_EQ(EmbeddingChunker::chunk(paragraphs154).size(), 1);
    const QString paragraphs155 = words(77, QStringLiteral("a")) + QStringLiteral("\n\n\n") + words(78, QStringLiteral("b"));
    const QList<Piece> cut = EmbeddingChunker::chunk(paragraphs155);
    ASSERT_EQ(cut.size(), 2);
    EXPECT_EQ(cut[0].text, words(77, QStringLiteral("a")));
    // A run of three line feeds leaves the second part starting with one.
    EXPECT_EQ(cut[1].text, QLatin1Char('\n') + words(78, QStringLiteral("b")) + QLatin1Char('\n'));
    EXPECT_EQ(cut[1].byteOffset, cut[0].byteLength + 2);

    // A 200-word paragraph is cut into sentences; short ones are dropped.
    QString longParagraph;
    for (int i = 0; i < 20; ++i)
        longParagraph += QStringLiteral("Sentence %1 has a few more words than fifty characters. Short one. ").arg(i);
    const QList<Piece> sentences = EmbeddingChunker::chunk(words(20) + QStringLiteral("\n\n") + longParagraph);
    ASSERT_EQ(sentences.size(), 21); // the first paragraph and the 20 long sentences
    EXPECT_EQ(sentences[0].text, words(20));
    EXPECT_EQ(sentences[1].text, QStringLiteral("Sentence 0 has a few more words than fifty characters. "));
    for (const Piece &piece : sentences)
        EXPECT_FALSE(piece.text.startsWith(QStringLiteral("Short"))) << qPrintable(piece.text);
}

TEST(EmbeddingChunkerTest, PiecesNeedFiftyVisibleCharacters)
{
    EXPECT_TRUE(EmbeddingChunker::chunk(QStringLiteral("\n\n  ") + fortyNine + QStringLiteral("  \n\n")).isEmpty());
    const QList<Piece> kept = EmbeddingChunker::chunk(QStringLiteral("\n\n  ") + fifty + QStringLiteral("  \n\n"));
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].text, QStringLiteral("\n\n  ") + fifty + QStringLiteral("  \n\n\n"));
    // Characters are user-perceived: 50 flags of two code points each are enough,
    // 49 accented letters made of two code points are not.
    EXPECT_EQ(EmbeddingChunker::chunk(QString(49, QChar(u'e')).replace(QStringLiteral("e"), QStringLiteral("e\u0301"))).size(), 0);
    QString flags;
    for (int i = 0; i < 50; ++i)
        flags += QStringLiteral("\U0001F1EB\U0001F1F7");
    EXPECT_EQ(EmbeddingChunker::chunk(flags).size(), 1);
}

TEST(EmbeddingChunkerTest, OffsetsAreUtf8BytesOfTheNote)
{
    struct Case
    {
        const char *name;
        QString text;
    };
    QString longNote = QStringLiteral("---\ntags: [café]\n---\n# Café ☕\n");
    for (int i = 0; i < 30; ++i)
        longNote += QStringLiteral("Ünïcödé paragraph %1 with émoji 🎉 and enough words to be kept as a piece.\n\n").arg(i);
    longNote += QStringLiteral("## Zweite Überschrift\nShort tail section with naïve text, long enough to stay.");
    const Case cases[] = {
        {"plain", QStringLiteral("# A heading line here\n") + words(30) + QStringLiteral("\n## Second\n") + words(30)},
        {"front matter, non-ASCII, paragraphs", longNote},
        {"CR LF", QString(longNote).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))},
    };
    for (const Case &c : cases) {
        const QByteArray file = c.text.toUtf8();
        const QList<Piece> pieces = EmbeddingChunker::chunk(c.text);
        ASSERT_FALSE(pieces.isEmpty()) << c.name;
        for (const Piece &piece : pieces) {
            const QByteArray bytes = piece.text.toUtf8();
            EXPECT_EQ(piece.byteLength, bytes.size()) << c.name;
            // A piece that runs to the end holds one line feed the file does not.
            const QByteArray expected = piece.byteOffset + piece.byteLength > file.size()
                                            ? file.mid(piece.byteOffset) + '\n'
                                            : file.mid(piece.byteOffset, piece.byteLength);
            EXPECT_EQ(bytes, expected) << c.name;
        }
    }
    // CR LF notes are cut at their blank lines like LF notes.
    EXPECT_EQ(EmbeddingChunker::chunk(cases[2].text).size(), EmbeddingChunker::chunk(cases[1].text).size());
    EXPECT_GT(EmbeddingChunker::chunk(cases[1].text).size(), 20);
}
