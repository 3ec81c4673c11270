#pragma once

#include "vault/VaultFile.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <vector>

// The quick switcher's ranking of the vault's notes against a typed query.
//
// The candidates are the Markdown notes of one applied scan, lower-cased and
// cut into characters once (QuickSwitcherCandidates::reset), so a keystroke
// only compares: ranking 10,000 notes stays well inside one frame.
class QuickSwitcherCandidates
{
public:
    // How many notes an empty query lists.
    static constexpr int emptyQueryLimit = 20;

    // Scores of the tiers, highest first.
    enum Score {
        exactName = 100,
        namePrefix = 80,
        nameContains = 60,
        folderContains = 40,
        subsequence = 20,
        noMatch = 0,
    };

    // Takes the notes of `files` ("md" and "markdown"), in their order.
    void reset(const QList<VaultFile> &files);

    int size() const { return int(m_entries.size()); }
    const VaultFile &file(int candidate) const { return m_entries[size_t(candidate)].file; }

    // The candidates (their positions) that match `searchText`, best first;
    // candidates of one score keep their vault order. An empty text gives the
    // first emptyQueryLimit candidates; any other text (blanks too) is ranked
    // untrimmed and without a cap.
    std::vector<int> rank(const QString &searchText) const;

    // The score of one candidate for a query already made comparable
    // (comparable()).
    int score(int candidate, const QString &query, const std::vector<QStringView> &queryCharacters) const;

    // Lower case in the composed form, so two spellings of one accented
    // letter compare equal.
    static QString comparable(const QString &text);

private:
    struct Entry
    {
        VaultFile file;
        QString name;   // comparable()
        QString folder; // comparable()
        // The name's characters when it has any beyond ASCII; empty means one
        // character per code unit.
        std::vector<QStringView> nameCharacters;
    };

    std::vector<Entry> m_entries;
};

namespace QuickSwitcherRanking {

// True when every character of `query` occurs in `target` in the same order,
// not necessarily adjacent ("mtg" in "meeting"). Characters are user-perceived
// ones (grapheme clusters), compared whole.
bool fuzzyMatch(const QString &query, const QString &target);

// The characters (grapheme clusters) of `text` as views into it; empty when
// every code unit is a character of its own.
std::vector<QStringView> characters(const QString &text);

// The switcher's result list for `searchText` over `files` (a one-off
// ranking; the switcher keeps its candidates between keystrokes).
QList<VaultFile> filteredFiles(const QList<VaultFile> &files, const QString &searchText);

} // namespace QuickSwitcherRanking
