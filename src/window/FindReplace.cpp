/*
 * Turns a query into a list of matches with one current index, and drives the editor's find mark
 * and text replacement from them. A new query, a finished replacement or a pause in typing each
 * leads to a fresh search, whose results pass through setResults, the one place that swaps the
 * list. The search and replace operations then move the index and let the editor coordinator
 * highlight or clear the mark. Setters emit only on a real change, while setResults emits each
 * time. Work put off by a timer runs later against whatever state holds by then, so it reads the
 * text and query afresh.
 */
#include "window/FindReplace.h"

#include "editor/HighlightingTextView.h"
#include "editor/MarkdownEditorCoordinator.h"
#include "platform/Debouncer.h"
#include "window/WindowState.h"

#include <QTimer>

FindReplace::FindReplace(WindowState &state, std::function<QString()> documentText, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_documentText(std::move(documentText))
    , m_textFollower(new Debouncer(followTextDelayMs, this))
{
    // However the bar opens (a menu command, the pane bar's button), typing
    // goes to its search field.
    connect(&m_state, &WindowState::showSearchBarChanged, this, [this] {
        if (m_state.showSearchBar())
            Q_EMIT searchFieldFocusRequested();
    });
}

MarkdownEditorCoordinator *FindReplace::coordinator() const
{
    return m_state.editorCoordinator();
}

void FindReplace::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    // The new query is stored and announced before the search runs, so a listener to
    // searchTextChanged still sees the results of the previous query.
    m_searchText = text;
    Q_EMIT searchTextChanged();
    performSearch(m_searchText, m_documentText ? m_documentText() : QString());
}

void FindReplace::setReplaceText(const QString &text)
{
    if (text == m_replaceText)
        return;
    m_replaceText = text;
    Q_EMIT replaceTextChanged();
}

QString FindReplace::counterText() const
{
    if (m_results.isEmpty())
        return {};
    return FindSearch::counterText(m_currentIndex, int(m_results.size()));
}

void FindReplace::setResults(QList<SearchResult> results)
{
    // List and index both change before either signal goes out, so a listener never pairs the new
    // list with an index into the old one. The index is announced even when it was already 0,
    // since it now means another match.
    m_results = std::move(results);
    m_currentIndex = 0;
    Q_EMIT searchResultsChanged();
    Q_EMIT currentSearchIndexChanged();
}

void FindReplace::setCurrentIndex(int index)
{
    // There is no range check here: callers pass an index inside m_results, or 0 when it is empty.
    if (index == m_currentIndex)
        return;
    m_currentIndex = index;
    Q_EMIT currentSearchIndexChanged();
}

void FindReplace::setShowResultsList(bool show)
{
    if (show == m_showResultsList)
        return;
    m_showResultsList = show;
    Q_EMIT showResultsListChanged();
}

void FindReplace::setReplaceConfirmation(const QString &message)
{
    if (message == m_replaceConfirmation)
        return;
    m_replaceConfirmation = message;
    Q_EMIT replaceConfirmationChanged();
}

void FindReplace::performSearch(const QString &query, const QString &text)
{
    if (query.isEmpty()) {
        // The editor's highlight stays until another match shows or the bar closes.
        setResults({});
        setShowResultsList(false);
        return;
    }
    setResults(FindSearch::performSearch(query, text));
    if (!m_results.isEmpty())
        selectCurrentSearchResult();
    if (m_results.size() >= 2)
        setShowResultsList(true);
}

bool FindReplace::stillFits(const SearchResult &result) const
{
    MarkdownEditorCoordinator *editor = coordinator();
    if (!editor)
        return false;
    // The size is compared first, then the characters without regard to case, as the search itself
    // does: "Foo" retyped as "foo" still fits, "Fob" does not.
    const QString current = editor->textInRange(result.range);
    return current.size() == result.matchText.size()
           && current.compare(result.matchText, Qt::CaseInsensitive) == 0;
}

void FindReplace::selectCurrentSearchResult()
{
    MarkdownEditorCoordinator *editor = coordinator();
    if (!editor || m_currentIndex < 0 || m_currentIndex >= m_results.size())
        return;
    const SearchResult &result = m_results.at(m_currentIndex);
    // A match the user has since typed over is not shown on whatever now
    // stands there.
    if (stillFits(result))
        editor->highlightFindMatch(result.range);
    else
        editor->clearFindMatch();
}

void FindReplace::selectNextMatch()
{
    if (m_results.isEmpty())
        return;
    // Wraps from the last match to the first: with 3 results, index 2 gives (2 + 1) % 3 = 0.
    setCurrentIndex((m_currentIndex + 1) % int(m_results.size()));
    selectCurrentSearchResult();
}

void FindReplace::selectPreviousMatch()
{
    if (m_results.isEmpty())
        return;
    const int count = int(m_results.size());
    // Adding count keeps the left side from going negative, as % in C++ keeps the sign: with 3
    // results, index 0 gives (0 - 1 + 3) % 3 = 2, where -1 % 3 would be -1.
    setCurrentIndex((m_currentIndex - 1 + count) % count);
    selectCurrentSearchResult();
}

void FindReplace::selectSearchResult(int index)
{
    if (index < 0 || index >= m_results.size())
        return;
    setCurrentIndex(index);
    selectCurrentSearchResult();
}

void FindReplace::replaceCurrentMatch()
{
    if (m_currentIndex < 0 || m_currentIndex >= m_results.size())
        return;
    const int index = m_currentIndex;
    // A copy, not a reference, so it stays valid if m_results is reassigned while the edit runs.
    const SearchResult result = m_results.at(index);
    if (MarkdownEditorCoordinator *editor = coordinator(); editor && stillFits(result))
        editor->replaceRanges({result.range}, m_replaceText);
    // The refresh is scheduled even when nothing was replaced, so an outdated result leaves the
    // list too. With `this` as context, the timer does not fire once the object is destroyed.
    QTimer::singleShot(refreshAfterReplaceMs, this, [this, index] { refreshAfterReplace(index); });
}

void FindReplace::refreshAfterReplace(int index)
{
    MarkdownEditorCoordinator *editor = coordinator();
    const HighlightingTextView *view = editor ? editor->textView() : nullptr;
    // The editor's own text is preferred; the callback is used only when there is no view.
    const QString text = view ? view->documentText() : (m_documentText ? m_documentText() : QString());
    performSearch(m_searchText, text);
    const int count = int(m_results.size());
    // performSearch has reset the index to 0, so the old place is restored here. The replaced
    // match is usually gone, so the same index now names the one after it. Replacing the last of 5
    // (index 4) leaves 4, and the index becomes 3; with none left it is 0.
    setCurrentIndex(index < count ? index : qMax(0, count - 1));
    if (count > 0)
        selectCurrentSearchResult();
}

void FindReplace::replaceAllMatches()
{
    if (m_results.isEmpty())
        return;
    const QString query = m_searchText;
    int replaced = 0;
    if (MarkdownEditorCoordinator *editor = coordinator()) {
        // The ranges all refer to the text before any replacement, so they go to the editor in one
        // call; replacing them one by one would shift the later ones.
        QList<TextRange> ranges;
        ranges.reserve(m_results.size());
        for (const SearchResult &result : std::as_const(m_results)) {
            if (stillFits(result))
                ranges.append(result.range);
        }
        replaced = editor->replaceRanges(ranges, m_replaceText);
    }
    // The message counts what was replaced, not what was found.
    setReplaceConfirmation(FindSearch::replaceConfirmation(replaced, query));
    QTimer::singleShot(confirmationDurationMs, this, [this] { setReplaceConfirmation({}); });
    QTimer::singleShot(refreshAfterReplaceAllMs, this, [this] {
        performSearch(m_searchText, m_documentText ? m_documentText() : QString());
    });
}

void FindReplace::documentTextChanged()
{
    if (m_state.showSearchBar() && !m_searchText.isEmpty())
        m_textFollower->schedule([this] { followText(); });
}

void FindReplace::followText()
{
    // Checked again because the bar may have closed or the query been cleared during the delay.
    if (!m_state.showSearchBar() || m_searchText.isEmpty())
        return;
    const int was = m_currentIndex < m_results.size() ? m_results.at(m_currentIndex).range.location : 0;
    QList<SearchResult> results =
        FindSearch::performSearch(m_searchText, m_documentText ? m_documentText() : QString());
    // The current result stays the one at (or next after) where it was.
    int index = 0;
    // With matches at 10, 50 and 90 and the second current, typing 5 characters at the start moves
    // them to 15, 55 and 95; the loop passes 15 and stops at 55, index 1. It ends on the last
    // match when all lie before `was`, and does not run on an empty list, as the size is signed.
    while (index < results.size() - 1 && results.at(index).range.location < was)
        ++index;
    // setResults resets the index to 0, so the index found above has to be set after it.
    setResults(std::move(results));
    setCurrentIndex(index);
    // The mark moves with its match, without scrolling the text the user is
    // typing in.
    MarkdownEditorCoordinator *editor = coordinator();
    // Without a mark showing, typing must not bring one up.
    if (!editor || !editor->currentFindMatchRange)
        return;
    if (m_results.isEmpty())
        editor->clearFindMatch();
    else
        editor->highlightFindMatch(m_results.at(m_currentIndex).range, false);
}

void FindReplace::clearFindHighlight()
{
    if (MarkdownEditorCoordinator *editor = coordinator(); editor && editor->currentFindMatchRange)
        editor->clearFindMatch();
}

void FindReplace::clearSearch()
{
    if (!m_searchText.isEmpty()) {
        // Cleared directly, not through setSearchText, which would run a search on the empty
        // query.
        m_searchText.clear();
        Q_EMIT searchTextChanged();
    }
    setReplaceText({});
    if (!m_results.isEmpty())
        setResults({});
    setShowResultsList(false);
}

void FindReplace::toggleFind()
{
    const bool show = !m_state.showSearchBar();
    m_state.setShowSearchBar(show);
    if (!show) {
        clearFindHighlight();
        clearSearch();
        m_state.setShowReplaceMode(false);
    }
}

void FindReplace::toggleFindReplace()
{
    if (!m_state.showSearchBar()) {
        // Replace mode is set before the bar opens, so listeners to the bar's change already see
        // it. Opening sends the focus to the search field through the constructor's connection;
        // only flipping the row on in an open bar asks for the replace field.
        m_state.setShowReplaceMode(true);
        m_state.setShowSearchBar(true);
        return;
    }
    const bool replace = !m_state.showReplaceMode();
    m_state.setShowReplaceMode(replace);
    if (replace)
        Q_EMIT replaceFieldFocusRequested();
}

void FindReplace::closeSearch()
{
    clearFindHighlight();
    m_state.setShowSearchBar(false);
    m_state.setShowReplaceMode(false);
    clearSearch();
}

void FindReplace::toggleResultsList()
{
    setShowResultsList(!m_showResultsList);
}

void FindReplace::openReplaceRow()
{
    m_state.setShowReplaceMode(true);
    Q_EMIT replaceFieldFocusRequested();
}

void FindReplace::hideReplaceRow()
{
    m_state.setShowReplaceMode(false);
}
