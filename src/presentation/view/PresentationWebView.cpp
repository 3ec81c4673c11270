#include "presentation/view/PresentationWebView.h"

#include "document/PageSecurityPolicy.h"
#include "platform/PageAssets.h"
#include "platform/PageContextMenu.h"
#include "platform/PageLibraryScripts.h"
#include "platform/PreviewRequestGuard.h"
#include "platform/PreviewScheme.h"
#include "platform/PreviewSchemeHandler.h"
#include "platform/Resources.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWheelEvent>

namespace {

// The slide page: it stays on what the program loads. Links, form posts,
// redirects and scripts that try to go elsewhere are refused, and no new
// window is ever made.
class SlideWebPage : public QWebEnginePage
{
public:
    SlideWebPage(QWebEngineProfile *profile, PresentationWebView *view)
        : QWebEnginePage(profile, view)
        , m_view(view)
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame) override
    {
        if (isMainFrame && url.adjusted(QUrl::RemoveFragment) == m_view->expectedURL())
            return true;
        Q_EMIT m_view->navigationRefused(url);
        return false;
    }

private:
    PresentationWebView *m_view;
};

} // namespace

PresentationWebView::PresentationWebView(QWidget *parent)
    : QWebEngineView(parent)
    , m_profile(new QWebEngineProfile(this)) // off the record: nothing on disk
    , m_schemeHandler(new PreviewSchemeHandler(this))
    , m_requestGuard(new PreviewRequestGuard(PreviewRequestGuard::Network::closed, this))
{
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(m_requestGuard);
    m_profile->installUrlSchemeHandler(PreviewScheme::name(), m_schemeHandler);

    auto *page = new SlideWebPage(m_profile, this);
    QWebEngineSettings *settings = page->settings();
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    settings->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    settings->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    // Where the page paints nothing, the presentation's black shows through.
    page->setBackgroundColor(Qt::transparent);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // Only the newest page's own end counts, not an earlier page aborted
        // by it; the newest page stopped (by a navigation of the page's
        // script that was refused) is asked for again.
        const PageLoadReports::Result result = m_loads.take(info);
        if (result == PageLoadReports::Result::none)
            return;
        if (result == PageLoadReports::Result::loadAgain) {
            // Once the engine is done reporting, unless another page was asked
            // for meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, url = m_loads.expected()] {
                    if (url == m_loads.expected())
                        QWebEngineView::page()->load(url);
                },
                Qt::QueuedConnection);
            return;
        }
        m_loading = false;
        watchInputWidget();
        Q_EMIT pageLoaded(result == PageLoadReports::Result::succeeded);
    });
    setPage(page);
    // The program's own menu (Copy), never the engine's.
    new PageContextMenu(this);
}

PresentationWebView::~PresentationWebView()
{
    // The page must go before its profile; its last load report must not
    // reach this half-destroyed view.
    QWebEnginePage *shown = page();
    disconnect(shown, nullptr, this, nullptr);
    setPage(nullptr);
    delete shown;
}

void PresentationWebView::showItem(const QString &fragment, PresentationLayout layout, double zoomLevel,
                                   const std::optional<QUrl> &baseFolder)
{
    if (fragment.isEmpty())
        return;
    const QString nonce = PageSecurityPolicy::newNonce();
    QString html = SlidePage::slidePageHTML(fragment, layout, zoomLevel, nonce);
    html = PreviewSchemeHandler::withResourceURLs(html, Resources::root());
    html = PageSecurityPolicy::withPolicy(html, PageSecurityPolicy::servedOfflinePolicy(nonce));

    PageLibraryScripts::Libraries libraries;
    if (SlidePage::hasMath(fragment))
        libraries |= PageLibraryScripts::math;
    if (SlidePage::hasDiagram(fragment))
        libraries |= PageLibraryScripts::diagrams;
    QWebEngineScriptCollection &scripts = page()->scripts();
    scripts.clear();
    scripts.insert(PageLibraryScripts::scripts(libraries));

    const QString folder = baseFolder && baseFolder->isLocalFile() ? baseFolder->toLocalFile() : QString();
    m_loads.expect(m_schemeHandler->setPage(html, folder));
    m_loading = true;
    page()->load(m_loads.expected());
}

void PresentationWebView::setPageInputFilter(QObject *filter)
{
    m_pageInputFilter = filter;
    if (m_inputWidget && filter)
        m_inputWidget->installEventFilter(filter);
    watchInputWidget();
}

void PresentationWebView::scrollPage(int key)
{
    QString script;
    switch (key) {
    case Qt::Key_Up:
        script = QStringLiteral("window.scrollBy(0, -40)");
        break;
    case Qt::Key_Down:
        script = QStringLiteral("window.scrollBy(0, 40)");
        break;
    case Qt::Key_PageUp:
        script = QStringLiteral("window.scrollBy(0, -window.innerHeight * 0.9)");
        break;
    case Qt::Key_PageDown:
        script = QStringLiteral("window.scrollBy(0, window.innerHeight * 0.9)");
        break;
    case Qt::Key_Home:
        script = QStringLiteral("window.scrollTo(0, 0)");
        break;
    case Qt::Key_End:
        script = PageAssets::text(QLatin1StringView("slide-scroll-to-end.js"));
        break;
    default:
        return;
    }
    // Our own world: the page's scripts cannot see or replace this.
    page()->runJavaScript(script, QWebEngineScript::ApplicationWorld);
}

bool PresentationWebView::event(QEvent *event)
{
    // The widget that draws the page is made when the first page loads.
    if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
        watchInputWidget();
    return QWebEngineView::event(event);
}

void PresentationWebView::watchInputWidget()
{
    QWidget *input = focusProxy();
    if (!input || input == m_inputWidget)
        return;
    m_inputWidget = input;
    input->installEventFilter(this);
    if (m_pageInputFilter)
        input->installEventFilter(m_pageInputFilter);
}

bool PresentationWebView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_inputWidget) {
        // The slide's size is the presentation's zoom, not the page's own:
        // Ctrl+wheel and pinch do nothing.
        if (event->type() == QEvent::Wheel
            && (static_cast<QWheelEvent *>(event)->modifiers() & Qt::ControlModifier))
            return true;
        if (event->type() == QEvent::NativeGesture)
            return true;
    }
    return QWebEngineView::eventFilter(watched, event);
}
