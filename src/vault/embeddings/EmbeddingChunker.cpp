/*
 * Cuts a note into pieces small enough to embed, going to a finer cut only where a piece is over
 * the token limit. Front matter and fenced code are removed first; the rest is split into
 * sections, then paragraphs, then sentences, and a piece that fits at one level is not cut
 * further. Each splitter takes the byte offset of its input and adds to it, so the offset has to
 * be handed down from level to level. Pieces that are too short are dropped at whichever level
 * they come up.
 */
#include "vault/embeddings/EmbeddingChunker.h"

#include "platform/TextTrim.h"

#include <QTextBoundaryFinder>

namespace EmbeddingChunker {

namespace {

constexpr int MaxTokensPerPiece = 200;
constexpr int MinPieceCharacters = 50;

QList<QStringView> lines(QStringView text)
{
    return text.split(QLatin1Char('\n'), Qt::KeepEmptyParts);
}

bool startsSection(QStringView line)
{
    // Trimming also takes the space after a bare "#", so a heading without text starts no section.
    // Level 4 and deeper fail all three tests and stay in the section above.
    const QStringView probe = trimmedBy(line, [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; });
    return probe.startsWith(u"# ") || probe.startsWith(u"## ") || probe.startsWith(u"### ");
}

// At least `minimum` user-perceived characters once white space is trimmed;
// stops counting as soon as it knows.
bool hasEnoughCharacters(const QString &text, int minimum)
{
    const QString trimmed = text.trimmed();
    // A character takes at least one UTF-16 unit, so too few units settles it without the finder.
    if (trimmed.size() < minimum)
        return false;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int characters = 0;
    while (finder.toNextBoundary() != -1) {
        if (++characters >= minimum)
            return true;
    }
    return false;
}

void appendCandidate(QList<Piece> &pieces, Piece piece)
{
    if (hasEnoughCharacters(piece.text, MinPieceCharacters))
        pieces.append(std::move(piece));
}

} // namespace

// Counts the bytes of the UTF-8 form without converting: "a" gives 1, "é" 2, "€" 3 and an emoji
// stored as a surrogate pair 4.
qint64 utf8Length(QStringView text)
{
    qint64 length = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80)
            length += 1;
        else if (unit < 0x800)
            length += 2;
        else if (QChar::isHighSurrogate(unit))
            length += 4; // the low surrogate that follows adds nothing
        else if (!QChar::isLowSurrogate(unit))
            length += 3;
    }
    return length;
}

int estimatedTokens(QStringView text)
{
    qint64 words = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++words;
        inWord = !space;
    }
    // Rounded down, so 154 words give 200 and still fit the limit, while 155 give 201 and do not.
    return int(double(words) * 1.3);
}

Cleaned stripFrontmatterAndCode(const QString &text)
{
    QStringView body(text);
    qint64 offset = 0;
    if (text.startsWith(u"---")) {
        // For "---\na: b\n---\nHi" the closing line is found at 8, so the body starts at 12 with
        // its line feed and the offset is 12. Without a closing line the whole text is kept.
        const qsizetype close = text.indexOf(u"\n---", 3);
        if (close >= 0) {
            body = QStringView(text).mid(close + 4);
            offset = utf8Length(QStringView(text).left(close + 4));
        }
    }

    QString output;
    output.reserve(body.size() + 1);
    bool inFence = false;
    QStringView marker;
    for (const QStringView line : lines(body)) {
        // Four backticks are tested before three, since they also begin with three; a line of
        // three inside such a block then does not end it. A fence that is not closed drops
        // everything after it.
        const QStringView probe = trimmedBy(line, [](QChar c) { return c == u' ' || c == u'\t'; });
        if (inFence) {
            if (probe.startsWith(marker)) {
                inFence = false;
                marker = {};
            }
        } else if (probe.startsWith(u"````")) {
            inFence = true;
            marker = u"````";
        } else if (probe.startsWith(u"```")) {
            inFence = true;
            marker = u"```";
        } else {
            output.append(line);
        }
        // Added for dropped lines too, so the text before and after a code block does not run
        // together.
        output.append(QLatin1Char('\n'));
    }
    return {output, offset};
}

QList<Piece> splitIntoSections(const QString &cleaned, qint64 offset)
{
    QList<Piece> sections;
    QList<QStringView> pending;
    qint64 running = offset;
    const auto close = [&] {
        QString text;
        for (qsizetype i = 0; i < pending.size(); ++i) {
            if (i > 0)
                text.append(QLatin1Char('\n'));
            text.append(pending[i]);
        }
        const qint64 length = utf8Length(text);
        sections.append({text, running, length});
        // The extra 1 is the line feed between two sections, which belongs to neither text. "#
        // A\nx\n# B" gives a first section of 5 bytes at 0 and the second at 6.
        running += length + 1;
        pending.clear();
    };
    for (const QStringView line : lines(cleaned)) {
        if (startsSection(line) && !pending.isEmpty())
            close();
        pending.append(line);
    }
    if (!pending.isEmpty())
        close();
    return sections;
}

QList<Piece> splitIntoParagraphs(const QString &text, qint64 offset)
{
    QList<Piece> paragraphs;
    qint64 running = offset;
    qsizetype start = 0;
    while (true) {
        // A blank line between paragraphs may hold the CR of a CR LF ending.
        qsizetype separator = -1;
        qsizetype separatorLength = 0;
        for (qsizetype i = text.indexOf(QLatin1Char('\n'), start); i >= 0; i = text.indexOf(QLatin1Char('\n'), i + 1)) {
            if (i + 1 < text.size() && text[i + 1] == u'\n') {
                separator = i;
                separatorLength = 2;
                break;
            }
            if (i + 2 < text.size() && text[i + 1] == u'\r' && text[i + 2] == u'\n') {
                separator = i;
                separatorLength = 3;
                break;
            }
        }
        const QStringView part = QStringView(text).mid(start, separator < 0 ? -1 : separator - start);
        const qint64 length = utf8Length(part);
        // A blank part adds no piece, but its bytes are still counted below, or later offsets
        // would be too small.
        if (!part.trimmed().isEmpty())
            paragraphs.append({part.toString(), running, length});
        if (separator < 0)
            break;
        // The separator is plain ASCII, so its length in units is also its length in bytes. In
        // "a\r\n\r\nb" the first part is "a\r", 2 bytes, and the separator 3, which puts "b" at 5.
        running += length + separatorLength;
        start = separator + separatorLength;
    }
    return paragraphs;
}

void appendSentence(QList<Piece> &pieces, QStringView paragraph, qint64 paragraphOffset, qsizetype start,
                    qsizetype end)
{
    const QStringView sentence = paragraph.mid(start, end - start);
    // The start counts UTF-16 units, so the text before it is measured again in bytes: a start of
    // 4 after "Là. " adds 5.
    appendCandidate(pieces, {sentence.toString(), paragraphOffset + utf8Length(paragraph.left(start)),
                             utf8Length(sentence)});
}

QList<Piece> chunk(const QString &text)
{
    const Cleaned cleaned = stripFrontmatterAndCode(text);
    if (cleaned.text.isEmpty())
        return {};
    QList<Piece> pieces;
    for (Piece &section : splitIntoSections(cleaned.text, cleaned.offset)) {
        if (estimatedTokens(section.text) <= MaxTokensPerPiece) {
            appendCandidate(pieces, std::move(section));
            continue;
        }
        for (Piece &paragraph : splitIntoParagraphs(section.text, section.byteOffset)) {
            if (estimatedTokens(paragraph.text) <= MaxTokensPerPiece) {
                appendCandidate(pieces, std::move(paragraph));
                continue;
            }
            QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, paragraph.text);
            qsizetype start = 0;
            while (finder.toNextBoundary() != -1) {
                const qsizetype end = finder.position();
                // Sentences are the finest cut; one over the token limit is kept whole.
                if (end > start)
                    appendSentence(pieces, paragraph.text, paragraph.byteOffset, start, end);
                start = end;
            }
        }
    }
    return pieces;
}

} // namespace EmbeddingChunker
