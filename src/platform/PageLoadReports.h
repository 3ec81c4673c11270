#pragma once

#include <QUrl>
#include <QWebEngineLoadingInfo>

// Which of a web page's load reports is the result of the load the program
// asked for last. Each page load has an address of its own, so the reports of
// an earlier load (or of a navigation elsewhere) do not count. A load of the
// asked-for address that was stopped is no result either: when the page's
// script starts a navigation that is refused just as the program asks for its
// next page, the engine drops the new page's load and reports it stopped
// (aborted), often before reporting it started. Such a load is asked for
// again, a few times at most. Once the page has loaded, a stop reported under
// its address (a refused navigation's, a link the page did not follow) leaves
// it as it is.
class PageLoadReports
{
public:
    enum class Result {
        none,      // not the asked-for load's result (or no end yet)
        succeeded,
        failed,
        loadAgain, // stopped before its end: the caller loads the page again
    };
    static constexpr int loadsAgainAtMost = 3;

    // A new load of `url` was asked for: the reports of any earlier one no
    // longer count.
    void expect(const QUrl &url);
    const QUrl &expected() const { return m_expected; }

    // What the report of a load of `url` in state `status` means for the
    // load asked for.
    Result take(const QUrl &url, QWebEngineLoadingInfo::LoadStatus status);
    Result take(const QWebEngineLoadingInfo &info) { return take(info.url(), info.status()); }

private:
    QUrl m_expected;
    bool m_pending = false;
    int m_loadedAgain = 0;
};
