#pragma once

#include "platform/TextRange.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <QUuid>

// One match of the window's find: where it lies in the text that was searched
// (UTF-16 offsets, the editor's unit), on which line, and its characters as
// the text has them.
struct SearchResult
{
    QUuid id;           // fresh for every result of every search
    TextRange range;
    int lineNumber = 0; // 1-based
    // The line without its break, spaces and tabs trimmed; for a line longer
    // than FindSearch::longestLineContent, the part around the match, with an
    // ellipsis where the line goes on.
    QString lineContent;
    QString matchText;
    // Where the match starts in lineContent (negative when it starts in the
    // trimmed indentation).
    int lineColumn = 0;
};

// The search behind the find bar: plain functions of plain values, so the
// window only wires them to the editor.
namespace FindSearch {

// The most results one search keeps; it also bounds the list and replace-all.
inline constexpr int maxSearchResults = 500;
// Lines up to this long are a result's lineContent whole; of a longer line a
// result keeps up to excerptContextBefore characters before its match and
// excerptContextAfter after it: a row of the list shows some sixty to eighty
// characters, shortened in the middle, and the match stays in its first half.
inline constexpr int longestLineContent = 1000;
inline constexpr int excerptContextBefore = 20;
inline constexpr int excerptContextAfter = 50;

// Every non-overlapping case-insensitive occurrence of `query` in `text`, in
// text order, at most `limit`. Letter case is compared with Qt's case folding
// one code unit (or surrogate pair) at a time, so a match is exactly as long
// as the query; canonically equivalent but differently composed sequences do
// not match each other. An empty query finds nothing.
QList<SearchResult> performSearch(QStringView query, QStringView text, int limit = maxSearchResults);

// "3/17", or "1/500+" once the results reached the cap.
QString counterText(int currentIndex, int count);

// The message after a replace-all: Replaced 2 instances of "word".
QString replaceConfirmation(int replaced, const QString &query);

// Where the list row colours its match: this result's own match within
// lineContent (several matches on one line each colour theirs), cut to what
// lineContent holds; an empty range when none of it shows there.
TextRange highlightInLine(const SearchResult &result);

} // namespace FindSearch
