#include "preview/DocumentViewModel.h"

#include "document/HTMLRenderer.h"
#include "document/MarkdownDocument.h"
#include "document/MarkdownParser.h"
#include "document/ThemeManager.h"
#include "export/settings/ExportSettingsManager.h"
#include "platform/Debouncer.h"
#include "platform/MemoryRelease.h"
#include "platform/OwnerContinuation.h"
#include "platform/UserDefaults.h"
#include "preview/BrowserPage.h"
#include "preview/DocumentExports.h"
#include "preview/DocumentTitle.h"
#include "preview/DocumentTypeRules.h"
#include "preview/FileManagerReveal.h"
#include "preview/FolderAccess.h"
#include "preview/IncrementalPageRender.h"
#include "preview/PreviewPages.h"
#include "preview/RecentDocuments.h"
#include "preview/StartPage.h"
#include "vault/VaultManager.h"

#include <QDateTime>
#include <QDesktopServices>
#include <QPointer>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace {

// What each preview update cost, render and page, for whoever watches the
// preview's pace (QT_LOGGING_RULES="tallowpress.preview.debug=true"); silent
// unless asked for.
Q_LOGGING_CATEGORY(lcPreviewUpdates, "tallowpress.preview", QtInfoMsg)

const QString SelectedThemeIdKey = QStringLiteral("selectedThemeId");
const QString CustomThemesKey = QStringLiteral("customDocumentThemes");

constexpr int StatisticsDelayMs = 300;
// Renders of a text this long leave megabytes freed behind them (tens after
// a whole render).
constexpr qsizetype LargeRenderCharacters = 64 * 1024;
// The work a new page sets off (loading it into the view, colouring the
// editor) has settled by then, and typing has paused.
constexpr int SettledMemoryReleaseMs = 2000;

template <typename T, typename Signal>
void assignObserved(DocumentViewModel *model, T &member, const T &value, Signal changed)
{
    if (member == value)
        return;
    member = value;
    Q_EMIT (model->*changed)();
}

} // namespace

QString DocumentViewModel::loadingPlaceholderPage(const QString &backgroundColor)
{
    // The theme's own background, so the pane never flashes another colour
    // before the first page; a quiet spinner shows only if the wait is long.
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<style>\n"
        "html, body { margin: 0; height: 100%; background: @background; }\n"
        "body { display: flex; align-items: center; justify-content: center; }\n"
        ".spinner { width: 22px; height: 22px; border-radius: 50%; border: 2px solid rgba(128,128,128,0.25);"
        " border-top-color: rgba(128,128,128,0.7); opacity: 0;"
        " animation: appear 0.3s ease 0.8s forwards, turn 0.9s linear infinite; }\n"
        "@keyframes appear { to { opacity: 1; } }\n"
        "@keyframes turn { to { transform: rotate(360deg); } }\n"
        "</style>\n</head>\n<body>\n<div class=\"spinner\" role=\"progressbar\" aria-label=\"Loading\"></div>\n"
        "</body>\n</html>\n");
    return page.replace(QStringLiteral("@background"), HTMLRenderer::escapeHTML(backgroundColor));
}

DocumentViewModel::DocumentViewModel(std::unique_ptr<MarkdownParsing> parser, std::unique_ptr<HTMLRenderer> renderer,
                                     QObject *parent)
    : QObject(parent)
    , openInDesktop([](const QUrl &url) { return QDesktopServices::openUrl(url); })
    , revealFile(revealInFileManager)
    , m_selectedTheme(ThemeManager::defaultTheme())
    , m_exportSettings(ExportSettingsManager::shared().loadSettings())
    , m_parser(std::move(parser))
    , m_renderer(std::move(renderer))
    , m_renderDebouncer(std::make_unique<Debouncer>(renderDebounceMs()))
    , m_statisticsDebouncer(std::make_unique<Debouncer>(StatisticsDelayMs))
    , m_memoryReleaseDebouncer(std::make_unique<Debouncer>(SettledMemoryReleaseMs))
{
    m_paceClock.start();
    m_incrementalPages = std::make_shared<IncrementalPageRender>();
    m_renderThread.setMaxThreadCount(1);
    m_renderThread.setExpiryTimeout(-1);
    m_exports = std::make_unique<DocumentExports>(*this, *m_parser, m_renderThread);

    const QString themeId =
        UserDefaults::standard().stringValue(SelectedThemeIdKey, ThemeManager::defaultThemeId());
    // The setter runs once here: it writes the id back (a stale id becomes the
    // default's) and schedules the first render.
    setSelectedTheme(ThemeManager::shared().themeOrDefault(themeId));
    if (m_renderedHTML.isEmpty())
        m_renderedHTML = loadingPlaceholderPage(m_selectedTheme.backgroundColor);
    // One document theme for every window: a theme picked in any window (or
    // in the settings) reaches this one's picker and page at once.
    // A saved edit of the theme in use changes the user themes, not the id:
    // it re-renders as well.
    connect(&UserDefaults::standard(), &UserDefaults::valueChanged, this, [this](const QString &key) {
        // A start page on screen lists the recent documents as they are now,
        // also when another window opened one.
        if (key == RecentDocuments::storeKey) {
            if (currentContent().isEmpty())
                renderNow();
            return;
        }
        // The Export page's page setup is every export's starting point:
        // a change there reaches this window's next export at once.
        if (key == ExportSettingsManager::paperSizeKey || key == ExportSettingsManager::orientationKey
            || key == ExportSettingsManager::pageNumbersKey) {
            setExportSettings(ExportSettingsManager::shared().withPreference(m_exportSettings, key));
            return;
        }
        if (key != SelectedThemeIdKey && key != CustomThemesKey)
            return;
        const QString id = UserDefaults::standard().stringValue(SelectedThemeIdKey, ThemeManager::defaultThemeId());
        const DocumentTheme theme = ThemeManager::shared().themeOrDefault(id);
        if (!(theme == m_selectedTheme))
            setSelectedTheme(theme);
    });
    // Embeds show files of the open vault: a vault opened, closed or rescanned
    // can turn an embed that was not found into the file, or back.
    connect(&VaultManager::shared(), &VaultManager::filesChanged, this, &DocumentViewModel::refreshEmbeds);
    connect(&VaultManager::shared(), &VaultManager::notesChanged, this, &DocumentViewModel::refreshEmbeds);
}

void DocumentViewModel::refreshEmbeds()
{
    if (m_documentType != DocumentType::markdown || m_livePreviewPaused)
        return;
    // Looked at when the document shows again: the look reads the whole text.
    if (!m_shown) {
        m_embedsWaiting = true;
        return;
    }
    if (currentContent().contains(QLatin1String("![[")))
        scheduleRender();
}

DocumentViewModel::~DocumentViewModel()
{
    // Exports stop first (their answers come to this model); a running
    // render then finishes, and its result has nowhere to go.
    m_exports.reset();
    m_renderThread.waitForDone();
}

QString DocumentViewModel::extractTitle(const QString &text)
{
    return DocumentTitle::extractTitle(text);
}

void DocumentViewModel::setSelectedTheme(const DocumentTheme &theme)
{
    assignObserved(this, m_selectedTheme, theme, &DocumentViewModel::selectedThemeChanged);
    UserDefaults::standard().setValue(SelectedThemeIdKey, theme.id);
    scheduleRender();
}

void DocumentViewModel::setDocumentType(DocumentType type)
{
    if (m_documentType == type)
        return;
    m_documentType = type;
    Q_EMIT documentTypeChanged();
    scheduleRender();
}

void DocumentViewModel::setDocumentTypeOverridden(bool overridden)
{
    assignObserved(this, m_documentTypeOverridden, overridden, &DocumentViewModel::documentTypeOverriddenChanged);
}

void DocumentViewModel::setSuggestedDocumentType(std::optional<DocumentType> type)
{
    assignObserved(this, m_suggestedDocumentType, type, &DocumentViewModel::suggestedDocumentTypeChanged);
}

void DocumentViewModel::setExportSettings(const ExportSettings &settings)
{
    assignObserved(this, m_exportSettings, settings, &DocumentViewModel::exportSettingsChanged);
}

void DocumentViewModel::setRenderedHTML(const QString &page, bool isProgramPage,
                                        const std::optional<PreviewBlockDiff::PageBlocks> &blocks,
                                        const PageScope &scope)
{
    if (m_renderedHTML == page && m_renderedHTMLIsProgramPage == isProgramPage)
        return;
    m_renderedHTML = page;
    m_renderedHTMLIsProgramPage = isProgramPage;
    m_renderedPageBlocks = blocks;
    m_renderedPageScope = scope;
    Q_EMIT renderedHTMLChanged();
}

void DocumentViewModel::setStatistics(const DocumentStatistics &statistics)
{
    m_statistics = statistics;
    Q_EMIT statisticsChanged();
}

void DocumentViewModel::setIsExporting(bool exporting)
{
    assignObserved(this, m_isExporting, exporting, &DocumentViewModel::isExportingChanged);
}

void DocumentViewModel::setExportError(const std::optional<QString> &error)
{
    m_exportError = error;
    Q_EMIT exportErrorChanged();
}

void DocumentViewModel::setShowPDFPreviewSheet(bool show)
{
    assignObserved(this, m_showPDFPreviewSheet, show, &DocumentViewModel::showPDFPreviewSheetChanged);
}

void DocumentViewModel::setLastExportedPath(const QString &path)
{
    assignObserved(this, m_lastExportedPath, path, &DocumentViewModel::lastExportedPathChanged);
}

void DocumentViewModel::setHasFolderAccess(bool access)
{
    assignObserved(this, m_hasFolderAccess, access, &DocumentViewModel::hasFolderAccessChanged);
}

void DocumentViewModel::setDocumentFileURL(const QUrl &url)
{
    assignObserved(this, m_documentFileURL, url, &DocumentViewModel::documentFileURLChanged);
    refreshFolderAccess();
}

QString DocumentViewModel::fileExtension() const
{
    if (m_documentFileURL.isEmpty())
        return {};
    return QFileInfo(m_documentFileURL.path()).suffix().toLower();
}

QString DocumentViewModel::suggestedFileName() const
{
    if (m_documentFileURL.isEmpty())
        return extractTitle(currentContent());
    // The file keeps its own name, only its last extension goes; a name that
    // begins with its only dot has no extension.
    const QString name = QFileInfo(m_documentFileURL.path()).fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot > 0 ? name.left(dot) : name;
}

// ---- folder access ------------------------------------------------------

// The held renderer serves the exports, which read the same folder state.
void DocumentViewModel::shareFolderStateWithRenderer()
{
    if (!m_renderer)
        return;
    m_renderer->documentBaseURL = m_documentBaseURL;
    m_renderer->folderBookmarkData = m_folderBookmarkData;
}

void DocumentViewModel::refreshFolderAccess()
{
    const QString folder = FolderAccess::documentFolder(m_documentFileURL);
    if (folder.isEmpty()) {
        m_documentBaseURL.reset();
        m_folderBookmarkData.reset();
        shareFolderStateWithRenderer();
        setHasFolderAccess(false);
        return;
    }

    const bool accessible = FolderAccess::isAccessible(folder);
    m_documentBaseURL = QUrl::fromLocalFile(folder);
    m_folderBookmarkData = FolderAccess::storedBookmark(UserDefaults::standard(), folder);
    if (!m_folderBookmarkData && accessible)
        m_folderBookmarkData = folder.toUtf8();
    shareFolderStateWithRenderer();
    setHasFolderAccess(accessible);

    if (!m_documentTypeOverridden)
        detectDocumentType();
}

void DocumentViewModel::setShowImageResizeSuggestion(bool show)
{
    assignObserved(this, m_showImageResizeSuggestion, show, &DocumentViewModel::showImageResizeSuggestionChanged);
}

void DocumentViewModel::setShowFolderAccessNotification(bool show)
{
    assignObserved(this, m_showFolderAccessNotification, show,
                   &DocumentViewModel::showFolderAccessNotificationChanged);
}

void DocumentViewModel::requestFolderAccess()
{
    const QString folder = FolderAccess::documentFolder(m_documentFileURL);
    if (!folder.isEmpty())
        Q_EMIT folderAccessRequested(folder);
}

void DocumentViewModel::saveFolderBookmark(const QString &folderPath)
{
    // The grant is a readable folder; anything else is silently not stored.
    if (!FolderAccess::isAccessible(folderPath))
        return;
    const QString documentFolder = FolderAccess::documentFolder(m_documentFileURL);
    FolderAccess::storeBookmark(UserDefaults::standard(), folderPath, documentFolder);

    m_folderBookmarkData = FolderAccess::storedBookmark(UserDefaults::standard(), folderPath);
    shareFolderStateWithRenderer();
    setHasFolderAccess(true);
    setShowFolderAccessNotification(false);
    renderNow();
}

void DocumentViewModel::checkImageResizeSuggestion(const QString &text)
{
    if (!m_imageResizeSuggestionDismissed)
        applyImageResizeCheck(ImageReferences::hasSizedMarkdownImageIn(text));
}

void DocumentViewModel::checkFolderAccessNotification(const QString &text)
{
    const bool relevant = !m_folderAccessNotificationDismissed && !m_hasFolderAccess && !m_documentFileURL.isEmpty();
    applyFolderAccessCheck(relevant && ImageReferences::hasLocalImageIn(text));
}

void DocumentViewModel::applyImageReferences(const ImageReferences &references)
{
    applyImageResizeCheck(references.hasSizedMarkdownImage);
    applyFolderAccessCheck(references.hasLocalImage);
}

void DocumentViewModel::applyImageResizeCheck(bool hasSizedImage)
{
    // The hint is only ever shown by this check, never hidden.
    if (!m_imageResizeSuggestionDismissed && hasSizedImage)
        setShowImageResizeSuggestion(true);
}

void DocumentViewModel::applyFolderAccessCheck(bool hasLocalImage)
{
    if (!m_folderAccessNotificationDismissed && !m_hasFolderAccess && !m_documentFileURL.isEmpty()) {
        if (hasLocalImage)
            setShowFolderAccessNotification(true);
        return;
    }
    if (m_showFolderAccessNotification && m_hasFolderAccess)
        setShowFolderAccessNotification(false);
}

void DocumentViewModel::dismissFolderAccessNotification()
{
    setShowFolderAccessNotification(false);
    assignObserved(this, m_folderAccessNotificationDismissed, true,
                   &DocumentViewModel::folderAccessNotificationDismissedChanged);
}

void DocumentViewModel::dismissImageResizeSuggestion()
{
    setShowImageResizeSuggestion(false);
    assignObserved(this, m_imageResizeSuggestionDismissed, true,
                   &DocumentViewModel::imageResizeSuggestionDismissedChanged);
}

PastedImages::PasteOutcome DocumentViewModel::savePastedImage(const QImage &image)
{
    return storeImage([&image](const QString &folder) {
        return PastedImages::save(image, folder, QDateTime::currentSecsSinceEpoch());
    });
}

PastedImages::PasteOutcome DocumentViewModel::placeDroppedImageFile(const QString &path)
{
    return storeImage([&path](const QString &folder) { return PastedImages::placeImageFile(path, folder); });
}

QStringList DocumentViewModel::removeUnusedImageCopies()
{
    if (m_writtenImages.isEmpty() || !m_documentFileURL.isLocalFile())
        return {};
    const auto onDisk = MarkdownDocument::read(m_documentFileURL.toLocalFile());
    if (!std::holds_alternative<MarkdownDocument>(onDisk))
        return {};
    return m_writtenImages.removeUnnamed(std::get<MarkdownDocument>(onDisk).content);
}

PastedImages::PasteOutcome
DocumentViewModel::storeImage(const std::function<PastedImages::SaveResult(const QString &folder)> &store)
{
    PastedImages::PasteOutcome outcome;
    if (m_documentFileURL.isEmpty()) {
        outcome.alert = PastedImages::saveDocumentFirstAlert();
        return outcome;
    }
    const QString folder = FolderAccess::documentFolder(m_documentFileURL);
    if (!FolderAccess::isAccessible(folder)) {
        outcome.folderAccessRequired = true;
        return outcome;
    }
    const PastedImages::SaveResult saved = store(folder);
    if (!saved.writtenFile.isEmpty())
        m_writtenImages.add(saved.writtenFile, saved.createdFolder);
    outcome.markdown = saved.markdown;
    if (!saved.markdown && !saved.errorDescription.isEmpty())
        outcome.alert = PastedImages::failedToSaveAlert(saved.errorDescription);
    return outcome;
}

// ---- content road -------------------------------------------------------

const QString &DocumentViewModel::currentContent() const
{
    if (m_contentIsStale) {
        m_contentIsStale = false;
        m_currentContent = m_contentSource();
    }
    return m_currentContent;
}

void DocumentViewModel::setContentSource(std::function<QString()> source)
{
    m_contentSource = std::move(source);
}

void DocumentViewModel::updateContent(const QString &text)
{
    // A change not read yet from the source counts as a change, whatever
    // the text read last was.
    const bool changed = m_contentIsStale || text != m_currentContent;
    m_contentIsStale = false;
    if (changed) {
        m_currentContent = text;
        Q_EMIT currentContentChanged();
        assignObserved(this, m_isDirty, true, &DocumentViewModel::isDirtyChanged);
    }
    restartStatistics();

    if (!changed && !m_renderedHTML.isEmpty())
        return;
    if (!m_renderedHTML.isEmpty() && !text.isEmpty()) {
        scheduleRender();
        return;
    }
    renderNow();
}

void DocumentViewModel::contentDidChange()
{
    if (!m_contentSource)
        return;
    m_contentIsStale = true;
    m_renderPace.noteEdit(m_paceClock.elapsed());
    Q_EMIT currentContentChanged();
    assignObserved(this, m_isDirty, true, &DocumentViewModel::isDirtyChanged);
    restartStatistics();
    // A large document's shown page waits for a refresh (its size as last
    // read: an edit changes it by a keystroke or a paste).
    if (m_livePreviewPaused && !m_renderedHTML.isEmpty())
        return;
    scheduleRender();
}

void DocumentViewModel::refreshPreview()
{
    renderNow();
}

void DocumentViewModel::setLivePreviewLimit(qsizetype characters)
{
    m_livePreviewLimit = characters;
    updateLivePreviewPause(currentContent());
}

void DocumentViewModel::updateLivePreviewPause(const QString &text)
{
    assignObserved(this, m_livePreviewPaused,
                   m_documentType == DocumentType::markdown && text.size() > m_livePreviewLimit,
                   &DocumentViewModel::livePreviewPausedChanged);
}

void DocumentViewModel::setShown(bool shown)
{
    if (m_shown == shown)
        return;
    m_shown = shown;
    m_renderThread.setExpiryTimeout(shown ? -1 : hiddenRenderThreadExpiryMs);
    // The thread waiting for work takes the new time when it waits again.
    if (*m_renderGeneration > 0)
        m_renderThread.start([] {});
    if (!shown) {
        // What was about to start waits too (a document opened behind
        // another renders once it is first shown).
        if (m_renderDebouncer->isPending()) {
            m_renderDebouncer->cancel();
            m_renderWaiting = true;
        }
        if (m_statisticsDebouncer->isPending()) {
            m_statisticsDebouncer->cancel();
            m_statisticsWaiting = true;
        }
        return;
    }
    // Through the debouncer, like every render that follows a change: a tab
    // that only comes forward on the way to another (files opened together)
    // is hidden again before it fires, and renders nothing.
    const bool embedsWaiting = std::exchange(m_embedsWaiting, false);
    if (std::exchange(m_renderWaiting, false))
        scheduleRender();
    else if (embedsWaiting)
        refreshEmbeds();
    if (std::exchange(m_statisticsWaiting, false))
        restartStatistics();
}

void DocumentViewModel::scheduleRender()
{
    if (!m_shown) {
        m_renderWaiting = true;
        return;
    }
    m_renderDebouncer->setDelay(m_renderPace.renderDelay(m_paceClock.elapsed()));
    m_renderDebouncer->schedule([this] {
        refreshSuggestedDocumentType();
        render();
    });
}

void DocumentViewModel::renderNow()
{
    m_renderDebouncer->cancel();
    if (!m_shown) {
        m_renderWaiting = true;
        return;
    }
    render();
}

void DocumentViewModel::flushPendingRender()
{
    m_renderDebouncer->flush();
}

bool DocumentViewModel::hasPendingRender() const
{
    return m_renderDebouncer->isPending();
}

void DocumentViewModel::render()
{
    const quint64 generation = ++*m_renderGeneration;
    // Whatever was waiting is older than this render.
    dropWaitingRender();
    const QString text = currentContent();
    // Only updates of edits set the pace: not the text as it was opened or
    // set anew.
    const bool ofEdit = m_renderPace.editsWaiting() || std::exchange(m_editsOfDroppedRender, false);
    m_renderPace.noteRenderStarted(m_paceClock.elapsed(), text.size());
    updateLivePreviewPause(text);

    if (m_documentType != DocumentType::markdown || text.isEmpty()) {
        // Pages built here, on the main thread, are shown at once and are the
        // newest: a render still running in the background is older.
        m_shownRenderGeneration = generation;
        assignObserved(this, m_documentStylesLeftOut, false, &DocumentViewModel::documentStylesLeftOutChanged);
    }
    if (text.isEmpty()) {
        // The recent files that still exist, as the welcome sheet and Open
        // Recent offer them.
        showBuiltPage(StartPage::generateStartPageHTML(m_selectedTheme,
                                                       RecentDocuments(UserDefaults::standard()).openablePaths()),
                      true, ofEdit);
        return;
    }

    switch (m_documentType) {
    case DocumentType::code:
    case DocumentType::plainText: {
        const QString extension = fileExtension();
        if (extension == u"csv")
            showBuiltPage(PreviewPages::generateTablePage(text, QStringLiteral(","), m_selectedTheme,
                                                          m_documentFileURL),
                          true, ofEdit);
        else if (extension == u"tsv")
            showBuiltPage(PreviewPages::generateTablePage(text, QStringLiteral("\t"), m_selectedTheme,
                                                          m_documentFileURL),
                          true, ofEdit);
        else
            showBuiltPage(PreviewPages::generateSourcePage(text, m_selectedTheme, m_documentType,
                                                           m_documentFileURL),
                          true, ofEdit);
        return;
    }
    case DocumentType::html:
        showBuiltPage(PreviewPages::generateHTMLDocumentPage(text, m_selectedTheme), false, ofEdit);
        return;
    case DocumentType::markdown:
        break;
    }

    m_waitingRenderOfEdit = ofEdit;
    m_renderQueue.submit([this, generation, request = markdownRequest(text, false), ofEdit] {
        startMarkdownRender(generation, request, ofEdit);
    });
}

void DocumentViewModel::startMarkdownRender(quint64 generation, const MarkdownPageRequest &request, bool ofEdit)
{
    // The new page is compared with the shown one on the render thread: pages
    // of large documents are megabytes long and differ only near an edit.
    const MarkdownParsing *parser = m_parser.get();
    const QString shownPage = m_renderedHTML;
    struct Rendered
    {
        MarkdownPageResult result;
        bool unchanged = false;
        bool large = false; // of a large text
        bool whole = false;
        qint64 costMs = 0;
    };
    using Finished = std::optional<Rendered>;
    const auto job = [parser, request, shownPage, generation, newest = m_renderGeneration,
                      pages = m_incrementalPages]() -> Finished {
        // A newer render was asked for while this one waited for the thread.
        if (generation != newest->load())
            return std::nullopt;
        QElapsedTimer took;
        took.start();
        MarkdownPageResult result = pages->render(*parser, request);
        const bool unchanged = result.page == shownPage;
        const bool large = request.text.size() >= LargeRenderCharacters;
        const bool whole = pages->lastKind() == IncrementalPageRender::Kind::whole;
        return Rendered{std::move(result), unchanged, large, whole, took.elapsed()};
    };
    continueOnOwner(this, QtConcurrent::run(&m_renderThread, job), [this, generation, shownPage, ofEdit](const Finished &finished) {
        if (finished) {
            qCDebug(lcPreviewUpdates, "rendered in %lld ms%s", qint64(finished->costMs),
                    finished->whole ? ", the whole text" : "");
            m_renderPace.noteRenderCost(finished->costMs, ofEdit);
            if (finished->large)
                releaseMemoryAfterLargeRender(finished->whole);
        }
        // A page newer than the one shown is shown even when a newer render
        // has been asked for meanwhile: while typing outpaces rendering, the
        // preview moves on render by render instead of waiting for a pause.
        // A page older than the one shown is dropped.
        if (finished && generation > m_shownRenderGeneration) {
            m_shownRenderGeneration = generation;
            const auto &[result, unchanged, large, whole, costMs] = *finished;
            assignObserved(this, m_documentStylesLeftOut, result.documentStylesLeftOut,
                           &DocumentViewModel::documentStylesLeftOutChanged);
            if (m_renderedHTML.constData() != shownPage.constData() || !m_renderedHTMLIsProgramPage) {
                notePageHandedOver(result.page, ofEdit);
                setRenderedHTML(result.page, true, result.blocks, result.scope);
            } else if (!unchanged) {
                notePageHandedOver(result.page, ofEdit);
                m_renderedHTML = result.page;
                m_renderedPageBlocks = result.blocks;
                m_renderedPageScope = result.scope;
                Q_EMIT renderedHTMLChanged();
            }
        }
        // While the user types and updates cost more than the pauses between
        // keys, the text that came meanwhile waits for typing to stop instead
        // of starting at once.
        if (m_renderQueue.hasWaiting() && m_renderPace.holdsForTyping(m_paceClock.elapsed())) {
            dropWaitingRender();
            m_renderQueue.finished();
            scheduleRender();
            return;
        }
        m_renderQueue.finished();
    });
}

void DocumentViewModel::dropWaitingRender()
{
    // Its edits are shown by the next render.
    if (m_renderQueue.hasWaiting() && m_waitingRenderOfEdit)
        m_editsOfDroppedRender = true;
    m_renderQueue.dropWaiting();
}

void DocumentViewModel::showBuiltPage(const QString &page, bool isProgramPage, bool ofEdit)
{
    const QChar *shown = m_renderedHTML.constData();
    setRenderedHTML(page, isProgramPage);
    if (m_renderedHTML.constData() != shown)
        notePageHandedOver(m_renderedHTML, ofEdit);
}

void DocumentViewModel::notePageHandedOver(const QString &page, bool ofEdit)
{
    m_renderPace.notePageHandedOver(m_paceClock.elapsed(), quintptr(page.constData()), ofEdit);
}

void DocumentViewModel::notePageUpdated(qint64 costMs, const QString &page)
{
    qCDebug(lcPreviewUpdates, "page updated in %lld ms", qint64(costMs));
    m_renderPace.notePageCost(m_paceClock.elapsed(), costMs, quintptr(page.constData()));
}

void DocumentViewModel::releaseMemoryAfterLargeRender(bool whole)
{
    // What a whole render freed goes back at once, while the page is still
    // being loaded, so that it is not added on top of what loading and
    // colouring take.
    if (whole)
        MemoryRelease::releaseFreeMemorySoon();
    // Once typing pauses and the page's work has settled, the spare page
    // buffers kept for the next render go too, with what the renders freed;
    // the first render after the pause writes its page into fresh memory.
    m_memoryReleaseDebouncer->schedule([this] {
        // The trim itself runs beside the render thread: typing that starts
        // again must not wait for it.
        m_renderThread.start([pages = m_incrementalPages] {
            pages->releaseSparePages();
            MemoryRelease::releaseFreeMemorySoon();
        });
    });
}

MarkdownPageRequest DocumentViewModel::markdownRequest(const QString &text, bool forBrowser) const
{
    MarkdownPageRequest request;
    request.text = text;
    request.theme = m_selectedTheme;
    request.forBrowser = forBrowser;
    if (!forBrowser) {
        request.direction = textDirectionSetting(UserDefaults::standard());
    }
    request.documentBaseURL = m_documentBaseURL;
    request.folderBookmarkData = m_folderBookmarkData;
    return request;
}

void DocumentViewModel::refreshSuggestedDocumentType()
{
    setSuggestedDocumentType(DocumentTypeRules::suggestion(currentContent(), m_documentType));
}

// ---- statistics ---------------------------------------------------------

void DocumentViewModel::restartStatistics()
{
    if (!m_shown) {
        m_statisticsWaiting = true;
        return;
    }
    const quint64 generation = ++*m_statisticsGeneration;
    // The text is taken when the count starts: the newest one by then.
    m_statisticsDebouncer->schedule([this, generation] {
        m_statisticsQueue.submit([this, generation] { startStatistics(generation, currentContent()); });
    });
}

void DocumentViewModel::startStatistics(quint64 generation, const QString &text)
{
    // The image patterns run over the whole text, so they are matched here
    // too, off the main thread.
    using Counted = std::optional<std::pair<DocumentStatistics, ImageReferences>>;
    const auto count = [text, generation, newest = m_statisticsGeneration]() -> Counted {
        if (generation != newest->load())
            return std::nullopt;
        return std::pair{DocumentStatistics(text), ImageReferences::scan(text)};
    };
    continueOnOwner(this, QtConcurrent::run(count), [this, generation](const Counted &counted) {
        // A count of an older text is dropped on arrival.
        if (counted && generation == *m_statisticsGeneration) {
            setStatistics(counted->first);
            applyImageReferences(counted->second);
        }
        m_statisticsQueue.finished();
    });
}

void DocumentViewModel::flushPendingStatistics()
{
    m_statisticsDebouncer->flush();
}

// ---- document type ------------------------------------------------------

void DocumentViewModel::detectDocumentType()
{
    setDocumentType(DocumentTypeRules::detect(currentContent(), fileExtension()));
}

void DocumentViewModel::overrideDocumentType(DocumentType type)
{
    setDocumentTypeOverridden(true);
    setDocumentType(type);
    setSuggestedDocumentType(std::nullopt);
    renderNow();
}

// ---- browser, exports ---------------------------------------------------

void DocumentViewModel::openInBrowser()
{
    const auto openPage = [this](const QString &page) {
        if (page.isEmpty())
            return;
        const QString path = BrowserPage::write(page);
        if (!openInDesktop(QUrl::fromLocalFile(path))) {
            Q_EMIT desktopOpenFailed(tr("No web browser could be started to show the page."));
            return;
        }
        Q_EMIT browserPageOpened(path);
    };

    if (m_documentType == DocumentType::html) {
        openPage(currentContent());
        return;
    }
    // Rendered on the render thread, where the highlighter already lives.
    const MarkdownParsing *parser = m_parser.get();
    const auto job = [parser, request = markdownRequest(currentContent(), true)] {
        return renderMarkdownPage(*parser, request);
    };
    continueOnOwner(this, QtConcurrent::run(&m_renderThread, job), [this, openPage](const MarkdownPageResult &result) {
        openPage(result.failed ? m_renderedHTML : result.page);
    });
}

void DocumentViewModel::requestPDFPreview()
{
    if (m_documentType == DocumentType::html) {
        setExportError(QStringLiteral("HTML documents cannot be exported to PDF or DOCX. "
                                      "Use 'Open in Browser' to view and print from there."));
        return;
    }
    setShowPDFPreviewSheet(true);
}

void DocumentViewModel::setShowExportSuccessAlert(bool show)
{
    assignObserved(this, m_showExportSuccessAlert, show, &DocumentViewModel::showExportSuccessAlertChanged);
}

void DocumentViewModel::setExportProgressMessage(const QString &message)
{
    assignObserved(this, m_exportProgressMessage, message, &DocumentViewModel::exportProgressMessageChanged);
}

void DocumentViewModel::writePDF()
{
    m_exports->writePDF();
}

void DocumentViewModel::writeDOCX()
{
    m_exports->writeDOCX();
}

void DocumentViewModel::writeHTML()
{
    m_exports->writeHTML();
}

void DocumentViewModel::exportPDF(const QByteArray &bytes)
{
    m_exports->exportPDF(bytes);
}

void DocumentViewModel::exportDOCX(const QByteArray &bytes)
{
    m_exports->exportDOCX(bytes);
}

void DocumentViewModel::exportHTML(const QByteArray &bytes)
{
    m_exports->exportHTML(bytes);
}

void DocumentViewModel::revealLastExport()
{
    if (!m_lastExportedPath.isEmpty())
        showInFileManager(m_lastExportedPath);
}

void DocumentViewModel::showInFileManager(const QString &path)
{
    QPointer<DocumentViewModel> self(this);
    revealFile(path, [self, path] {
        if (self)
            Q_EMIT self->desktopOpenFailed(cannotRevealMessage(path));
    });
}
