/*
 * Ranks notes against a query in two stages. reset() prepares each note once: comparable name and
 * folder, plus the name cut into characters when it needs that. rank() then prepares the query the
 * same way, scores each candidate and gathers their positions tier by tier. Positions index the
 * prepared entries, so they hold only until the next reset().
 */
#include "vault/switcher/QuickSwitcherRanking.h"

#include "platform/Graphemes.h"

#include <QTextBoundaryFinder>

#include <array>

namespace {

// The extension is compared with its letter case and without a dot.
bool isNote(const VaultFile &file)
{
    return file.ext == QLatin1String("md") || file.ext == QLatin1String("markdown");
}

// Walks `target` once, moving on in the query at each character equal to the
// query's next one.
template <typename Query, typename Target>
bool isSubsequence(const Query &query, const Target &target)
{
    // Taking the earliest match for each character is enough, as it leaves the most target for the
    // rest. "mtg" in "meeting" matches at 0, 3 and 6. An empty query matches at once.
    const auto queryEnd = query.end();
    auto next = query.begin();
    for (auto it = target.begin(); it != target.end() && next != queryEnd; ++it) {
        if (*it == *next)
            ++next;
    }
    return next == queryEnd;
}

// Every code unit as a character of its own, for comparing an ASCII text with
// one cut into clusters.
std::vector<QStringView> unitCharacters(const QString &text)
{
    // The views point into `text`, which must outlive them.
    std::vector<QStringView> units;
    units.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i)
        units.push_back(QStringView(text).mid(i, 1));
    return units;
}

// An empty character list stands for a text with one character per code unit. When both lists are
// empty, the strings are compared directly without allocating. When only one is, that text is cut
// into single units so that both sides compare as whole characters.
bool fuzzyMatch(const QString &query, const std::vector<QStringView> &queryCharacters, const QString &target,
                const std::vector<QStringView> &targetCharacters)
{
    if (queryCharacters.empty() && targetCharacters.empty())
        return isSubsequence(QStringView(query), QStringView(target));
    if (queryCharacters.empty())
        return isSubsequence(unitCharacters(query), targetCharacters);
    if (targetCharacters.empty())
        return isSubsequence(queryCharacters, unitCharacters(target));
    return isSubsequence(queryCharacters, targetCharacters);
}

} // namespace

namespace QuickSwitcherRanking {

// The result holds views, so `text` must stay alive and unchanged while they are used.
std::vector<QStringView> characters(const QString &text)
{
    std::vector<QStringView> result;
    if (Graphemes::isOneUnitPerCharacter(text))
        return result;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = finder.toNextBoundary(); end != -1; end = finder.toNextBoundary()) {
        // Skips an empty piece, so each view holds at least one code unit.
        if (end > start)
            result.push_back(QStringView(text).mid(start, end - start));
        start = end;
    }
    return result;
}

// Letter case counts here: "M" does not match "m". rank() evens this out beforehand with
// comparable().
bool fuzzyMatch(const QString &query, const QString &target)
{
    return ::fuzzyMatch(query, characters(query), target, characters(target));
}

QList<VaultFile> filteredFiles(const QList<VaultFile> &files, const QString &searchText)
{
    QuickSwitcherCandidates candidates;
    candidates.reset(files);
    QList<VaultFile> result;
    for (const int candidate : candidates.rank(searchText))
        result.append(candidates.file(candidate));
    return result;
}

} // namespace QuickSwitcherRanking

// Lower-casing comes first, and composing is skipped when the result already has one unit per
// character. "E" followed by U+0301 becomes "e" plus U+0301 and then the single U+00E9, so it
// equals a precomposed letter.
QString QuickSwitcherCandidates::comparable(const QString &text)
{
    QString lower = text.toLower();
    if (Graphemes::isOneUnitPerCharacter(lower))
        return lower;
    return lower.normalized(QString::NormalizationForm_C);
}

void QuickSwitcherCandidates::reset(const QList<VaultFile> &files)
{
    m_entries.clear();
    m_entries.reserve(size_t(files.size()));
    for (const VaultFile &file : files) {
        if (!isNote(file))
            continue;
        m_entries.push_back(Entry{file, comparable(file.name), comparable(file.folder), {}});
    }
    // The views point into the entries' own strings, which no longer move.
    for (Entry &entry : m_entries)
        entry.nameCharacters = QuickSwitcherRanking::characters(entry.name);
}

// The tests run from strongest to weakest and the first hit decides. For "note", the name "note"
// scores 100, "notebook" 80, "my note" 60, any other name in a folder "notes" 40, and "no title"
// 20 outside such a folder. The folder is only searched for the query as a whole, never as a
// subsequence.
int QuickSwitcherCandidates::score(int candidate, const QString &query,
                                   const std::vector<QStringView> &queryCharacters) const
{
    const Entry &entry = m_entries[size_t(candidate)];
    if (entry.name == query)
        return exactName;
    if (entry.name.startsWith(query))
        return namePrefix;
    if (entry.name.contains(query))
        return nameContains;
    if (entry.folder.contains(query))
        return folderContains;
    if (::fuzzyMatch(query, queryCharacters, entry.name, entry.nameCharacters))
        return subsequence;
    return noMatch;
}

std::vector<int> QuickSwitcherCandidates::rank(const QString &searchText) const
{
    std::vector<int> result;
    if (searchText.isEmpty()) {
        const int count = qMin(size(), int(emptyQueryLimit));
        result.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            result.push_back(i);
        return result;
    }

    const QString query = comparable(searchText);
    const std::vector<QStringView> queryCharacters = QuickSwitcherRanking::characters(query);
    // One bucket per score, filled in vault order: their concatenation is the
    // stable sort by score.
    constexpr std::array<int, 5> tiers = {exactName, namePrefix, nameContains, folderContains, subsequence};
    // Bucket n collects the candidates whose score is tiers[n]. noMatch is not among the tiers, so
    // those candidates land in no bucket and drop out. Scores 60, 100, 0, 60 for candidates 0 to 3
    // give the order 1, 0, 3.
    std::array<std::vector<int>, tiers.size()> buckets;
    for (int i = 0; i < size(); ++i) {
        const int value = score(i, query, queryCharacters);
        for (size_t tier = 0; tier < tiers.size(); ++tier) {
            if (tiers[tier] == value) {
                buckets[tier].push_back(i);
                break;
            }
        }
    }
    size_t total = 0;
    for (const auto &bucket : buckets)
        total += bucket.size();
    result.reserve(total);
    for (const auto &bucket : buckets)
        result.insert(result.end(), bucket.begin(), bucket.end());
    return result;
}
