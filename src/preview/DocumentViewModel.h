#pragma once

#include "document/DocumentTheme.h"
#include "document/DocumentType.h"
#include "export/settings/ExportSettings.h"
#include "platform/NewestOnlyJobQueue.h"
#include "preview/DocumentStatistics.h"
#include "preview/ImageReferences.h"
#include "preview/MarkdownPageRender.h"
#include "preview/PastedImages.h"
#include "preview/RenderPace.h"
#include "preview/WrittenImages.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class Debouncer;
class DocumentExports;
class HTMLRenderer;
class IncrementalPageRender;
class MarkdownParsing;

// The per-window model behind the preview: takes the editor's text, renders
// the preview page off the main thread, keeps the statistics, the theme, the
// document type and the folder state. Every member is used on the main thread.
//
// Observed properties notify only when their value changes (statistics always
// notify). Renders are debounced by 25 ms, statistics by 0.3 s. One render
// and one count run at a time: asks that come in meanwhile wait as one, for
// the newest text, and a job whose text has been superseded by the time it
// starts does not run. A finished render newer than the page shown is shown,
// even if a newer one is already asked for; an older one is dropped, so the
// page keeps up with typing and always ends on the newest text. Where an
// update (the render and the page's own work) costs more than the pauses
// between the user's keys, renders wait until typing stops (see RenderPace).
class DocumentViewModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString renderedHTML READ renderedHTML NOTIFY renderedHTMLChanged)
    Q_PROPERTY(bool renderedHTMLIsProgramPage READ renderedHTMLIsProgramPage NOTIFY renderedHTMLChanged)
    Q_PROPERTY(QString currentContent READ currentContent NOTIFY currentContentChanged)
    Q_PROPERTY(bool isDirty READ isDirty NOTIFY isDirtyChanged)
    Q_PROPERTY(bool livePreviewPaused READ livePreviewPaused NOTIFY livePreviewPausedChanged)
    Q_PROPERTY(bool documentStylesLeftOut READ documentStylesLeftOut NOTIFY documentStylesLeftOutChanged)
    Q_PROPERTY(bool documentTypeOverridden READ documentTypeOverridden WRITE setDocumentTypeOverridden
                   NOTIFY documentTypeOverriddenChanged)
    Q_PROPERTY(QUrl documentFileURL READ documentFileURL WRITE setDocumentFileURL NOTIFY documentFileURLChanged)
    Q_PROPERTY(bool hasFolderAccess READ hasFolderAccess NOTIFY hasFolderAccessChanged)
    Q_PROPERTY(bool isExporting READ isExporting WRITE setIsExporting NOTIFY isExportingChanged)
    Q_PROPERTY(bool showPDFPreviewSheet READ showPDFPreviewSheet WRITE setShowPDFPreviewSheet
                   NOTIFY showPDFPreviewSheetChanged)
    Q_PROPERTY(bool showExportSuccessAlert READ showExportSuccessAlert WRITE setShowExportSuccessAlert
                   NOTIFY showExportSuccessAlertChanged)
    Q_PROPERTY(QString exportProgressMessage READ exportProgressMessage NOTIFY exportProgressMessageChanged)
    Q_PROPERTY(QString suggestedFileName READ suggestedFileName)
    Q_PROPERTY(bool showImageResizeSuggestion READ showImageResizeSuggestion WRITE setShowImageResizeSuggestion
                   NOTIFY showImageResizeSuggestionChanged)
    Q_PROPERTY(bool imageResizeSuggestionDismissed READ imageResizeSuggestionDismissed
                   NOTIFY imageResizeSuggestionDismissedChanged)
    Q_PROPERTY(bool showFolderAccessNotification READ showFolderAccessNotification
                   WRITE setShowFolderAccessNotification NOTIFY showFolderAccessNotificationChanged)
    Q_PROPERTY(bool folderAccessNotificationDismissed READ folderAccessNotificationDismissed
                   NOTIFY folderAccessNotificationDismissedChanged)

public:
    // The placeholder page shown until the first render.
    static QString loadingPlaceholderPage(const QString &backgroundColor);

    DocumentViewModel(std::unique_ptr<MarkdownParsing> parser, std::unique_ptr<HTMLRenderer> renderer,
                      QObject *parent = nullptr);
    ~DocumentViewModel() override;

    // The title of a text for untitled documents, safe as a file name.
    static QString extractTitle(const QString &text);

    const DocumentTheme &selectedTheme() const { return m_selectedTheme; }
    // Stores the theme's id under "selectedThemeId" and schedules a render.
    // The model also follows that key: every window shows one theme.
    void setSelectedTheme(const DocumentTheme &theme);

    DocumentType documentType() const { return m_documentType; }
    void setDocumentType(DocumentType type);
    bool documentTypeOverridden() const { return m_documentTypeOverridden; }
    void setDocumentTypeOverridden(bool overridden);
    std::optional<DocumentType> suggestedDocumentType() const { return m_suggestedDocumentType; }

    const ExportSettings &exportSettings() const { return m_exportSettings; }
    void setExportSettings(const ExportSettings &settings);

    const QString &renderedHTML() const { return m_renderedHTML; }
    // False while the page is the user's own HTML document: such a page must
    // never get the program's script bridge.
    bool renderedHTMLIsProgramPage() const { return m_renderedHTMLIsProgramPage; }
    // The top-level blocks of renderedHTML when the render handed them over
    // with the page (the preview then need not split the page itself).
    const std::optional<PreviewBlockDiff::PageBlocks> &renderedPageBlocks() const { return m_renderedPageBlocks; }
    // What renderedHTML may show besides the note's own words (see PageScope).
    const PageScope &renderedPageScope() const { return m_renderedPageScope; }
    const std::optional<DocumentStatistics> &statistics() const { return m_statistics; }
    // The newest text; after contentDidChange, read from the content source
    // first.
    const QString &currentContent() const;
    bool isDirty() const { return m_isDirty; }

    bool isExporting() const { return m_isExporting; }
    void setIsExporting(bool exporting);
    // The last export failure as the user reads it; none after success.
    const std::optional<QString> &exportError() const { return m_exportError; }
    void setExportError(const std::optional<QString> &error);
    bool showPDFPreviewSheet() const { return m_showPDFPreviewSheet; }
    void setShowPDFPreviewSheet(bool show);
    // Local path of the last written export; empty when none.
    const QString &lastExportedPath() const { return m_lastExportedPath; }
    void setLastExportedPath(const QString &path);
    // Raised when a save step wrote its file; the window's alert lowers it.
    bool showExportSuccessAlert() const { return m_showExportSuccessAlert; }
    void setShowExportSuccessAlert(bool show);
    // What the running export is doing, for the export button's tooltip;
    // empty while none runs.
    const QString &exportProgressMessage() const { return m_exportProgressMessage; }
    void setExportProgressMessage(const QString &message);

    // Exports of the current text as PDF, Word and standalone HTML, and the
    // save steps the export dialog hands its finished bytes to (see
    // DocumentExports, which also takes the window's save panel).
    DocumentExports &exports() { return *m_exports; }
    void writePDF();
    void writeDOCX();
    void writeHTML();
    void exportPDF(const QByteArray &bytes);
    void exportDOCX(const QByteArray &bytes);
    void exportHTML(const QByteArray &bytes);

    const QUrl &documentFileURL() const { return m_documentFileURL; }
    // Refreshes the folder state and, unless the type was chosen by hand,
    // detects the document type again.
    void setDocumentFileURL(const QUrl &url);
    bool hasFolderAccess() const { return m_hasFolderAccess; }
    // The folder relative images resolve against and the access granted for
    // it, as every render (and export) receives them.
    const std::optional<QUrl> &documentBaseURL() const { return m_documentBaseURL; }
    const std::optional<QByteArray> &folderBookmarkData() const { return m_folderBookmarkData; }

    // Folder access and the two notices about images.
    bool showImageResizeSuggestion() const { return m_showImageResizeSuggestion; }
    void setShowImageResizeSuggestion(bool show);
    bool imageResizeSuggestionDismissed() const { return m_imageResizeSuggestionDismissed; }
    bool showFolderAccessNotification() const { return m_showFolderAccessNotification; }
    void setShowFolderAccessNotification(bool show);
    bool folderAccessNotificationDismissed() const { return m_folderAccessNotificationDismissed; }

    // Asks the window to let the user choose the folder (folderAccessRequested);
    // nothing without a document file.
    void requestFolderAccess();
    // Records the folder the user chose, for it and for the document's folder,
    // and renders again at once.
    void saveFolderBookmark(const QString &folderPath);
    void checkImageResizeSuggestion(const QString &text);
    void checkFolderAccessNotification(const QString &text);
    void dismissFolderAccessNotification();
    void dismissImageResizeSuggestion();
    // Saves a pasted image beside the document; see PastedImages::PasteOutcome.
    PastedImages::PasteOutcome savePastedImage(const QImage &image);
    // Links an image file dropped onto the document (copied only from
    // outside its folder); see PastedImages::placeImageFile.
    PastedImages::PasteOutcome placeDroppedImageFile(const QString &path);
    // The document is closing: the image files its pastes and drops wrote in
    // this session and its file on disk does not name are removed, when still
    // as written (see WrittenImages). Nothing is removed when the file on
    // disk cannot be read. The paths removed.
    QStringList removeUnusedImageCopies();

    // The file's name without its extension, else the title of the text.
    QString suggestedFileName() const;

    // Hands in a whole text (the file opened, a template, the file read
    // again).
    void updateContent(const QString &text);
    // Where the editor's text is read from after contentDidChange.
    void setContentSource(std::function<QString()> source);
    // The source's text changed (a key typed): the document is dirty and the
    // render and the count are scheduled, but the text is read only when
    // they run or someone reads currentContent, so a key costs nothing that
    // grows with the document.
    void contentDidChange();

    // Above this many characters a Markdown document's preview no longer
    // follows every edit: it shows the text as of the last refresh, until
    // refreshPreview() (the preview's ↻, a save). From an edit to the patched
    // page took 42 ms at 2 MB, 86 ms at 4 MB and 186 ms at 8 MB
    // (bench_preview_patch; on a busier machine 52, 308 and 732 ms), growing
    // with the text while the time between two keys does not, and the
    // editor's own work for each key comes on top.
    static constexpr qsizetype defaultLivePreviewLimit = 3 * 1024 * 1024;
    qsizetype livePreviewLimit() const { return m_livePreviewLimit; }
    // Another limit, applied to the text as it is now (tests use a small
    // document with a small limit: a window laying out megabytes is slow).
    void setLivePreviewLimit(qsizetype characters);
    bool livePreviewPaused() const { return m_livePreviewPaused; }
    // The shown page leaves out style rules of the note's own, because the
    // note shows another note's or a file's text.
    bool documentStylesLeftOut() const { return m_documentStylesLeftOut; }
    // Renders the text as it is now, at once; a paused preview catches up.
    void refreshPreview();

    // Type from the text, then from the file's extension.
    void detectDocumentType();
    // The user's choice: kept until automatic detection is chosen again.
    void overrideDocumentType(DocumentType type);

    // Writes the page into a private temporary folder and opens it with the
    // desktop's browser.
    void openInBrowser();
    void requestPDFPreview();
    // Shows the last export (or any file) selected in the file manager.
    void revealLastExport();
    void showInFileManager(const QString &path);
    // How pages and files are handed to the desktop; tests replace them.
    std::function<bool(const QUrl &)> openInDesktop;
    std::function<void(const QString &path, std::function<void()> noFileManager)> revealFile;

    int renderDebounceMs() const { return 25; }
    // The preview took `costMs` to show `page` (laid out in place or
    // loaded); the pace of the next renders follows.
    void notePageUpdated(qint64 costMs, const QString &page);

    // A document whose tab is behind another is not shown: it renders and
    // counts nothing, whatever asks for it meanwhile (a theme picked in
    // another window, the vault rescanned, a text handed in); shown again,
    // it renders its newest text at once and counts it. Its render thread
    // ends once it has been idle for hiddenRenderThreadExpiryMs, and with it
    // the code highlighter's engine that lives there (megabytes a document);
    // the next render starts them again.
    void setShown(bool shown);
    bool isShown() const { return m_shown; }
    static constexpr int hiddenRenderThreadExpiryMs = 30000;

    // Runs a pending debounced render or statistics update at once (tests and
    // benchmarks; the window never needs them).
    void flushPendingRender();
    void flushPendingStatistics();
    bool hasPendingRender() const;
    // True while a Markdown render runs in the background.
    bool isRendering() const { return m_renderQueue.isRunning(); }

Q_SIGNALS:
    void selectedThemeChanged();
    void documentTypeChanged();
    void documentTypeOverriddenChanged();
    void suggestedDocumentTypeChanged();
    void exportSettingsChanged();
    void renderedHTMLChanged();
    void statisticsChanged();
    void isExportingChanged();
    void exportErrorChanged();
    void showPDFPreviewSheetChanged();
    void lastExportedPathChanged();
    void showExportSuccessAlertChanged();
    void exportProgressMessageChanged();
    void isDirtyChanged();
    void livePreviewPausedChanged();
    void documentStylesLeftOutChanged();
    void hasFolderAccessChanged();
    void documentFileURLChanged();
    void currentContentChanged();
    void showImageResizeSuggestionChanged();
    void imageResizeSuggestionDismissedChanged();
    void showFolderAccessNotificationChanged();
    void folderAccessNotificationDismissedChanged();
    // The window shows a folder chooser starting at startFolder, titled
    // FolderAccess::panelTitle(), and calls saveFolderBookmark with the choice.
    void folderAccessRequested(const QString &startFolder);
    // Emitted when a page that "Open in Browser" wrote is handed to the desktop.
    void browserPageOpened(const QString &path);
    // The desktop could not be asked to show a page or a file (no browser, no
    // file manager): the message tells the user so.
    void desktopOpenFailed(const QString &message);

private:
    void updateLivePreviewPause(const QString &text);
    // The folder checks of a paste or drop, then `store` into the document's folder.
    PastedImages::PasteOutcome storeImage(const std::function<PastedImages::SaveResult(const QString &folder)> &store);
    void setRenderedHTML(const QString &page, bool isProgramPage = true,
                         const std::optional<PreviewBlockDiff::PageBlocks> &blocks = std::nullopt,
                         const PageScope &scope = {});
    void applyImageReferences(const ImageReferences &references);
    void applyImageResizeCheck(bool hasSizedImage);
    void applyFolderAccessCheck(bool hasLocalImage);
    void setSuggestedDocumentType(std::optional<DocumentType> type);
    void setHasFolderAccess(bool access);
    void setStatistics(const DocumentStatistics &statistics);

    void scheduleRender();
    // Renders again when the text embeds files (![[name]]), which the vault
    // resolves.
    void refreshEmbeds();
    void renderNow();
    void render();
    // `ofEdit`: the render shows an edit (see RenderPace::editsWaiting()).
    void startMarkdownRender(quint64 generation, const MarkdownPageRequest &request, bool ofEdit);
    // The render waiting for the thread goes, a newer one to come.
    void dropWaitingRender();
    // A page built on this thread goes to the preview.
    void showBuiltPage(const QString &page, bool isProgramPage, bool ofEdit);
    // Known to the pace by the address of its text only: a page held there
    // could not have its memory written again.
    void notePageHandedOver(const QString &page, bool ofEdit);
    void releaseMemoryAfterLargeRender(bool whole);
    void refreshSuggestedDocumentType();
    void restartStatistics();
    void startStatistics(quint64 generation, const QString &text);
    void refreshFolderAccess();
    void shareFolderStateWithRenderer();
    MarkdownPageRequest markdownRequest(const QString &text, bool forBrowser) const;
    QString fileExtension() const;

    DocumentTheme m_selectedTheme;
    DocumentType m_documentType = DocumentType::markdown;
    bool m_documentTypeOverridden = false;
    std::optional<DocumentType> m_suggestedDocumentType;
    ExportSettings m_exportSettings;
    QString m_renderedHTML;
    bool m_renderedHTMLIsProgramPage = true;
    std::optional<PreviewBlockDiff::PageBlocks> m_renderedPageBlocks;
    PageScope m_renderedPageScope;
    std::optional<DocumentStatistics> m_statistics;
    bool m_isExporting = false;
    std::optional<QString> m_exportError;
    bool m_showPDFPreviewSheet = false;
    QString m_lastExportedPath;
    bool m_showExportSuccessAlert = false;
    QString m_exportProgressMessage;
    bool m_isDirty = false;
    bool m_hasFolderAccess = false;
    bool m_showImageResizeSuggestion = false;
    bool m_imageResizeSuggestionDismissed = false;
    bool m_showFolderAccessNotification = false;
    bool m_folderAccessNotificationDismissed = false;
    QUrl m_documentFileURL;
    std::function<QString()> m_contentSource;
    // Read from the source on demand, hence mutable: true while the source
    // holds a newer text than m_currentContent.
    mutable QString m_currentContent;
    mutable bool m_contentIsStale = false;
    WrittenImages m_writtenImages;
    bool m_livePreviewPaused = false;
    bool m_documentStylesLeftOut = false;
    qsizetype m_livePreviewLimit = defaultLivePreviewLimit;
    bool m_shown = true;
    // What was asked for while the document was not shown.
    bool m_renderWaiting = false;
    bool m_statisticsWaiting = false;
    bool m_embedsWaiting = false;

    std::unique_ptr<MarkdownParsing> m_parser;
    std::unique_ptr<HTMLRenderer> m_renderer;
    // The folder that relative image paths resolve against and the access
    // granted for it; copied into every background render.
    std::optional<QUrl> m_documentBaseURL;
    std::optional<QByteArray> m_folderBookmarkData;

    // How soon renders follow edits, from what updates cost; times from
    // m_paceClock.
    RenderPace m_renderPace{renderDebounceMs()};
    QElapsedTimer m_paceClock;
    // The render waiting for the thread shows an edit; a render dropped
    // while waiting did, and the next render shows its edits.
    bool m_waitingRenderOfEdit = false;
    bool m_editsOfDroppedRender = false;
    std::unique_ptr<Debouncer> m_renderDebouncer;
    std::unique_ptr<Debouncer> m_statisticsDebouncer;
    std::unique_ptr<Debouncer> m_memoryReleaseDebouncer;
    // Each render and each count takes the next number; a job starts, and its
    // result is applied, only while its number is still the newest. Shared
    // with the jobs, which read them on their own threads.
    using Generation = std::shared_ptr<std::atomic<quint64>>;
    Generation m_renderGeneration = std::make_shared<std::atomic<quint64>>(0);
    Generation m_statisticsGeneration = std::make_shared<std::atomic<quint64>>(0);
    // The number of the render whose page `renderedHTML` holds.
    quint64 m_shownRenderGeneration = 0;
    NewestOnlyJobQueue m_renderQueue;
    // The last Markdown page as blocks, so that an edit re-renders only the
    // blocks it touched; used by one render at a time, on the render thread.
    std::shared_ptr<IncrementalPageRender> m_incrementalPages;
    NewestOnlyJobQueue m_statisticsQueue;
    // One long-lived thread for Markdown renders, so that the code
    // highlighter engine that lives on it is loaded once and reused.
    QThreadPool m_renderThread;
    // Last, so that it goes first: running exports stop before the thread
    // and the parser they use.
    std::unique_ptr<DocumentExports> m_exports;
};
