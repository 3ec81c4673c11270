#pragma once

#include "vault/VaultFile.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QUrl>

#include <vector>

// Before an answer is parsed for display, the notes it names become links:
// `linkifyFilenames` wraps every mention of a vault file's path or file name in
// a wikilink, and `convertWikilinks` turns every wikilink into a Markdown link
// to the in-app address "tallowpress://vault/<target>". Both are plain text
// passes. Code is left as written (a fenced block, an inline code span), except
// that an inline span holding exactly a vault file's name becomes its link;
// Markdown links and autolinks the model wrote keep their own destinations.
namespace ChatVaultLinks {

// One text to look for in an answer: a file's relative path, or the last
// component of that path; `relativePath` is what the wikilink names.
struct FilenameCandidate
{
    QString match;
    QString relativePath;
    bool operator==(const FilenameCandidate &) const = default;
};

// The candidates of one set of vault paths, longest match first (stable), with
// an index that finds which of them occur in a text in one pass. Build it when
// the set of paths changes, not per answer.
class CandidateTable
{
public:
    CandidateTable() = default;
    explicit CandidateTable(const QList<VaultFile> &files);

    bool isEmpty() const { return m_candidates.empty(); }
    const std::vector<FilenameCandidate> &candidates() const { return m_candidates; }

    // Indices (ascending, so in table order) of the candidates that can match
    // in `text` at a name boundary: never preceded by a letter, digit, "_" or
    // "/", never followed by a letter, digit or "_". A candidate missing here
    // cannot be linked in `text`.
    std::vector<int> occurringIn(const QString &text) const { return occurringIn(text, 0, text.size()); }
    // The same for matches starting in [from, to).
    std::vector<int> occurringIn(const QString &text, qsizetype from, qsizetype to) const;
    qsizetype longestMatch() const { return m_maxLength; }

    // The pattern that finds the candidate's mentions, compiled on first use
    // and kept with the table (main thread only).
    const QRegularExpression &mentionPattern(int index) const;

    // The first candidate (in table order) whose match is exactly `match`, or -1.
    int firstWithMatch(const QString &match) const;

private:
    std::vector<FilenameCandidate> m_candidates;
    // Hash of a match's UTF-16 units -> candidate indices, and the longest match.
    QMultiHash<quint64, int> m_byHash;
    QHash<QString, int> m_firstByMatch;
    // Hashes of the first prefixLength units of every match at least that
    // long: most places in a text start no candidate, and this says so at once.
    QSet<quint64> m_prefixes;
    bool m_hasShortMatches = false;
    mutable QHash<int, QRegularExpression> m_patterns;
    qsizetype m_maxLength = 0;
};

// A stretch of an answer; `isCode` for a backtick-fenced block (an unclosed
// fence runs to the end). The texts joined in order give back the input.
struct Segment
{
    QString text;
    bool isCode = false;
    bool operator==(const Segment &) const = default;
};
QList<Segment> splitCodeSegments(const QString &text);

// Inline code spans whose whole trimmed text is a candidate's match become
// that file's wikilink.
QString linkInlineCodeFilenames(const QString &segment, const CandidateTable &table);

QString linkifyFilenames(const QString &content, const CandidateTable &table);
QString convertWikilinks(const QString &text);

// The in-app address of a wikilink target: every character but the unreserved
// ones and "/" percent-encoded, so ")" or a space never ends the link early.
QString encodeTarget(const QString &target);
QUrl vaultURL(const QString &target);

// Both passes, as an answer is rewritten before it is parsed.
inline QString rewrite(const QString &content, const CandidateTable &table)
{
    return convertWikilinks(linkifyFilenames(content, table));
}

} // namespace ChatVaultLinks
