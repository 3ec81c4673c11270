#include "preview/PreviewWebPage.h"

#include "preview/PreviewInputGate.h"
#include "preview/PreviewNavigationPolicy.h"

#include <QDesktopServices>
#include <QWebEngineSettings>

PreviewWebPage::PreviewWebPage(QWebEngineProfile *profile, bool scripting, QObject *parent)
    : QWebEnginePage(profile, parent)
    , openExternally([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, scripting);
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
}

bool PreviewWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    using namespace PreviewNavigationPolicy;
    const Kind kind = type == NavigationTypeLinkClicked ? Kind::linkClicked : Kind::other;
    switch (decide(url, kind, isMainFrame, this->url(), m_expectedURL)) {
    case Decision::allow:
        return true;
    case Decision::openExternally:
        if (m_inputGate) {
            QPointer<PreviewWebPage> self(this);
            m_inputGate->requestOpen(url, [self, url] {
                if (self && self->openExternally)
                    self->openExternally(url);
            });
        }
        return false;
    case Decision::refuse:
        break;
    }
    Q_EMIT navigationRefused(url);
    return false;
}
