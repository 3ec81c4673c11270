#pragma once

#include "presentation/PlayMode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QRandomGenerator;

// One question/answer card cut from a section of the document.
struct FlashCard
{
    QString question;
    QString answer;

    bool operator==(const FlashCard &) const = default;
};

// What presentation mode plays: in slides mode `cards` holds each slide's
// Markdown, the title slide first; in flash-card mode `flashCards` holds the
// cards and `cards` their questions.
struct SlideDeckContent
{
    QStringList cards;
    QList<FlashCard> flashCards;

    int itemCount() const { return int(cards.size()); }
    bool operator==(const SlideDeckContent &) const = default;
};

// Cutting a document into slides or cards: the front matter is dropped, the
// text is cut at divider lines outside fenced code, or at level-2 and level-3
// headings when the divider cut is poor. Pure text work, but for the file's
// modification date on the title slide.
namespace SlideDeck {

// The tab and the Unicode space separators; no line breaks.
bool isBlank(QChar c);
QString trimBlanks(QStringView text);
// Blanks and the line breaks U+000A–U+000D, U+0085, U+2028, U+2029.
QString trimWhitespaceAndLineBreaks(QStringView text);

// The text after a leading "---" … "\n---" block, or the whole text.
QString bodyWithoutFrontMatter(const QString &markdown);
// Sections between divider lines ("---", "***", "___" and longer), outside fences.
QStringList dividerSections(const QString &body);
// Sections opened by "## " and "### " lines (fences are not looked at).
QStringList splitAtHeadings(const QString &text);
// The divider sections, or the heading sections when the dividers cut poorly
// and the headings give more.
QStringList chooseSections(const QString &body);
// Question and answer around "\n???\n" (or "\n??? \n"); the whole section as
// the question when either side would be empty.
FlashCard splitQuestionAnswer(const QString &section);
// "# Title", then author, date (or the file's date) and tags after a blank line.
// `filePath` is the document's local path, empty for an untitled document.
QString titleSlide(const QString &markdown, const QString &filePath);

SlideDeckContent parseDocument(const QString &markdown, const QString &filePath, PlayMode mode);

// A uniformly random permutation of 0 … count − 1.
QList<int> shuffledOrder(int count, QRandomGenerator &random);

} // namespace SlideDeck
