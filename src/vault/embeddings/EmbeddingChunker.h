#pragma once

#include <QList>
#include <QString>

// Cuts a note into the pieces the vault index embeds: front matter and fenced
// code out, then sections at headings of level 1 to 3, over-long sections into
// paragraphs and over-long paragraphs into sentences. Offsets are UTF-8 bytes.
// Pure functions; safe on any thread.
//
// Notes with CR LF line endings: a CR before a line feed stays part of its line
// (so byte offsets count every byte of the note), headings and fences are still
// recognised with it, and a line holding only a CR counts as blank between
// paragraphs, so such notes are cut exactly like notes with bare line feeds.
namespace EmbeddingChunker {

struct Piece
{
    QString text;
    qint64 byteOffset = 0;
    qint64 byteLength = 0;

    bool operator==(const Piece &) const = default;
};

struct Cleaned
{
    QString text;
    qint64 offset = 0;
};

QList<Piece> chunk(const QString &text);

Cleaned stripFrontmatterAndCode(const QString &text);
QList<Piece> splitIntoSections(const QString &cleaned, qint64 offset);
QList<Piece> splitIntoParagraphs(const QString &text, qint64 offset);
// Adds the sentence [start, end) of a paragraph at paragraphOffset to pieces.
void appendSentence(QList<Piece> &pieces, QStringView paragraph, qint64 paragraphOffset, qsizetype start,
                    qsizetype end);
int estimatedTokens(QStringView text);

qint64 utf8Length(QStringView text);

} // namespace EmbeddingChunker
