#include "preview/PreviewPaneCoordinator.h"

#include "document/PageSecurityPolicy.h"
#include "platform/Log.h"
#include "platform/MemoryRelease.h"
#include "platform/PageContextMenu.h"
#include "platform/PageLibraryScripts.h"
#include "platform/PreviewRequestGuard.h"
#include "platform/PreviewScheme.h"
#include "platform/PreviewSchemeHandler.h"
#include "platform/Resources.h"
#include "preview/LinkSightCheck.h"
#include "preview/MarkColour.h"
#include "preview/PageCurtain.h"
#include "preview/PreviewBridge.h"
#include "preview/PreviewInputGate.h"
#include "preview/PreviewMessage.h"
#include "preview/PreviewNavigationPolicy.h"
#include "preview/PreviewPageScripts.h"
#include "preview/PreviewWebPage.h"
#include "vault/VaultManager.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <QWebChannel>
#include <QWebEngineLoadingInfo>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <utility>

namespace {

constexpr int ScrollRestoreDelayMs = 50;
// How often the view is looked at for the mark of a page just loaded (a page
// that never shows it is shown as it is: PageCurtain::MostHeldMs).
constexpr int DrawnCheckIntervalMs = 8;
// After a page is let go, until what it held in this process is freed.
constexpr int ReleaseAfterParkMs = 2000;
// How often a new page is asked whether it runs scripts, and after how many
// asks without the answer set a warning is logged.
constexpr int ScriptingCheckIntervalMs = 10;
constexpr int ScriptingCheckWarnAfter = 500;

// What a program page gets at document creation: the bridge's shim and the
// page libraries, the diagram library only for pages with diagrams.
const QList<QWebEngineScript> &programPageScripts(bool withDiagrams)
{
    static const auto make = [](bool diagrams) {
        QList<QWebEngineScript> list{PageLibraryScripts::documentCreationScript(
            QStringLiteral("tallowpress-bridge"), PreviewPageScripts::messageHandlerShim())};
        // The hover card lives in a world of the program's own, where the
        // page's scripts cannot reach it.
        QWebEngineScript card;
        card.setName(QStringLiteral("tallowpress-hover-card"));
        card.setSourceCode(PreviewPageScripts::hoverCardScript());
        card.setInjectionPoint(QWebEngineScript::DocumentReady);
        card.setWorldId(QWebEngineScript::ApplicationWorld);
        card.setRunsOnSubFrames(false);
        list << card;
        PageLibraryScripts::Libraries libraries = PageLibraryScripts::domPatching | PageLibraryScripts::math;
        if (diagrams)
            libraries |= PageLibraryScripts::diagrams;
        list += PageLibraryScripts::scripts(libraries);
        return list;
    };
    // Each made when first asked for: the diagram library is read only once
    // a page has a diagram.
    if (withDiagrams) {
        static const QList<QWebEngineScript> withDiagramLibrary = make(true);
        return withDiagramLibrary;
    }
    static const QList<QWebEngineScript> withoutDiagramLibrary = make(false);
    return withoutDiagramLibrary;
}

} // namespace

PreviewPaneCoordinator::PreviewPaneCoordinator(QWebEngineView *view, VaultManager *vault, QObject *parent)
    : QObject(parent)
    , m_view(view)
    , m_vault(vault)
    , m_profile(new QWebEngineProfile(this))
    , m_schemeHandler(new PreviewSchemeHandler(this))
    , m_requestGuard(new PreviewRequestGuard(this))
    , m_page(nullptr)
    , m_channel(new QWebChannel(this))
    , m_bridge(new PreviewBridge(this))
    , m_inputGate(new PreviewInputGate(view, this))
    , m_linkSight(new LinkSightCheck(view, this))
    , m_curtain(view ? new PageCurtain(view) : nullptr)
    , m_parkTimer(new QTimer(this))
{
    // A profile of its own, kept in memory: the preview's gate and scheme
    // apply to its pages only, and it leaves nothing on disk.
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    m_profile->setUrlRequestInterceptor(m_requestGuard);
    m_profile->installUrlSchemeHandler(PreviewScheme::name(), m_schemeHandler);

    connect(m_inputGate, &PreviewInputGate::targetWanted, this, &PreviewPaneCoordinator::findClickTarget);
    // A double click selects the word, in a link too.
    connect(m_inputGate, &PreviewInputGate::wordWanted, this, [this](QPointF point) {
        if (!m_page || (!isShowingProgramPage() && !isShowingDocumentHTML()))
            return;
        const double zoom = m_page->zoomFactor() > 0 ? m_page->zoomFactor() : 1.0;
        m_page->runJavaScript(PreviewPageScripts::selectWordScript(point.x() / zoom, point.y() / zoom),
                              QWebEngineScript::ApplicationWorld);
    });
    // A press is judged before the page hears of it.
    m_inputGate->setPressJudge([this](QPointF point, quint64 press, qint64 at, std::function<void()> judged) {
        m_latestPress = press;
        m_linkSight->pressed(m_page, point, press, at, std::move(judged));
    });
    // The page's menu is the program's: its link is the one the press that
    // asked for it was judged to land on, opened as a click opens it.
    if (m_view)
        new PageContextMenu(m_view, [this](QPoint) { return menuLink(); });
    // The frames the view showed are timed as the inputs are.
    m_linkSight->setClock([gate = QPointer<PreviewInputGate>(m_inputGate)] { return gate ? gate->now() : 0; });
    if (m_curtain)
        connect(m_curtain, &PageCurtain::heldChanged, m_inputGate, &PreviewInputGate::setPageOutOfSight);
    m_channel->registerObject(QStringLiteral("previewBridge"), m_bridge);
    connect(m_bridge, &PreviewBridge::messageReceived, this, &PreviewPaneCoordinator::handleMessage);
    usePageWithScripting(true);

    m_parkTimer->setSingleShot(true);
    m_parkTimer->setInterval(ParkAfterMs);
    connect(m_parkTimer, &QTimer::timeout, this, &PreviewPaneCoordinator::park);
    if (m_view)
        m_view->installEventFilter(this);
}

PreviewPaneCoordinator::~PreviewPaneCoordinator()
{
    // The pages must go before their profile (a page replaced may still wait
    // to be deleted). As it goes, a page answers the scripts still running
    // (with empty results) and may report its load as ended: neither may
    // reach this object, half destroyed by then.
    if (m_view && m_view->page() == m_page)
        m_view->setPage(nullptr);
    m_page = nullptr;
    const QList<PreviewWebPage *> pages = findChildren<PreviewWebPage *>(Qt::FindDirectChildrenOnly);
    for (PreviewWebPage *page : pages)
        disconnect(page, nullptr, this, nullptr);
    qDeleteAll(pages);
}

void PreviewPaneCoordinator::usePageWithScripting(bool scripting)
{
    if (m_page && m_page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled) == scripting)
        return;
    // A page keeps the scripting it was made with: a document's own HTML is
    // never shown while scripts run, not even on its way out.
    auto *page = new PreviewWebPage(m_profile, scripting, this);
    page->setInputGate(m_inputGate);
    page->setZoomFactor(m_zoomLevel);
    // Behind a document's own HTML the engine paints what a browser paints,
    // white: a page that sets no colours of its own is drawn black on it, and
    // would be unreadable on a dark theme's background.
    const QColor background = scripting ? m_themeBackground : QColor(Qt::white);
    if (background.isValid())
        page->setBackgroundColor(background);
    connect(page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo &info) {
        // Only the end of the load the program started counts: an aborted
        // earlier load must not end the one in flight. The load stopped (by
        // a navigation of the page's script that was refused) is asked for
        // again.
        switch (m_page->takeLoadReport(info)) {
        case PageLoadReports::Result::succeeded:
            loadFinished(true);
            break;
        case PageLoadReports::Result::failed:
            loadFinished(false);
            break;
        case PageLoadReports::Result::loadAgain:
            // Once the engine is done reporting, unless another page was
            // asked for (or the page replaced) meanwhile.
            QMetaObject::invokeMethod(
                this,
                [this, page = QPointer<PreviewWebPage>(m_page), url = m_page->expectedURL()] {
                    if (page && page == m_page && url == m_page->expectedURL())
                        m_page->load(url);
                },
                Qt::QueuedConnection);
            break;
        case PageLoadReports::Result::none:
            break;
        }
    });
    // A renderer gone in the middle of a load never reports the load's end;
    // pages waiting for it would wait for ever.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this] {
        m_rendererGone = true;
        // Nor does it answer whether it runs scripts: the page waiting for
        // that loads in a new renderer, which starts with the page's settings.
        if (m_checkingScripting) {
            startLoad(m_page->expectedURL());
            return;
        }
        if (m_isLoadingContent)
            loadFinished(false);
    });

    PreviewWebPage *old = std::exchange(m_page, page);
    m_appliedPageKind.reset();
    // Qt hands a page's settings to the engine a little after they are set,
    // and a new page already has an empty document: one made with scripting
    // off loads nothing until it answers that it runs none.
    m_scriptingSettled = scripting;
    m_checkingScripting = false;
    m_rendererGone = false;
    ++m_scriptingCheck;
    if (m_view)
        m_view->setPage(page);
    if (old) {
        disconnect(old, nullptr, this, nullptr);
        // Later: this may run inside an answer of the old page's.
        old->deleteLater();
    }
}

void PreviewPaneCoordinator::setParkDelay(int ms)
{
    m_parkTimer->setInterval(ms);
}

bool PreviewPaneCoordinator::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        // The engine's widget for the page (each new page gets one as its
        // first load starts).
        if (event->type() == QEvent::ChildAdded && static_cast<QChildEvent *>(event)->child()->isWidgetType())
            handOverPageBackground();
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show) {
            // The page's lines flow anew: the editor's place comes elsewhere.
            ++m_pageChanges;
        }
        if (event->type() == QEvent::Hide) {
            m_parkTimer->start();
        } else if (event->type() == QEvent::Show) {
            m_parkTimer->stop();
            m_parkWhenSettled = false;
            // Once the events of the moment are through: a tab shown only on
            // the way to another (files opened together each come forward as
            // they open) builds nothing.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (m_view && m_view->isVisible())
                        unpark();
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool PreviewPaneCoordinator::isHidden() const
{
    return m_view && !m_view->isVisible() && !m_page->isVisible();
}

void PreviewPaneCoordinator::park()
{
    if (m_parked || !isHidden() || m_lastHTML.isEmpty())
        return;
    // Only a document page at rest is let go: one loading or being patched
    // (a hidden preview is still patched as the text changes) is let go once
    // it is done, or it would keep its renderer until shown again.
    if (m_isLoadingContent || m_patchInFlight) {
        m_parkWhenSettled = true;
        return;
    }
    m_parkWhenSettled = false;
    // The PDF grid keeps no page to build again: it stays as it is.
    const bool programPage = isShowingProgramPage();
    if (!programPage && !isShowingDocumentHTML())
        return;
    // The position is read as for a reload: a document's own HTML in a world
    // of the program's own.
    const quint32 world = programPage ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
    QPointer<PreviewPaneCoordinator> self(this);
    const quint64 load = m_loadSerial;
    // As for a reload: read before a pending return to the last place ran,
    // the page's position is its top, not the place it is kept at.
    const bool readBeforeRestore = m_restorePending;
    m_page->runJavaScript(programPage ? PreviewPageScripts::programScrollPositionScript()
                                      : PreviewPageScripts::scrollPositionScript(),
                          world, [self, load, readBeforeRestore](const QVariant &result) {
        // Shown again meanwhile: it stays.
        if (!self || !self->m_page || self->m_parked || !self->isHidden())
            return;
        // Another page on its way: its position is read once it is there.
        if (load != self->m_loadSerial || self->m_isLoadingContent || self->m_patchInFlight) {
            self->m_parkWhenSettled = true;
            self->parkIfSettled();
            return;
        }
        bool isNumber = false;
        const double fraction = result.toDouble(&isNumber);
        // Read before the page went back to its place, the place kept (by
        // block too) stays.
        if (!readBeforeRestore && !self->m_restorePending) {
            self->m_savedScrollPercentage = isNumber && result.isValid() ? fraction : 0;
            self->m_savedBlock = {};
        }
        // The page built again when shown is taken to the place kept.
        self->m_restorePending = false;
        self->m_parked = true;
        self->m_shownBlocks.reset();
        self->m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
        // The engine frees what it kept in this process for the page (its
        // frames, its records of the renderer) over the next moments, into
        // holes of the allocator's many arenas, where it would stay: it goes
        // back to the system once freed.
        QTimer::singleShot(ReleaseAfterParkMs, self, [] { MemoryRelease::releaseFreeMemorySoon(); });
    });
}

void PreviewPaneCoordinator::restoreScrollOnLoad(double fraction)
{
    m_savedScrollPercentage = fraction;
    m_savedBlock = {};
    m_reportedScroll = fraction;
    m_shouldRestoreScroll = fraction > 0;
}

void PreviewPaneCoordinator::parkIfSettled()
{
    if (m_parkWhenSettled && !m_isLoadingContent && !m_patchInFlight)
        park();
}

void PreviewPaneCoordinator::holdFirstPage()
{
    if (!m_hasLoadedInitialContent)
        m_parked = true;
}

void PreviewPaneCoordinator::releaseFirstPage()
{
    if (!m_hasLoadedInitialContent)
        unpark();
}

void PreviewPaneCoordinator::unpark()
{
    if (!m_parked)
        return;
    m_parked = false;
    dropWaitingPages();
    // Held before its first page: the first page comes with the next.
    if (m_lastHTML.isEmpty())
        return;
    m_isLoadingContent = true;
    // A first page held back has no place to go back to: it stays where the
    // editor sends it, not taken back to its top once it has loaded.
    m_shouldRestoreScroll = m_savedScrollPercentage > 0;
    m_hasLoadedInitialContent = true;
    m_shownScope = m_lastScope;
    loadFullDocument(m_lastHTML);
}

void PreviewPaneCoordinator::handOverPageBackground()
{
    if (!m_page)
        return;
    // The engine hands a page's background colour to the process that draws
    // it only when set while the page has a widget: one set before (every
    // new page's) stays behind, and the page's first frames, drawn before
    // its own sheet applies, come out white over a dark theme. The page
    // takes a colour only when it differs from its own, so it is told one
    // a shade off first; the renderer takes both before it draws again.
    const QColor background = m_page->backgroundColor();
    m_page->setBackgroundColor(QColor::fromRgba(background.rgba() ^ 1u));
    m_page->setBackgroundColor(background);
}

void PreviewPaneCoordinator::setThemeBackground(const QColor &color)
{
    if (!color.isValid() || color == m_themeBackground)
        return;
    m_themeBackground = color;
    if (m_page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled))
        m_page->setBackgroundColor(color);
}

void PreviewPaneCoordinator::setZoomLevel(double zoom)
{
    ++m_pageChanges;
    m_zoomLevel = zoom;
    if (m_page->zoomFactor() != zoom)
        m_page->setZoomFactor(zoom);
}

bool PreviewPaneCoordinator::isShowingProgramPage() const
{
    return !m_parked && m_loadedProgramPage && !m_schemeHandler->pageURL().isEmpty()
        && m_page->url().adjusted(QUrl::RemoveFragment) == m_schemeHandler->pageURL();
}

void PreviewPaneCoordinator::loadHTML(const QString &html, const PageScope &scope)
{
    if (html.isEmpty() || !m_view)
        return;
    m_lastHTML = html;
    m_lastScope = scope;
    dropWaitingPages();
    if (m_parked)
        return;
    m_isLoadingContent = true;
    m_shownScope = scope;
    if (!m_hasLoadedInitialContent)
        loadFullDocument(html);
    else
        saveScrollAndReload(html);
    m_hasLoadedInitialContent = true;
}

void PreviewPaneCoordinator::updateHTML(const QString &html,
                                        const std::optional<PreviewBlockDiff::PageBlocks> &blocks,
                                        const PageScope &scope)
{
    if (!m_view)
        return;
    m_lastHTML = html;
    m_lastScope = scope;
    // This page supersedes one still waiting for a patch, whichever way it goes.
    m_pendingPatch.clear();
    m_pendingBlocks.reset();
    if (m_parked)
        return;
    if (!m_hasLoadedInitialContent) {
        m_isLoadingContent = true;
        m_shownScope = scope;
        loadFullDocument(html, blocks);
        return;
    }
    // A load in flight is let finish: starting it again for every newer page
    // would, on a long page loading for longer than keys come, never show any.
    // The newest page waits and follows the load.
    if (m_isLoadingContent) {
        m_pageAfterLoad = html;
        m_blocksAfterLoad = blocks;
        m_scopeAfterLoad = scope;
        return;
    }
    const size_t hash = PreviewPageScripts::styleHash(html);
    // A vault opened or closed moves the folder the page's files come from
    // (a PDF's pages among them): only a page loaded anew reads from there.
    const bool sameFolder = m_schemeHandler->baseFolder() == QDir::cleanPath(baseFolder());
    // An edit that changes what the page may show (the note's own styles
    // apply or not, the files whose text it shows) loads it fresh: an update
    // in place would have to undo exactly what the note may no longer do.
    if (hash == m_lastStyleHash && scope == m_shownScope && m_programPage && isShowingProgramPage() && sameFolder) {
        patchInPlace(html, blocks);
        return;
    }
    m_lastStyleHash = hash;
    m_shownScope = scope;
    m_isLoadingContent = true;
    saveScrollAndReload(html, blocks);
}

std::optional<PreviewBlockDiff::PageBlocks>
PreviewPaneCoordinator::blocksOf(const QString &html, const std::optional<PreviewBlockDiff::PageBlocks> &blocks)
{
    // The render split the page it made; a page of megabytes is not split
    // again here, on the thread that draws the window.
    if (blocks && blocks->page.constData() == html.constData())
        return blocks;
    return PreviewBlockDiff::split(html);
}

void PreviewPaneCoordinator::patchInPlace(const QString &html,
                                          const std::optional<PreviewBlockDiff::PageBlocks> &blocks)
{
    // One patch at a time: while the page works on one, only the newest page
    // waits, so fast typing never queues up stale pages in the page.
    if (m_patchInFlight) {
        m_pendingPatch = html;
        m_pendingBlocks = blocks;
        return;
    }
    m_patchInFlight = true;
    m_updateClock.start();
    // Most edits change a block or two: those blocks alone go to the page,
    // which spares it parsing and comparing the whole body.
    std::optional<PreviewBlockDiff::PageBlocks> next = blocksOf(html, blocks);
    std::optional<PreviewBlockDiff::BlockPatch> patch;
    if (next && m_shownBlocks)
        patch = PreviewBlockDiff::diff(*m_shownBlocks, *next);
    m_shownBlocks = std::move(next);
    if (patch) {
        const QString changed = PreviewSchemeHandler::withResourceURLs(patch->html, Resources::root());
        runPatch(html, PreviewPageScripts::patchBlocksCall(patch->start, patch->oldCount, patch->removeCount,
                                                           changed));
    } else {
        runPatch(html, {});
    }
}

void PreviewPaneCoordinator::runPatch(const QString &html, const QString &blockScript)
{
    const bool asBlocks = !blockScript.isEmpty();
    const QString script = asBlocks ? blockScript
                                    : PreviewPageScripts::updateBodyCall(
                                          PreviewSchemeHandler::withResourceURLs(html, Resources::root()));
    QPointer<PreviewPaneCoordinator> self(this);
    const quint64 load = m_loadSerial;
    ++m_pageChanges;
    m_page->runJavaScript(script, [self, html, asBlocks, load](const QVariant &result) {
        if (!self || !self->m_page)
            return;
        const bool reloaded = load != self->m_loadSerial;
        if (asBlocks && result != QVariant(true) && !reloaded) {
            // The page was not as believed: it gets the whole page.
            self->runPatch(html, {});
            return;
        }
        self->m_patchInFlight = false;
        if (result != QVariant(true) && !reloaded) {
            // The page could not take the update (its update script is gone,
            // or failed on the way): it is loaded anew, with the newest page,
            // so that the preview always follows the text.
            QString next = std::exchange(self->m_pendingPatch, QString());
            std::optional<PreviewBlockDiff::PageBlocks> nextBlocks = std::exchange(self->m_pendingBlocks, {});
            if (next.isEmpty()) {
                next = html;
                nextBlocks = self->m_shownBlocks;
            }
            self->m_isLoadingContent = true;
            self->saveScrollAndReload(next, nextBlocks);
            return;
        }
        // A full load started meanwhile carries a newer page than this patch.
        if (!reloaded) {
            Q_EMIT self->pageUpdated(self->m_updateClock.elapsed(), html);
            Q_EMIT self->pagePatched();
        }
        // The newest page waiting is never dropped: it is patched in, or
        // loaded in full when the page can no longer take a patch.
        const QString next = std::exchange(self->m_pendingPatch, QString());
        const std::optional<PreviewBlockDiff::PageBlocks> nextBlocks = std::exchange(self->m_pendingBlocks, {});
        if (next.isEmpty()) {
            self->parkIfSettled();
            return;
        }
        // The page waiting is the newest one, which came for a patch.
        if (!self->m_isLoadingContent && self->isShowingProgramPage())
            self->patchInPlace(next, nextBlocks);
        else
            self->updateHTML(next, nextBlocks, self->m_lastScope);
    });
}

void PreviewPaneCoordinator::loadStandalonePage(const QString &html)
{
    if (!m_view)
        return;
    m_lastHTML.clear();
    // Document pages waiting, and a patch's answer still to come, are for the
    // page this one replaces.
    dropWaitingPages();
    ++m_loadSerial;
    ++m_standaloneSerial;
    m_isLoadingContent = true;
    m_shouldRestoreScroll = false;
    m_restorePending = false;
    applyPageKind(PageKind::standalonePage);
    m_loadedProgramPage = false;
    m_loadedDocumentHTML = false;
    startLoad(m_schemeHandler->setPage(PageSecurityPolicy::securedServedPage(html), QString()));
}

bool PreviewPaneCoordinator::isShowingDocumentHTML() const
{
    return !m_parked && m_loadedDocumentHTML && !m_schemeHandler->pageURL().isEmpty()
        && m_page->url().adjusted(QUrl::RemoveFragment) == m_schemeHandler->pageURL();
}

void PreviewPaneCoordinator::saveScrollAndReload(const QString &html,
                                                 const std::optional<PreviewBlockDiff::PageBlocks> &blocks)
{
    const bool programPage = isShowingProgramPage();
    if (!programPage && !isShowingDocumentHTML()) {
        loadFullDocument(html, blocks);
        return;
    }
    // The page shown stays in sight until the next one is drawn in its place.
    if (m_curtain)
        m_curtain->hold();
    // A document's own HTML is reloaded on every edit too; its scroll position
    // is read from a world of our own, which its scripts can neither see nor
    // change, and the page still gets no bridge.
    const quint32 world = programPage ? QWebEngineScript::MainWorld : QWebEngineScript::ApplicationWorld;
    QPointer<PreviewPaneCoordinator> self(this);
    const quint64 standalone = m_standaloneSerial;
    // Read before a pending return to the last place ran, the page's position
    // is its top, whenever the answer comes.
    const bool readBeforeRestore = m_restorePending;
    // A page of the program's is read for the block at the top of the view
    // too, which the page loaded fresh is taken back to.
    m_page->runJavaScript(programPage ? PreviewPageScripts::programScrollPlaceScript()
                                      : PreviewPageScripts::scrollPositionScript(),
                          world, [self, html, blocks, standalone, readBeforeRestore, programPage](const QVariant &result) {
        // A page of the program's own asked for meanwhile (the PDF grid)
        // replaces this document page; it is not loaded over it.
        if (!self || !self->m_page || standalone != self->m_standaloneSerial)
            return;
        bool isNumber = false;
        const PreviewPageScripts::ScrollPlace place = programPage ? PreviewPageScripts::scrollPlace(result)
                                                                  : PreviewPageScripts::ScrollPlace{};
        const double fraction = programPage ? place.fraction : result.toDouble(&isNumber);
        isNumber = isNumber || (programPage && !result.toList().isEmpty());
        // A page that has not yet been taken to where the last one was (a
        // reload right after a load) keeps that place rather than its top.
        if (readBeforeRestore || self->m_restorePending) {
            self->m_shouldRestoreScroll = true;
        } else if (isNumber && result.isValid()) {
            self->m_savedScrollPercentage = fraction;
            self->m_savedBlock = place;
            self->m_shouldRestoreScroll = true;
        }
        self->loadFullDocument(html, blocks);
    });
}

void PreviewPaneCoordinator::loadFullDocument(const QString &html,
                                              const std::optional<PreviewBlockDiff::PageBlocks> &blocks)
{
    // The full load carries the newest page; a waiting patch is older, and a
    // patch still in flight answers for a page that is going away.
    m_pendingPatch.clear();
    m_pendingBlocks.reset();
    ++m_loadSerial;
    const bool programPage = m_programPage;
    m_shownBlocks = programPage ? blocksOf(html, blocks) : std::nullopt;
    // The page about to show has this style, so the first edit after opening
    // patches it in place instead of loading it all again.
    m_lastStyleHash = PreviewPageScripts::styleHash(html);
    const bool longArticle = m_shownBlocks && PreviewPageScripts::isLongArticle(*m_shownBlocks);
    QString page = longArticle ? PreviewPageScripts::parkedLongArticle(*m_shownBlocks) : html;
    if (programPage)
        page = PreviewPageScripts::injectPreviewAssets(page, m_scrollPastEnd);
    page = PreviewSchemeHandler::withResourceURLs(page, Resources::root());
    // The program's pages run their own scripts by a nonce new with every
    // load; a document's own HTML page runs none.
    page = programPage ? PageSecurityPolicy::securedServedPage(page) : PreviewPageScripts::withContentSecurityPolicy(page);
    // A page gains its first diagram through a new style sheet, which loads
    // the page again: patches never bring one to a page without the library.
    applyPageKind(!programPage                                            ? PageKind::documentHTML
                  : html.contains(QLatin1String("class=\"mermaid\"")) ? PageKind::programPageWithDiagrams
                                                                        : PageKind::programPage);
    m_loadedProgramPage = programPage;
    m_loadedDocumentHTML = !programPage;
    m_updateClock.start();
    m_loadingPage = html;
    // A document's own HTML reads the files of its own folder only, never
    // the rest of the vault.
    startLoad(programPage ? m_schemeHandler->setPage(page, baseFolder())
                          : m_schemeHandler->setPage(page, documentFolder(), PreviewSchemeHandler::documentPage));
}

void PreviewPaneCoordinator::applyPageKind(PageKind kind)
{
    // A document's own HTML runs no script whatever its markup says: it is
    // shown in a page with scripting off in the page's own world, so where its
    // markup ends, and where the policy stands in it, no longer decides
    // anything. What the program asks of it (its scroll position, what a click
    // landed on) runs in a world of the program's own, which stays on.
    usePageWithScripting(kind != PageKind::documentHTML);
    if (m_appliedPageKind && *m_appliedPageKind == kind)
        return;
    m_appliedPageKind = kind;
    // A document's own HTML and the standalone pages get neither the channel
    // nor the program's scripts, but for the click check's mark.
    QWebEngineScriptCollection &scripts = m_page->scripts();
    scripts.clear();
    // The click check's mark is in every page from the start.
    scripts.insert(PreviewPageScripts::linkSightMarkScript());
    if (kind == PageKind::programPage || kind == PageKind::programPageWithDiagrams) {
        scripts.insert(programPageScripts(kind == PageKind::programPageWithDiagrams));
        m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    } else {
        m_page->setWebChannel(nullptr);
    }
}

void PreviewPaneCoordinator::startLoad(const QUrl &url)
{
    // Whatever loads next (the page built again, the PDF grid) ends parking.
    m_parked = false;
    if (m_page->lifecycleState() != QWebEnginePage::LifecycleState::Active)
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    m_page->setExpectedURL(url);
    // A renderer started for this load (the page's one having gone) takes the
    // page's settings as they are.
    if (m_scriptingSettled || m_rendererGone) {
        m_scriptingSettled = true;
        m_rendererGone = false;
        m_checkingScripting = false;
        ++m_scriptingCheck;
        m_page->load(url);
        return;
    }
    if (!m_checkingScripting) {
        m_checkingScripting = true;
        loadOnceScriptingSettled(++m_scriptingCheck, 0);
    }
}

void PreviewPaneCoordinator::loadOnceScriptingSettled(quint64 check, int asked)
{
    // The page is asked until it answers as set, however long that takes:
    // a document is never shown on a guess. Then the newest page asked for
    // loads.
    QPointer<PreviewPaneCoordinator> self(this);
    m_page->runJavaScript(
        PreviewPageScripts::scriptingEnabledScript(), QWebEngineScript::ApplicationWorld,
        [self, check, asked](const QVariant &answer) {
            if (!self || !self->m_page || check != self->m_scriptingCheck)
                return;
            const bool wanted = self->m_page->settings()->testAttribute(QWebEngineSettings::JavascriptEnabled);
            if (!answer.isValid() || answer.toBool() != wanted) {
                if (asked == ScriptingCheckWarnAfter)
                    qCWarning(lcDocument) << "Preview: the page has not yet taken its scripting setting";
                QTimer::singleShot(ScriptingCheckIntervalMs, self, [self, check, asked] {
                    if (self && check == self->m_scriptingCheck)
                        self->loadOnceScriptingSettled(check, asked + 1);
                });
                return;
            }
            self->m_scriptingSettled = true;
            self->startLoad(self->m_page->expectedURL());
        });
}

QString PreviewPaneCoordinator::baseFolder() const
{
    if (m_vault && m_vault->isVaultOpen() && m_vault->vaultURL().isLocalFile())
        return m_vault->vaultURL().toLocalFile();
    if (m_documentURL.isLocalFile())
        return QFileInfo(m_documentURL.toLocalFile()).absolutePath();
    return Resources::root();
}

QString PreviewPaneCoordinator::documentFolder() const
{
    return m_documentURL.isLocalFile() ? QFileInfo(m_documentURL.toLocalFile()).absolutePath() : QString();
}

void PreviewPaneCoordinator::findClickTarget(quint64 serial, QPointF point, bool focused, quint64 press, qint64 at)
{
    QPointer<PreviewPaneCoordinator> self(this);
    const auto answered = [self, serial] {
        if (self)
            self->m_inputGate->pageAnswered(serial);
    };
    m_linkSight->find(m_page, point, focused, press, at, [self, serial](const LinkSightCheck::Target &target) {
        if (!self)
            return;
        if (target.unanswered) {
            self->m_inputGate->giveUp(serial);
            return;
        }
        // Every link the preview opens is opened from here: an address once
        // the page asks to follow it and the gate finds it is this one, a
        // wikilink's note (the page's, an embedded note's, the hover card's)
        // on this answer alone, which the page's script cannot give.
        self->m_inputGate->setTarget(serial, target.url);
        if (!target.note.isEmpty() && self->isShowingProgramPage())
            self->m_inputGate->openForTarget(serial, [self, note = target.note] {
                if (self && self->onWikilinkClick && self->isShowingProgramPage())
                    self->onWikilinkClick(note);
            });
    }, answered);
}

std::optional<PageContextMenu::Link> PreviewPaneCoordinator::menuLink()
{
    if (!isShowingProgramPage() && !isShowingDocumentHTML())
        return std::nullopt;
    const LinkSightCheck::Target target = m_linkSight->pressedTarget(m_latestPress);
    QPointer<PreviewPaneCoordinator> self(this);
    if (!target.note.isEmpty()) {
        QString name = target.note;
        if (name.endsWith(QLatin1String(".md"), Qt::CaseInsensitive))
            name.chop(3);
        return PageContextMenu::Link{QStringLiteral("[[%1]]").arg(name), [self, note = target.note] {
                                         if (self && self->onWikilinkClick && self->isShowingProgramPage())
                                             self->onWikilinkClick(note);
                                     }};
    }
    if (target.url.isEmpty())
        return std::nullopt;
    PageContextMenu::Link link{target.url.toString(), {}};
    if (PreviewNavigationPolicy::isExternallyOpenable(target.url)) {
        link.open = [self, url = target.url] {
            if (self && self->m_page && self->m_page->openExternally && !self->m_page->openExternally(url))
                Q_EMIT self->m_page->externalOpenFailed(url);
        };
    }
    return link;
}

bool PreviewPaneCoordinator::runInPage(const QString &script)
{
    if (!m_view || m_isLoadingContent || !isShowingProgramPage())
        return false;
    m_page->runJavaScript(script);
    return true;
}

void PreviewPaneCoordinator::syncPlace(const QString &script)
{
    // Typing reports the editor's place at every key; the page is only asked
    // to move when that could move it. Every script sent to the page costs
    // its engine a compile, a run and a layout check.
    const SyncedPlace now{script, m_page, m_loadSerial, m_pageChanges};
    if (now == m_syncedPlace)
        return;
    if (runInPage(script)) {
        m_syncedPlace = now;
        // The editor's place is newer than the one a page just loaded was
        // still to be taken back to.
        m_restorePending = false;
    }
}

void PreviewPaneCoordinator::scrollToPercentage(double fraction)
{
    syncPlace(PreviewPageScripts::scrollToPercentCall(fraction));
}

void PreviewPaneCoordinator::scrollToSourceLine(int line)
{
    syncPlace(PreviewPageScripts::scrollToSourceLineScript(line));
}

void PreviewPaneCoordinator::showWikilinkPreview(const QString &html, double x, double y)
{
    if (!m_view || !isShowingProgramPage())
        return;
    m_page->runJavaScript(PreviewPageScripts::showWikilinkPreviewCall(html, x, y), QWebEngineScript::ApplicationWorld);
}

void PreviewPaneCoordinator::handleMessage(const QString &channel, const QJsonValue &body)
{
    // Whatever page is shown can reach the channel's transport; only the
    // program's own page is heard.
    if (!isShowingProgramPage())
        return;
    const PreviewMessage::Message message = PreviewMessage::parse(channel, body);
    if (const auto *scroll = std::get_if<PreviewMessage::Scroll>(&message)) {
        ++m_pageChanges;
        m_reportedScroll = scroll->percentage;
        if (onScrollChanged)
            onScrollChanged(scroll->percentage);
    } else if (const auto *action = std::get_if<PreviewMessage::FileAction>(&message)) {
        // Script alone never opens anything: only a click or key press just
        // given to the preview does, once; an address only when the click
        // landed on it.
        QPointer<PreviewPaneCoordinator> self(this);
        auto perform = [self, action = *action] {
            QTimer::singleShot(0, self, [self, action] {
                if (self)
                    performFileAction(action, self->fileActions);
            });
        };
        if (action->type == QLatin1String("openURL")) {
            m_inputGate->requestOpen(QUrl(action->url), perform);
        } else if (m_inputGate->takeRequest()) {
            perform();
        } else {
            qCWarning(lcDocument) << "Preview: dropped a" << action->type << "request that followed no user input";
        }
    } else if (const auto *hover = std::get_if<PreviewMessage::WikilinkHover>(&message)) {
        if (onWikilinkHover)
            onWikilinkHover(hover->filename, hover->x, hover->y);
    }
}

void PreviewPaneCoordinator::loadFinished(bool ok)
{
    m_isLoadingContent = false;
    const QString loaded = std::exchange(m_loadingPage, QString());
    if (ok && m_updateClock.isValid() && (m_loadedProgramPage || m_loadedDocumentHTML))
        Q_EMIT pageUpdated(m_updateClock.elapsed(), loaded);
    if (ok) {
        if (m_page->zoomFactor() != m_zoomLevel)
            m_page->setZoomFactor(m_zoomLevel);
        if (m_shouldRestoreScroll) {
            m_shouldRestoreScroll = false;
            m_restorePending = true;
            // Only the newest return is made, and only while nothing has
            // given the page a newer place meanwhile (the editor's, a page
            // loaded or let go): made later, it would take the page from
            // there back to where it was before.
            const quint64 restore = ++m_restoreSerial;
            QTimer::singleShot(ScrollRestoreDelayMs, this, [this, restore] {
                if (restore != m_restoreSerial)
                    return;
                // The editor gave the page its place meanwhile.
                if (!m_restorePending) {
                    revealOnceDrawn();
                    return;
                }
                // A page came to load over this one before it was taken to
                // its place: that page takes the place instead.
                if (m_isLoadingContent) {
                    m_shouldRestoreScroll = true;
                    return;
                }
                m_restorePending = false;
                // The place stays kept until the page is read again: a page
                // let go while this return is on its way, its position asked
                // before the return went out, is built again at it.
                PreviewPageScripts::ScrollPlace place = m_savedBlock;
                place.fraction = m_savedScrollPercentage;
                if (isShowingProgramPage())
                    runInPage(PreviewPageScripts::scrollToPlaceCall(place));
                else if (isShowingDocumentHTML())
                    m_page->runJavaScript(PreviewPageScripts::scrollToFractionScript(place.fraction),
                                          QWebEngineScript::ApplicationWorld);
                revealOnceDrawn();
            });
        }
    } else {
        // Whatever the view shows now is no page to patch: the next goes in full.
        m_loadedProgramPage = false;
        m_loadedDocumentHTML = false;
    }
    const QString next = std::exchange(m_pageAfterLoad, QString());
    const std::optional<PreviewBlockDiff::PageBlocks> nextBlocks = std::exchange(m_blocksAfterLoad, std::nullopt);
    const PageScope nextScope = std::exchange(m_scopeAfterLoad, PageScope());
    Q_EMIT pageLoadFinished(ok);
    if (!next.isEmpty() && !m_isLoadingContent)
        updateHTML(next, nextBlocks, nextScope);
    // A page that failed to load shows what it shows; one going back to its
    // place is revealed once there.
    if (!ok && !m_isLoadingContent && m_curtain)
        m_curtain->lift();
    else if (!m_restorePending)
        revealOnceDrawn();
    parkIfSettled();
}

void PreviewPaneCoordinator::revealOnceDrawn()
{
    if (!m_curtain || !m_curtain->isHeld() || m_isLoadingContent)
        return;
    // A mark is shown in the same frame as what the page was last sent (its
    // move to its place too: scripts run in the order sent), then taken
    // away: once the view's pixels showed it and no longer show it, the view
    // shows the page as it now is. A colour of its own for every wait, so
    // that a mark left from an earlier one is not taken for this one's.
    const quint64 reveal = ++m_revealSerial;
    const QColor colour = QColor::fromRgb(3, 250 - 60 * int(reveal % 4), 5);
    m_page->runJavaScript(PreviewPageScripts::framesMarkCall(colour), QWebEngineScript::ApplicationWorld);
    revealIfDrawn(reveal, colour, false);
}

void PreviewPaneCoordinator::revealIfDrawn(quint64 reveal, const QColor &colour, bool markSeen)
{
    if (reveal != m_revealSerial || m_isLoadingContent || !m_view)
        return;
    // Lifted meanwhile (the view hidden, or the page took too long): the
    // mark goes too.
    if (!m_curtain || !m_curtain->isHeld()) {
        m_page->runJavaScript(PreviewPageScripts::framesMarkCall(QColor()), QWebEngineScript::ApplicationWorld);
        return;
    }
    // The engine's own widget, beneath the curtain.
    QWidget *engine = m_view->focusProxy();
    if (!engine) {
        m_curtain->lift();
        return;
    }
    // The mark's middle pixel.
    const QImage pixel = engine->grab(QRect(2, 2, 1, 1)).toImage().convertToFormat(QImage::Format_RGB32);
    const bool shown = !pixel.isNull() && showsMarkColour(pixel.pixel(0, 0), colour);
    if (!markSeen && shown) {
        markSeen = true;
        m_page->runJavaScript(PreviewPageScripts::framesMarkCall(QColor()), QWebEngineScript::ApplicationWorld);
    } else if (markSeen && !shown) {
        m_curtain->lift();
        return;
    }
    QTimer::singleShot(DrawnCheckIntervalMs, this, [this, reveal, colour, markSeen] {
        revealIfDrawn(reveal, colour, markSeen);
    });
}

void PreviewPaneCoordinator::dropWaitingPages()
{
    m_pendingPatch.clear();
    m_pendingBlocks.reset();
    m_pageAfterLoad.clear();
    m_blocksAfterLoad.reset();
    m_scopeAfterLoad = {};
}
