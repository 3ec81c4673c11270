// Which load reports are the result of the page load asked for last.
#include "platform/PageLoadReports.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Status = QWebEngineLoadingInfo::LoadStatus;
using Result = PageLoadReports::Result;

// `first` is the page that gets replaced, `second` the one whose result is wanted, and `away` a
// navigation nobody asked for through expect().
const QUrl first(QStringLiteral("tallowpress://preview/.page-1.html"));
const QUrl second(QStringLiteral("tallowpress://preview/.page-2.html"));
const QUrl away(QStringLiteral("http://127.0.0.1:1/away"));

// One report from the engine and what take() must answer to it. The reports of a case are fed in
// order to the same object, so each answer also depends on those before it.
struct Report
{
    QUrl url;
    Status status;
    Result expected;
};

struct Case
{
    const char *name;
    std::vector<Report> reports; // after the second page was asked for
};

} // namespace

TEST(PageLoadReportsTest, OnlyTheAskedForLoadsOwnEndIsItsResult)
{
    // Differs from the expected address only in its fragment, which the comparison has to ignore.
    const QUrl withFragment(second.toString() + QStringLiteral("#top"));
    // A stop of the awaited page asks for another load up to a limit: in "stopped again and again"
    // three stops give loadAgain, the fourth gives failed, and the fifth gives none because the
    // result is already out. A success doesn't close the page for good: in the case of a stop
    // after loading, the stop is ignored, yet a new start and success give succeeded again.
    const Case cases[] = {
        {"the page loads", {{second, Status::LoadStartedStatus, Result::none}, {second, Status::LoadSucceededStatus, Result::succeeded}}},
        {"the page fails", {{second, Status::LoadStartedStatus, Result::none}, {second, Status::LoadFailedStatus, Result::failed}}},
        {"the earlier page's end comes late",
         {{first, Status::LoadSucceededStatus, Result::none}, {first, Status::LoadStoppedStatus, Result::none},
          {second, Status::LoadStartedStatus, Result::none}, {second, Status::LoadSucceededStatus, Result::succeeded}}},
        // The engine reports no start of a page asked for while another
        // navigation is under way.
        {"no start reported", {{away, Status::LoadStartedStatus, Result::none}, {second, Status::LoadSucceededStatus, Result::succeeded}}},
        // A navigation the page's script started and the view refused takes
        // the new page's load down with it.
        {"stopped by a refused navigation",
         {{away, Status::LoadStartedStatus, Result::none}, {second, Status::LoadStoppedStatus, Result::loadAgain},
          {second, Status::LoadStartedStatus, Result::none}, {second, Status::LoadSucceededStatus, Result::succeeded}}},
        {"a refused navigation ending under its own address",
         {{away, Status::LoadStartedStatus, Result::none}, {away, Status::LoadStoppedStatus, Result::none},
          {second, Status::LoadSucceededStatus, Result::succeeded}}},
        {"a stop once the page has loaded leaves it loaded",
         {{second, Status::LoadSucceededStatus, Result::succeeded}, {second, Status::LoadStoppedStatus, Result::none},
          {second, Status::LoadStartedStatus, Result::none}, {second, Status::LoadSucceededStatus, Result::succeeded}}},
        {"stopped again and again",
         {{second, Status::LoadStoppedStatus, Result::loadAgain}, {second, Status::LoadStoppedStatus, Result::loadAgain},
          {second, Status::LoadStoppedStatus, Result::loadAgain}, {second, Status::LoadStoppedStatus, Result::failed},
          {second, Status::LoadStoppedStatus, Result::none}}},
        {"a fragment of the page counts as the page",
         {{withFragment, Status::LoadStartedStatus, Result::none}, {withFragment, Status::LoadSucceededStatus, Result::succeeded}}},
    };
    for (const Case &c : cases) {
        PageLoadReports reports;
        // The first page is started but never ended before the second is asked for, so its end may
        // still arrive among the reports of the case.
        reports.expect(first);
        EXPECT_EQ(reports.take(first, Status::LoadStartedStatus), Result::none) << c.name;
        reports.expect(second);
        EXPECT_EQ(reports.expected(), second);
        int at = 0;
        for (const Report &report : c.reports)
            EXPECT_EQ(reports.take(report.url, report.status), report.expected) << c.name << ", report " << at++;
    }
}

TEST(PageLoadReportsTest, EachLoadAskedForMayBeAskedAgain)
{
    PageLoadReports reports;
    reports.expect(second);
    // Uses up every repeat allowed for this load, so one more stop would give failed.
    for (int i = 0; i < PageLoadReports::loadsAgainAtMost; ++i)
        EXPECT_EQ(reports.take(second, Status::LoadStoppedStatus), Result::loadAgain);
    // Asking for a load starts the count afresh; without that, the stop below would give failed at
    // once.
    reports.expect(first);
    EXPECT_EQ(reports.take(first, Status::LoadStoppedStatus), Result::loadAgain);
}

TEST(PageLoadReportsTest, NothingCountsBeforeALoadIsAskedFor)
{
    PageLoadReports reports;
    // An empty address equals a default-constructed QUrl, so comparing addresses alone could take
    // these reports for an expected page.
    EXPECT_EQ(reports.take(QUrl(), Status::LoadStoppedStatus), Result::none);
    EXPECT_EQ(reports.take(QUrl(), Status::LoadSucceededStatus), Result::none);
}
