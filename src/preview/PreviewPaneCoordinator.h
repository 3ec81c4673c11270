#pragma once

#include "platform/PageContextMenu.h"
#include "preview/PageCurtain.h"
#include "preview/PageScope.h"
#include "preview/PreviewBlockDiff.h"
#include "preview/PreviewFileActions.h"
#include "preview/PreviewPageScripts.h"

#include <QColor>
#include <QElapsedTimer>
#include <QJsonValue>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEngineView>

#include <functional>
#include <optional>

class LinkSightCheck;
class PreviewBridge;
class PreviewInputGate;
class PreviewRequestGuard;
class PreviewSchemeHandler;
class PreviewWebPage;
class QTimer;
class QWebChannel;
class QWebEngineProfile;
class VaultManager;

// The long-lived state behind the preview pane's one web view: decides whether
// a new page is patched in place or loaded again, keeps the scroll position
// across reloads, hears the page's messages and runs the program's scripts in
// the page. Main thread only.
//
// Only the program's own page hears and is spoken to: messages arrive and
// scripts run only while the view shows a page the program loaded as its own
// (setShowsProgramPage); a document's own HTML page is shown without them,
// with scripting off in its own world, on white as a browser shows it.
class PreviewPaneCoordinator : public QObject
{
    Q_OBJECT

public:
    // `vault` (may be null) gives the base folder while a vault is open.
    PreviewPaneCoordinator(QWebEngineView *view, VaultManager *vault, QObject *parent = nullptr);
    ~PreviewPaneCoordinator() override;

    // Inputs copied from the pane on every update.
    void setDocumentURL(const QUrl &url) { m_documentURL = url; }
    void setScrollPastEnd(bool on) { m_scrollPastEnd = on; }
    void setZoomLevel(double zoom);
    // The theme's background, shown behind the program's pages.
    void setThemeBackground(const QColor &color);
    // Whether the next pages are the program's own (Markdown, source, table
    // and start pages) rather than a document's HTML shown as it is.
    void setShowsProgramPage(bool programPage) { m_programPage = programPage; }

    // The first page, or the page after leaving another mode. `scope` is
    // what the page may show besides the note's own words.
    void loadHTML(const QString &html, const PageScope &scope = {});
    // Every later page: patched in place while the first style block is the
    // one last loaded in full and the page's scope is the shown page's, else
    // reloaded keeping the scroll position. `blocks`, when known, are the
    // page's blocks as PreviewBlockDiff::split() finds them, which spares
    // splitting the page here.
    void updateHTML(const QString &html, const std::optional<PreviewBlockDiff::PageBlocks> &blocks = std::nullopt,
                    const PageScope &scope = {});

    // A page of the program's that needs neither the bridge nor files beside
    // it (the PDF grid). The next document page is loaded again in full.
    void loadStandalonePage(const QString &html);

    // Editor-driven scrolling; dropped while a load is in flight.
    void scrollToPercentage(double fraction);
    void scrollToSourceLine(int line);
    // Shows HTML in the page's hover box near a point.
    void showWikilinkPreview(const QString &html, double x, double y);

    // A page hidden this long (its tab not shown, the preview hidden) is let
    // go with the memory its renderer holds, and built again from the newest
    // page, at the same scroll position, when shown. Pages that come while it
    // is parked only replace the page it will show.
    static constexpr int ParkAfterMs = 30000;
    void setParkDelay(int ms);
    bool isParked() const { return m_parked; }
    // A preview built for a tab not on screen (one opened behind the tab
    // shown) loads no page, and starts no renderer, until its tab shows
    // (releaseFirstPage) or its view does: the pages that come meanwhile
    // only replace the one it will load, as while parked.
    void holdFirstPage();
    void releaseFirstPage();

    // Where the page was last scrolled to, as a fraction of its length (0
    // before it reported any). A page built anew (the preview's ↻) is
    // handed it through restoreScrollOnLoad, so it shows the same place.
    double scrollFraction() const { return m_parked ? m_savedScrollPercentage : m_reportedScroll; }
    void restoreScrollOnLoad(double fraction);

    const QString &lastHTML() const { return m_lastHTML; }
    bool isLoadingContent() const { return m_isLoadingContent; }
    bool hasLoadedInitialContent() const { return m_hasLoadedInitialContent; }
    // True while the view shows the page the program last loaded as its own.
    bool isShowingProgramPage() const;
    // True while it shows a document's own HTML page the program loaded.
    bool isShowingDocumentHTML() const;

    // The page shown; another one from the next page of the other kind on (a
    // document's own HTML, or the program's).
    PreviewWebPage *page() const { return m_page; }
    PreviewInputGate *inputGate() const { return m_inputGate; }
    LinkSightCheck *linkSightCheck() const { return m_linkSight; }
    // The last frame of the page shown, held over the view while the next
    // page loads in full, until that one is drawn at its place.
    PageCurtain *curtain() const { return m_curtain; }
    QWebEngineView *view() const { return m_view; }

    // The page's scroll fraction.
    std::function<void(double)> onScrollChanged;
    // A wikilink the user clicked, or pressed Enter on, where it is seen.
    std::function<void(const QString &filename)> onWikilinkClick;
    std::function<void(const QString &filename, double x, double y)> onWikilinkHover;
    // The start page's buttons and the link cards of rendered pages.
    PreviewFileActionHandlers fileActions;

Q_SIGNALS:
    // A full load ended (successfully or not).
    void pageLoadFinished(bool ok);
    // The page finished an in-place update.
    void pagePatched();
    // A page of the document reached the view, laid out in place or loaded,
    // `costMs` after it was sent; `page` is that page as it was given.
    void pageUpdated(qint64 costMs, const QString &page);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void park();
    // Parks the page asked to park while it was busy, once it is at rest.
    void parkIfSettled();
    void unpark();
    // Neither the view nor the page is shown.
    bool isHidden() const;
    void patchInPlace(const QString &html, const std::optional<PreviewBlockDiff::PageBlocks> &blocks);
    // Sends `blockScript`, or the whole page when it is empty or the page
    // refuses the blocks.
    void runPatch(const QString &html, const QString &blockScript);
    // `blocks`, when known, as for updateHTML().
    void saveScrollAndReload(const QString &html, const std::optional<PreviewBlockDiff::PageBlocks> &blocks = std::nullopt);
    void loadFullDocument(const QString &html, const std::optional<PreviewBlockDiff::PageBlocks> &blocks = std::nullopt);
    // `blocks` when they are those of `html`, else `html` split here.
    static std::optional<PreviewBlockDiff::PageBlocks> blocksOf(const QString &html,
                                                                const std::optional<PreviewBlockDiff::PageBlocks> &blocks);
    enum class PageKind { documentHTML, standalonePage, programPage, programPageWithDiagrams };
    void applyPageKind(PageKind kind);
    // Makes the page shown one with scripting on or off, a new one when the
    // one shown has the other.
    void usePageWithScripting(bool scripting);
    // Gives the page its background colour again, now that the engine has
    // made the widget that draws it.
    void handOverPageBackground();
    // Loads `url`, once the page's settings for it have reached the engine.
    void startLoad(const QUrl &url);
    void loadOnceScriptingSettled(quint64 check, int asked);
    QString baseFolder() const;
    // The folder of the document's file; empty without one.
    QString documentFolder() const;
    // Asks the page what the user's click at `point` (or Enter) landed on,
    // and whether the user sees it there.
    void findClickTarget(quint64 serial, QPointF point, bool focused, quint64 press, qint64 at);
    // The link of the page's menu: the one the latest press was judged to
    // land on, seen there.
    std::optional<PageContextMenu::Link> menuLink();
    // Runs `script` in the program's page; false when none is shown.
    bool runInPage(const QString &script);
    // Moves the page to the editor's place, unless the same move was the
    // last one made and the page has not changed or moved since.
    void syncPlace(const QString &script);
    void handleMessage(const QString &channel, const QJsonValue &body);
    void loadFinished(bool ok);
    // Forgets the pages waiting for a patch or a load to end.
    void dropWaitingPages();
    // Lifts the curtain once the page loaded has been drawn as it now is
    // (at its place), unless another load is on its way.
    void revealOnceDrawn();
    void revealIfDrawn(quint64 reveal, const QColor &colour, bool markSeen);

    QPointer<QWebEngineView> m_view;
    VaultManager *m_vault;
    QWebEngineProfile *m_profile;
    PreviewSchemeHandler *m_schemeHandler;
    PreviewRequestGuard *m_requestGuard;
    PreviewWebPage *m_page;
    QWebChannel *m_channel;
    PreviewBridge *m_bridge;
    PreviewInputGate *m_inputGate;
    LinkSightCheck *m_linkSight;
    quint64 m_latestPress = 0;
    QPointer<PageCurtain> m_curtain;
    // Counts the waits for a page to be drawn: only the newest lifts the curtain.
    quint64 m_revealSerial = 0;

    QString m_lastHTML;
    bool m_isLoadingContent = false;
    bool m_hasLoadedInitialContent = false;
    double m_savedScrollPercentage = 0;
    // The block at the top of the view when the page was last read for a
    // fresh load (none: the fraction alone), to go back to by its text, with
    // m_savedScrollPercentage.
    PreviewPageScripts::ScrollPlace m_savedBlock;
    double m_reportedScroll = 0;
    bool m_shouldRestoreScroll = false;
    // A load finished and its page is still to be taken to the saved place.
    bool m_restorePending = false;
    // Counts the returns to the saved place asked for: only the newest is made.
    quint64 m_restoreSerial = 0;
    QUrl m_documentURL;
    bool m_scrollPastEnd = true;
    double m_zoomLevel = 1.0;
    QColor m_themeBackground;
    // False from the making of a page with scripting off until it answers
    // that it runs none; loads wait meanwhile.
    bool m_scriptingSettled = true;
    bool m_checkingScripting = false;
    // Counts the checks, so that the answer of one given up is known as such.
    quint64 m_scriptingCheck = 0;
    // Set when the page's renderer ended, until the next load starts one.
    bool m_rendererGone = false;
    QTimer *m_parkTimer;
    bool m_parked = false;
    // The page was due to park while loading or being patched.
    bool m_parkWhenSettled = false;
    size_t m_lastStyleHash = 0;
    // The scope of the page shown or on its way, and of m_lastHTML.
    PageScope m_shownScope;
    PageScope m_lastScope;
    bool m_patchInFlight = false;
    // Since the patch in flight or the load of a document page was sent.
    QElapsedTimer m_updateClock;
    // The document page loaded in full, until its load is told.
    QString m_loadingPage;
    // Counts full loads, so that a patch's answer from a page since replaced
    // is known as such.
    quint64 m_loadSerial = 0;
    // Counts standalone pages asked for, so that a document reload waiting
    // for its scroll position knows one came after it.
    quint64 m_standaloneSerial = 0;
    // The last move to the editor's place, and the page as it was then: the
    // editor reports its place after every key, mostly the same place.
    struct SyncedPlace
    {
        QString script;
        const QWebEnginePage *page = nullptr;
        quint64 load = 0;
        quint64 pageChanges = 0;
        bool operator==(const SyncedPlace &) const = default;
    };
    SyncedPlace m_syncedPlace;
    // Counts patches sent, scroll reports, zoom changes: whatever can move
    // what a place in the editor comes to on the page.
    quint64 m_pageChanges = 0;
    QString m_pendingPatch;
    std::optional<PreviewBlockDiff::PageBlocks> m_pendingBlocks;
    // The newest page that came while a full load was in flight.
    QString m_pageAfterLoad;
    std::optional<PreviewBlockDiff::PageBlocks> m_blocksAfterLoad;
    PageScope m_scopeAfterLoad;
    // The blocks of the page as the page now shows it; none when unknown.
    std::optional<PreviewBlockDiff::PageBlocks> m_shownBlocks;
    bool m_programPage = true;
    // Whether the page loading or shown was loaded as the program's own, or
    // as a document's own HTML.
    bool m_loadedProgramPage = false;
    bool m_loadedDocumentHTML = false;
    // The kind the page's scripts and channel are set up for; none yet.
    std::optional<PageKind> m_appliedPageKind;
};
