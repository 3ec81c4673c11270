/*
 * Finds the files of a vault index that match a query and cuts a one-line excerpt where the text
 * holds it. Files are checked in parallel, each into a result of its own; one sequential pass then
 * puts matches by name, path or tag ahead of matches by text alone. The excerpt is cut by walking
 * whole characters outwards from the match. The index is read without a lock, so it must stay
 * unchanged until the search returns.
 */
#include "vault/VaultSearch.h"

#include "platform/Graphemes.h"
#include "platform/LineBreaks.h"
#include "platform/TextTrim.h"
#include "vault/VaultIndex.h"

#include <QTextBoundaryFinder>
#include <QtConcurrent>

namespace {

const QString ellipsis = QStringLiteral("\u2026");

bool isTrimmedSpace(QChar c)
{
    // A tab is a control character by category, so it needs its own test; the category also takes
    // in the no-break space.
    return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Moves from `from` over at most `limit` user-perceived characters of `line`
// (towards its start when backward); returns the new position and how many
// characters it passed.
std::pair<qsizetype, int> stepCharacters(QStringView line, qsizetype from, int limit, bool backward)
{
    int taken = 0;
    qsizetype at = from;
    // Here every index is a character boundary, so plain arithmetic does; other text needs the
    // finder, or a cut could split a surrogate pair or part a letter from its combining mark.
    if (Graphemes::isOneUnitPerCharacter(line)) {
        while (taken < limit && (backward ? at > 0 : at < line.size())) {
            at += backward ? -1 : 1;
            ++taken;
        }
        return {at, taken};
    }
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line.data(), int(line.size()));
    finder.setPosition(int(from));
    while (taken < limit && (backward ? at > 0 : at < line.size())) {
        const qsizetype next = backward ? finder.toPreviousBoundary() : finder.toNextBoundary();
        if (next < 0)
            break;
        at = next;
        ++taken;
    }
    return {at, taken};
}

} // namespace

namespace VaultSearch {

bool isContentSearchExtension(const QString &ext)
{
    return ext == QLatin1String("md") || ext == QLatin1String("markdown") || ext == QLatin1String("txt");
}

QString makeSnippet(QStringView text, qsizetype matchStart, qsizetype matchEnd)
{
    // Bounding the end by the clamped start keeps 0 <= start <= end <= size, which the at() and
    // mid() calls below rely on.
    matchStart = qBound(qsizetype(0), matchStart, text.size());
    matchEnd = qBound(matchStart, matchEnd, text.size());
    // The line the match starts on; the cut never passes a line break.
    qsizetype lineStart = matchStart;
    while (lineStart > 0 && !isLineBreak(text.at(lineStart - 1)))
        --lineStart;
    qsizetype lineEnd = matchEnd;
    while (lineEnd < text.size() && !isLineBreak(text.at(lineEnd)))
        ++lineEnd;
    const QStringView line = text.mid(lineStart, lineEnd - lineStart);

    // In a 100-character line with the match at 40 to 45, the walks stop at 10 and 75. A match at
    // 30 also takes 30 steps but lands on the line start, so the count alone cannot decide the
    // lead mark.
    const auto [start, taken] = stepCharacters(line, matchStart - lineStart, 30, true);
    const auto [end, ignored] = stepCharacters(line, matchEnd - lineStart, 30, false);
    Q_UNUSED(ignored);
    const qsizetype absStart = lineStart + start;
    const qsizetype absEnd = lineStart + end;

    // A lead mark only when the scan stopped at its limit inside the line.
    const bool lead = taken == 30 && absStart > 0 && !isLineBreak(text.at(absStart - 1));
    const bool tail = absEnd < text.size() && !isLineBreak(text.at(absEnd));
    // Trimmed before the marks go on, so that they touch the text.
    QString snippet = trimmedBy(text.mid(absStart, absEnd - absStart), isTrimmedSpace).toString();
    if (lead)
        snippet.prepend(ellipsis);
    if (tail)
        snippet.append(ellipsis);
    return snippet;
}

QList<VaultSearchResult> search(const VaultIndex &index, const QString &query, const std::atomic<bool> *cancelled)
{
    const QList<VaultFile> &files = index.files;
    if (files.isEmpty())
        return {};
    struct Hit
    {
        bool primary = false;
        std::optional<QString> snippet;
    };
    // Each file on its own: the texts are read-only, the order is kept below.
    QList<int> positions(files.size());
    std::iota(positions.begin(), positions.end(), 0);
    // The results come back in input order, so hits.at(i) belongs to files.at(i) whichever thread
    // made it.
    const QList<Hit> hits = QtConcurrent::blockingMapped(positions, [&](int i) {
        Hit hit;
        // An empty hit is neither primary nor has a snippet, so the pass below drops the files
        // reached after cancelling.
        if (cancelled && cancelled->load(std::memory_order_relaxed))
            return hit;
        const VaultFile &file = files.at(i);
        hit.primary = file.name.contains(query, Qt::CaseInsensitive) ||
                      file.relativePath.contains(query, Qt::CaseInsensitive);
        if (!hit.primary) {
            const auto tags = index.links.fileTags.constFind(file.relativePath);
            if (tags != index.links.fileTags.constEnd()) {
                for (const QString &tag : *tags) {
                    if (tag.contains(query)) {
                        hit.primary = true;
                        break;
                    }
                }
            }
        }
        // Runs for primary hits too, so a file found by name still gets an excerpt when its text
        // matches.
        if (isContentSearchExtension(file.ext)) {
            const auto note = index.notes.constFind(file.relativePath);
            if (note != index.notes.constEnd() && note->text) {
                const QString &text = *note->text;
                const qsizetype at = text.indexOf(query, 0, Qt::CaseInsensitive);
                if (at >= 0)
                    hit.snippet = makeSnippet(text, at, at + query.size());
            }
        }
        return hit;
    });

    QList<VaultSearchResult> primary;
    QList<VaultSearchResult> contentOnly;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const Hit &hit = hits.at(i);
        if (hit.primary)
            primary.append({files.at(i), hit.snippet});
        else if (hit.snippet)
            contentOnly.append({files.at(i), hit.snippet});
    }
    primary.append(contentOnly);
    return primary;
}

} // namespace VaultSearch
