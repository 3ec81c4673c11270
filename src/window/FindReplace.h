#pragma once

#include "window/FindSearch.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class Debouncer;
class MarkdownEditorCoordinator;
class WindowState;

// The find and replace of one document window: the query, its results and
// the current one, the replacement, and the operations the find bar, the
// menus and the window's keys call. Whether the bar and its replace row show
// is the window's state (showSearchBar, showReplaceMode); the editor is
// reached only through the window's editor coordinator.
//
// While the bar is open the results follow the document: an edit (an undo
// too) searches again once typing pauses. Until then a result can stop
// fitting the text: each one is checked against the editor's text before it
// is highlighted or replaced, and skipped when its characters changed.
class FindReplace : public QObject
{
    Q_OBJECT

public:
    static constexpr int refreshAfterReplaceMs = 100;
    static constexpr int refreshAfterReplaceAllMs = 50;
    static constexpr int confirmationDurationMs = 3000;
    static constexpr int followTextDelayMs = 250;

    // `documentText` gives the document's current text, which a typed query
    // searches.
    FindReplace(WindowState &state, std::function<QString()> documentText, QObject *parent = nullptr);

    QString searchText() const { return m_searchText; }
    // Every change searches at once, with no delay.
    void setSearchText(const QString &text);
    const QList<SearchResult> &searchResults() const { return m_results; }
    int currentSearchIndex() const { return m_currentIndex; }
    bool showResultsList() const { return m_showResultsList; }
    QString replaceText() const { return m_replaceText; }
    void setReplaceText(const QString &text);
    // The message after a replace-all; empty while none shows.
    QString replaceConfirmation() const { return m_replaceConfirmation; }
    // "3/17" or "1/500+"; empty without results.
    QString counterText() const;

    // Rebuilds the results from `text`, makes the first current and shows
    // it; two or more results open the list.
    void performSearch(const QString &query, const QString &text);
    void selectCurrentSearchResult();
    void selectNextMatch();
    void selectPreviousMatch();
    void selectSearchResult(int index);
    void replaceCurrentMatch();
    void replaceAllMatches();
    // The document's text changed: while the bar is open with a query, the
    // results are searched again after followTextDelayMs, keeping the
    // current result where it was and the editor's scroll position.
    void documentTextChanged();

    // The menu commands: open the bar (focused search field) or close it and
    // clear the search; open the bar with its replace row, or flip the row.
    void toggleFind();
    void toggleFindReplace();
    // The close button and Escape: close and clear.
    void closeSearch();
    void toggleResultsList();
    void openReplaceRow();
    void hideReplaceRow();

Q_SIGNALS:
    void searchTextChanged();
    void searchResultsChanged();
    void currentSearchIndexChanged();
    void showResultsListChanged();
    void replaceTextChanged();
    void replaceConfirmationChanged();
    // The bar asks its fields for the keyboard focus.
    void searchFieldFocusRequested();
    void replaceFieldFocusRequested();

private:
    MarkdownEditorCoordinator *coordinator() const;
    // Whether the result's characters still stand at its range in the editor.
    bool stillFits(const SearchResult &result) const;
    void refreshAfterReplace(int index);
    void followText();
    void setCurrentIndex(int index);
    void setShowResultsList(bool show);
    void setResults(QList<SearchResult> results);
    void setReplaceConfirmation(const QString &message);
    void clearFindHighlight();
    void clearSearch();

    WindowState &m_state;
    std::function<QString()> m_documentText;
    QString m_searchText;
    QList<SearchResult> m_results;
    int m_currentIndex = 0;
    bool m_showResultsList = false;
    QString m_replaceText;
    QString m_replaceConfirmation;
    Debouncer *m_textFollower;
};
