/*
 * Judges load reports against the address last given to expect(); m_pending tells whether that
 * load's end is still awaited.
 */
#include "platform/PageLoadReports.h"

void PageLoadReports::expect(const QUrl &url)
{
    m_expected = url;
    m_pending = !url.isEmpty();
    m_loadedAgain = 0;
}

PageLoadReports::Result PageLoadReports::take(const QUrl &url, QWebEngineLoadingInfo::LoadStatus status)
{
    // Only the reported address loses its fragment, so expect() needs one without.
    if (m_expected.isEmpty() || url.adjusted(QUrl::RemoveFragment) != m_expected)
        return Result::none;
    switch (status) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        return Result::none;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        m_pending = false;
        return Result::succeeded;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        m_pending = false;
        return Result::failed;
    case QWebEngineLoadingInfo::LoadStoppedStatus:
        break;
    }
    if (!m_pending)
        return Result::none;
    // Three stops return loadAgain and the fourth fails. Calling expect() for a retry would
    // restart this count.
    if (m_loadedAgain == loadsAgainAtMost) {
        m_pending = false;
        return Result::failed;
    }
    ++m_loadedAgain;
    return Result::loadAgain;
}
