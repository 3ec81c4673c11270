/*
 * Cuts Markdown into slides or flash cards with plain string work and no state kept between calls.
 * parseDocument() drives it: the front matter is dropped, chooseSections() weighs the cut at
 * dividers against the cut at headings, and the sections become slides behind a title slide or
 * question and answer pairs. titleSlide() is given the whole document because it reads the front
 * matter that the body has lost. Both cuts end their sections through closeRun(), so no section is
 * empty or has blank edges.
 */
#include "presentation/SlideDeck.h"

#include "platform/Graphemes.h"
#include "platform/TextTrim.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>
#include <QMap>
#include <QRandomGenerator>

#include <algorithm>
#include <numeric>

namespace SlideDeck {

namespace {

const QLatin1String frontMatterMarker("---");
const QLatin1String closingMarker("\n---");

bool isLineBreak(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

// The text between the opening "---" and the next "\n---", when the document
// starts with front matter.
std::optional<QStringView> frontMatter(const QString &markdown, qsizetype *bodyStart = nullptr)
{
    if (!markdown.startsWith(frontMatterMarker))
        return std::nullopt;
    // The marker's leading line feed makes it match only at the start of a line. For "---\ntitle:
    // A\n---\nText" the block is "\ntitle: A" and the body starts at "\nText".
    const qsizetype closing = markdown.indexOf(closingMarker, frontMatterMarker.size());
    if (closing < 0)
        return std::nullopt;
    if (bodyStart)
        *bodyStart = closing + closingMarker.size();
    // The view points into the caller's string and must not outlive it.
    return QStringView(markdown).mid(frontMatterMarker.size(), closing - frontMatterMarker.size());
}

void closeRun(QStringList &run, QStringList &sections)
{
    // Trimming here means that two dividers in a row, or one at either end of the text, add no
    // blank slide. The run is cleared even when nothing was added.
    const QString section = trimWhitespaceAndLineBreaks(run.join(QLatin1Char('\n')));
    if (!section.isEmpty())
        sections.append(section);
    run.clear();
}

bool isDividerLine(QStringView trimmed)
{
    // At least three characters, all the same marker: "*****" divides, while "--*" and "- - -" do
    // not.
    if (trimmed.size() < 3)
        return false;
    for (const QChar marker : {QLatin1Char('-'), QLatin1Char('*'), QLatin1Char('_')}) {
        if (std::all_of(trimmed.begin(), trimmed.end(), [marker](QChar c) { return c == marker; }))
            return true;
    }
    return false;
}

QMap<QString, QString> metadata(const QString &markdown)
{
    QMap<QString, QString> map;
    const auto block = frontMatter(markdown);
    if (!block)
        return map;
    for (QStringView line : block->split(QLatin1Char('\n'))) {
        if (line.isEmpty())
            continue;
        // At most two pieces, empty ones dropped: a leading colon is skipped.
        QList<QStringView> pieces;
        qsizetype start = 0;
        while (start <= line.size() && pieces.size() < 2) {
            // Once the key is found, the rest of the line is the value, colons included: "time:
            // 10:30" gives "time" and " 10:30". A line such as "title:" yields one piece and is
            // skipped below.
            const qsizetype colon = pieces.size() == 1 ? -1 : line.indexOf(QLatin1Char(':'), start);
            const QStringView piece = colon < 0 ? line.mid(start) : line.mid(start, colon - start);
            if (!piece.isEmpty())
                pieces.append(piece);
            if (colon < 0)
                break;
            start = colon + 1;
        }
        if (pieces.size() != 2)
            continue;
        // Keys are stored in lower case, so "Title:" is found as "title". When a key repeats, the
        // later line replaces the earlier value.
        map.insert(trimBlanks(pieces.at(0)).toLower(), trimBlanks(pieces.at(1)));
    }
    return map;
}

} // namespace

bool isBlank(QChar c)
{
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

QString trimBlanks(QStringView text)
{
    return trimmedBy(text, isBlank).toString();
}

QString trimWhitespaceAndLineBreaks(QStringView text)
{
    return trimmedBy(text, [](QChar c) { return isBlank(c) || isLineBreak(c); }).toString();
}

QString bodyWithoutFrontMatter(const QString &markdown)
{
    qsizetype bodyStart = 0;
    if (frontMatter(markdown, &bodyStart))
        return markdown.mid(bodyStart);
    return markdown;
}

QStringList dividerSections(const QString &body)
{
    const QLatin1String three("```");
    const QLatin1String four("````");
    QStringList sections;
    QStringList run;
    std::optional<QLatin1String> fence;
    for (const QString &line : body.split(QLatin1Char('\n'))) {
        const QString t = trimBlanks(line);
        if (fence) {
            // A fence ends at a line of backticks alone that is at least as long as the recorded
            // marker. Inside a four-backtick fence, a "```" line is therefore still content, and
            // so are any dividers there.
            if (!t.startsWith(*fence) || !trimmedBy(t, [](QChar c) { return c == QLatin1Char('`'); }).isEmpty()) {
                run.append(line);
                continue;
            }
            // The closing line goes on to the divider test, which backticks fail, so it is kept in
            // its section.
            fence.reset();
        } else if (t.startsWith(four)) {
            // Tested before the three-backtick case, because a line with four also starts with
            // three.
            fence = four;
            run.append(line);
            continue;
        } else if (t.startsWith(three)) {
            fence = three;
            run.append(line);
            continue;
        }
        if (isDividerLine(t))
            closeRun(run, sections);
        else
            run.append(line);
    }
    closeRun(run, sections);
    return sections;
}

QStringList splitAtHeadings(const QString &text)
{
    QStringList sections;
    QStringList run;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        const QString t = trimBlanks(line);
        const bool heading = t.startsWith(QLatin1String("## ")) || t.startsWith(QLatin1String("### "));
        // The run is closed before the heading is added, so the heading opens its own section and
        // any text ahead of the first heading becomes one too.
        if (heading && !run.isEmpty())
            closeRun(run, sections);
        run.append(line);
    }
    closeRun(run, sections);
    return sections;
}

QStringList chooseSections(const QString &body)
{
    const QStringList dividers = dividerSections(body);
    qsizetype total = 0;
    qsizetype largest = 0;
    for (const QString &section : dividers) {
        const qsizetype count = Graphemes::count(section);
        total += count;
        largest = std::max(largest, count);
    }
    // Sections of 700, 200 and 100 characters give 0.7, above 0.6, so the headings are tried. They
    // are also tried when the dividers give two sections or fewer, however even. Requiring a total
    // of at least 1 avoids dividing zero by zero.
    const bool oneDominates = total >= 1 && double(largest) / double(total) > 0.6;
    if (!oneDominates && dividers.size() > 2)
        return dividers;
    const QStringList headings = splitAtHeadings(body);
    // On a tie the divider cut wins.
    return headings.size() > dividers.size() ? headings : dividers;
}

FlashCard splitQuestionAnswer(const QString &section)
{
    for (const QLatin1String separator : {QLatin1String("\n???\n"), QLatin1String("\n??? \n")}) {
        const qsizetype at = section.indexOf(separator);
        if (at < 0)
            continue;
        const QString question = trimWhitespaceAndLineBreaks(QStringView(section).left(at));
        const QString answer = trimWhitespaceAndLineBreaks(QStringView(section).mid(at + separator.size()));
        if (!question.isEmpty() && !answer.isEmpty())
            return {question, answer};
        // A separator with an empty side ends the search, and the section stays whole as a
        // question without an answer.
        break;
    }
    return {section, QString()};
}

QString titleSlide(const QString &markdown, const QString &filePath)
{
    const QMap<QString, QString> meta = metadata(markdown);
    QString title = meta.value(QStringLiteral("title"));
    // The title comes from the first source that has one: the front matter, the first "# " line,
    // the file's name without its last suffix, then a fixed word.
    if (title.isEmpty()) {
        for (const QString &line : markdown.split(QLatin1Char('\n'))) {
            const QString t = trimBlanks(line);
            if (t.startsWith(QLatin1String("# "))) {
                title = t.mid(2);
                break;
            }
        }
    }
    if (title.isEmpty() && !filePath.isEmpty())
        title = QFileInfo(filePath).completeBaseName();
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    title.remove(QLatin1String(".md"));

    QStringList details;
    if (!meta.isEmpty()) {
        if (meta.contains(QStringLiteral("author")))
            details.append(meta.value(QStringLiteral("author")));
        if (meta.contains(QStringLiteral("date")))
            details.append(meta.value(QStringLiteral("date")));
    }
    // The file's date stands in only when the front matter gave neither author nor date. A file
    // that does not exist has no valid date and adds nothing.
    if (details.isEmpty() && !filePath.isEmpty()) {
        const QDateTime modified = QFileInfo(filePath).lastModified();
        if (modified.isValid())
            details.append(QLocale().toString(modified.date(), QLocale::LongFormat));
    }
    if (!meta.isEmpty()) {
        QString tags = meta.value(QStringLiteral("tags"));
        if (!tags.isEmpty()) {
            // A list such as "[a, b]" is shown as "a, b".
            tags.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
            details.append(tags);
        }
    }
    QString slide = QStringLiteral("# ") + title;
    if (!details.isEmpty())
        slide += QStringLiteral("\n\n") + details.join(QStringLiteral("  \u00b7  "));
    return slide;
}

SlideDeckContent parseDocument(const QString &markdown, const QString &filePath, PlayMode mode)
{
    const QStringList sections = chooseSections(bodyWithoutFrontMatter(markdown));
    SlideDeckContent deck;
    if (mode == PlayMode::slides) {
        // The title slide comes on top of the sections, so even an empty document has one slide.
        // In flash-card mode an empty document gives no items at all.
        deck.cards = QStringList{titleSlide(markdown, filePath)} + sections;
        return deck;
    }
    for (const QString &section : sections) {
        deck.flashCards.append(splitQuestionAnswer(section));
        // Both lists grow together, so one index names the same card in each; item counts come
        // from cards, answers from flashCards.
        deck.cards.append(deck.flashCards.last().question);
    }
    return deck;
}

QList<int> shuffledOrder(int count, QRandomGenerator &random)
{
    // A negative count is treated as zero and gives an empty order.
    QList<int> order(qMax(0, count));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), random);
    return order;
}

} // namespace SlideDeck
