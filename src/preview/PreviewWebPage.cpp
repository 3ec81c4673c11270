/*
 * Applies the navigation rules to a web engine page. Navigations arrive in
 * acceptNavigationRequest(), requests for windows through the signal connected in the constructor.
 * Both pass outgoing addresses to openThroughGate(), which leaves the opening to the gate's
 * callback, and both report refused ones with navigationRefused().
 */
#include "preview/PreviewWebPage.h"

#include "preview/PreviewInputGate.h"
#include "preview/PreviewNavigationPolicy.h"

#include <QDesktopServices>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineSettings>

PreviewWebPage::PreviewWebPage(QWebEngineProfile *profile, bool scripting, QObject *parent)
    : QWebEnginePage(profile, parent)
    , openExternally([](const QUrl &url) { return QDesktopServices::openUrl(url); })
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, scripting);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    // A failed load would otherwise put the engine's own error page in the preview.
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // No window is ever made for a page: a link that asks for one opens as
    // any other link does, and the request, left unanswered, fails.
    connect(this, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest &request) {
        const QUrl url = request.requestedUrl();
        if (PreviewNavigationPolicy::isExternallyOpenable(url))
            openThroughGate(url);
        else
            Q_EMIT navigationRefused(url);
    });
}

void PreviewWebPage::openThroughGate(const QUrl &url)
{
    // Null when no gate was set or the gate has been destroyed; the address is then dropped
    // without a signal.
    if (!m_inputGate)
        return;
    // The page may be gone by the time the gate calls back. An empty openExternally is tested too,
    // since calling one would throw.
    QPointer<PreviewWebPage> self(this);
    m_inputGate->requestOpen(url, [self, url] {
        if (self && self->openExternally && !self->openExternally(url))
            Q_EMIT self->externalOpenFailed(url);
    });
}

bool PreviewWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    using namespace PreviewNavigationPolicy;
    // Typed addresses, form posts, redirects and reloads all count as `other`.
    const Kind kind = type == NavigationTypeLinkClicked ? Kind::linkClicked : Kind::other;
    switch (decide(url, kind, isMainFrame, this->url(), expectedURL())) {
    case Decision::allow:
        return true;
    case Decision::openExternally:
        openThroughGate(url);
        return false;
    case Decision::refuse:
        break;
    }
    Q_EMIT navigationRefused(url);
    return false;
}
