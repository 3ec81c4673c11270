/*
 * Holds the export settings and format, builds the PDF preview and produces the exported bytes. A
 * change waits in the debouncer, then generatePreview() renders HTML, exports it to PDF and hands
 * the bytes to a job that draws page images. The images come back in batches through a PageFeed.
 * cancelTask() raises m_task, and preview callbacks carry the number they started with, so answers
 * from a replaced run are dropped. exportData() runs outside that numbering and shares only
 * m_cachedPDF with the preview.
 */
#include "export_dialog/PDFPreviewViewModel.h"

#include "document/HTMLRendering.h"
#include "export/ContentAnalyzing.h"
#include "export/DOCXGenerating.h"
#include "export/PDFExporting.h"
#include "export/settings/ExportSettingsManager.h"
#include "export_dialog/PageFeed.h"
#include "export_dialog/PdfPageImages.h"
#include "platform/Debouncer.h"
#include "platform/OwnerContinuation.h"
#include "platform/UserDefaults.h"

#include <QStringEncoder>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

namespace {

// What a render job brings back from its thread: a page, or no page and the reason in error.
struct PageOrError
{
    std::optional<QString> page;
    QString error;
};

} // namespace

PDFPreviewViewModel::PDFPreviewViewModel(const ExportSettings &candidateSettings, MarkdownAST ast,
                                         DocumentTheme theme, QString suggestedFileName,
                                         Collaborators collaborators, UserDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_suggestedFileName(std::move(suggestedFileName))
    , m_ast(std::make_shared<const MarkdownAST>(std::move(ast)))
    , m_theme(std::move(theme))
    , m_collaborators(std::move(collaborators))
    , m_debouncer(std::make_unique<Debouncer>(debounceMs))
{
    // One thread means that renderings run one after another. The negative expiry keeps that
    // thread alive between them.
    m_renderThread.setMaxThreadCount(1);
    m_renderThread.setExpiryTimeout(-1);
    if (!m_collaborators.standaloneRenderer)
        m_collaborators.standaloneRenderer = m_collaborators.htmlRenderer;

    // Nobody observes the model yet: plain assignments, nothing scheduled.
    m_rememberSettings = defaults.boolValue(ExportSettingsManager::rememberKey, false);
    // Remembered settings replace the candidate ones completely. Text direction and theme are set
    // after this, so a stored value cannot override the current ones.
    m_settings = m_rememberSettings ? ExportSettingsManager(defaults).loadSettings() : candidateSettings;
    m_settings.textDirection = textDirectionSetting(defaults);
    // The pages are the window's theme throughout: its colour fills the
    // margins around the content it styles.
    if (!m_theme.id.isEmpty())
        m_settings.themeId = m_theme.id;
    // Comes last because the analysis reads the final settings. Without an analyzer
    // m_contentAnalysis stays empty and finishPages() skips its update.
    if (m_collaborators.contentAnalyzer)
        m_contentAnalysis = m_collaborators.contentAnalyzer->analyze(*m_ast, m_settings);
}

PDFPreviewViewModel::~PDFPreviewViewModel()
{
    // Render and page jobs hold their own copies of what they use, so they do not depend on the
    // model to run to their end.
    cancelTask();
}

// ---- observed ---------------------------------------------------------------

void PDFPreviewViewModel::setExportFormat(ExportFormat format)
{
    if (m_exportFormat == format)
        return;
    m_exportFormat = format;
    Q_EMIT exportFormatChanged();
    if (format == ExportFormat::docx) {
        // Word has no preview. A generation already under way may still
        // finish and fill the preview; it is not shown while DOCX is chosen.
        m_showsMadePages = false;
        // m_showsMadePages is cleared first, so a listener to thumbnailsChanged already gets 0
        // from loadingPageCount().
        setThumbnails({});
        m_cachedPDF.reset();
        return;
    }
    // Reached for HTML as well as PDF, so a change to either schedules a new preview.
    restartDebounce();
}

void PDFPreviewViewModel::setSettings(const ExportSettings &settings)
{
    if (m_settings == settings)
        return;
    m_settings = settings;
    Q_EMIT settingsChanged();
    // During a gesture only the value changes; setIsEditingSettings(false) starts the rebuild. An
    // export in between still notices the change, as exportData() compares the settings
    // themselves.
    if (!m_isEditingSettings)
        restartDebounce();
}

void PDFPreviewViewModel::setIsEditingSettings(bool editing)
{
    if (m_isEditingSettings == editing)
        return;
    m_isEditingSettings = editing;
    Q_EMIT isEditingSettingsChanged();
    // One rebuild for the whole gesture, whatever the settings ended as.
    if (!editing)
        restartDebounce();
}

void PDFPreviewViewModel::setRememberSettings(bool remember)
{
    if (m_rememberSettings == remember)
        return;
    // Changes the flag in memory only; nothing is written to the defaults here.
    m_rememberSettings = remember;
    Q_EMIT rememberSettingsChanged();
}

// Compares the lists' data pointers instead of the pixels, which is cheap for large images. A
// separately built list of equal images therefore counts as a change. Empty lists are compared by
// size alone.
void PDFPreviewViewModel::setThumbnails(const QList<QImage> &thumbnails)
{
    // Lists that share their data hold the same images.
    if (m_thumbnails.size() == thumbnails.size()
        && (thumbnails.isEmpty() || m_thumbnails.constData() == thumbnails.constData()))
        return;
    m_thumbnails = thumbnails;
    Q_EMIT thumbnailsChanged();
}

void PDFPreviewViewModel::setPageCount(std::optional<int> count)
{
    if (m_pageCount == count)
        return;
    m_pageCount = count;
    Q_EMIT pageCountChanged();
}

// The number of placeholders to show after the finished pages: 10 pages with 4 images give 6.
// Until the first new page arrives m_thumbnails still holds the previous preview, so the
// difference would mean nothing and the result is 0.
int PDFPreviewViewModel::loadingPageCount() const
{
    if (!m_isGenerating || !m_showsMadePages || !m_pageCount)
        return 0;
    return qMax(0, *m_pageCount - int(m_thumbnails.size()));
}

void PDFPreviewViewModel::setIsGenerating(bool generating)
{
    if (m_isGenerating == generating)
        return;
    m_isGenerating = generating;
    Q_EMIT isGeneratingChanged();
}

void PDFPreviewViewModel::setGenerationProgress(double progress)
{
    if (m_generationProgress == progress)
        return;
    m_generationProgress = progress;
    Q_EMIT generationProgressChanged();
}

void PDFPreviewViewModel::setErrorMessage(const std::optional<QString> &message)
{
    if (m_errorMessage == message)
        return;
    m_errorMessage = message;
    Q_EMIT errorMessageChanged();
}

// The bytes may come from earlier settings than the current ones. exportData() checks for that,
// this getter does not.
std::optional<QByteArray> PDFPreviewViewModel::cachedPDFData() const
{
    if (!m_cachedPDF)
        return std::nullopt;
    return m_cachedPDF->bytes;
}

bool PDFPreviewViewModel::hasPendingPreview() const
{
    return m_taskKind == TaskKind::waiting || m_taskKind == TaskKind::generating;
}

// ---- the preview task ---------------------------------------------------------

void PDFPreviewViewModel::cancelTask()
{
    // Raised before anything else, so a callback started earlier no longer passes isCurrent().
    ++m_task;
    m_debouncer->cancel();
    m_generationCancel.cancel();
    if (m_pageFeed) {
        // The page job stops before its next page; what it still sends is
        // not listened to.
        m_pageFeed->cancel();
        m_pageFeed->disconnect(this);
        // Gives up only the model's share of the feed. The page job holds another, so the feed
        // lives until the job ends.
        m_pageFeed.reset();
    }
    // m_thumbnails is left alone on purpose: the previous preview stays visible while the next one
    // is made.
    m_madePages.clear();
    m_showsMadePages = false;
    // A cancelled generation ends here; its late answers find a newer task.
    if (m_taskKind == TaskKind::generating)
        setIsGenerating(false);
    m_taskKind = TaskKind::none;
}

void PDFPreviewViewModel::restartDebounce()
{
    cancelTask();
    m_taskKind = TaskKind::waiting;
    // Taken after cancelTask(), which changes the number. Taken before it, the callback would find
    // itself outdated and generate nothing.
    const quint64 task = m_task;
    m_debouncer->schedule([this, task] {
        if (isCurrent(task))
            generatePreview();
    });
}

void PDFPreviewViewModel::flushPendingPreview()
{
    m_debouncer->flush();
}

void PDFPreviewViewModel::startPreview()
{
    if (m_exportFormat == ExportFormat::pdf)
        generatePreview();
}

// Unlike cancelTask() alone, this also empties what is shown and drops the cached PDF, so a later
// PDF export has to render again. previewFinished is not emitted.
void PDFPreviewViewModel::cancelPreview()
{
    cancelTask();
    setThumbnails({});
    setPageCount(std::nullopt);
    m_cachedPDF.reset();
}

void PDFPreviewViewModel::renderPrintPage(const std::shared_ptr<HTMLRendering> &renderer,
                                          const ExportSettings &settings, Rendered done)
{
    // The job holds the tree and the renderer it uses, whatever becomes of
    // the model meanwhile.
    const auto job = [held = renderer, ast = m_ast, theme = m_theme, settings]() -> PageOrError {
        if (!held)
            return {std::nullopt, QStringLiteral("No renderer.")};
        // An exception from the renderer becomes an error text here, so the callers have one
        // failure path for a missing renderer and a failed rendering.
        try {
            return {held->renderForPDF(*ast, theme, settings), {}};
        } catch (const std::exception &error) {
            return {std::nullopt, QString::fromUtf8(error.what())};
        }
    };
    continueOnOwner(this, QtConcurrent::run(&m_renderThread, job),
                    [done = std::move(done)](const PageOrError &result) { done(result.page, result.error); });
}

void PDFPreviewViewModel::generatePreview()
{
    // Ends a waiting or running generation first, so at most one is current. The token it
    // cancelled is replaced below, or the new export would start out cancelled.
    cancelTask();
    const quint64 task = m_task;
    m_taskKind = TaskKind::generating;
    m_generationCancel = ExportCancelToken();

    setIsGenerating(true);
    setGenerationProgress(0.0);
    setErrorMessage(std::nullopt);
    setPageCount(std::nullopt);
    m_cachedPDF.reset();
    setGenerationProgress(0.1);

    // The copy travels with the whole run. Settings can change during a gesture without cancelling
    // it, and the cached PDF must be labelled with those it was really made from.
    const ExportSettings settings = m_settings;
    renderPrintPage(m_collaborators.htmlRenderer, settings,
                    [this, task, settings](const std::optional<QString> &page, const QString &error) {
        if (!isCurrent(task))
            return;
        if (!page) {
            failGeneration(task, error);
            return;
        }
        const auto exported = [this, task, settings](const ExportResult &result) {
            if (!isCurrent(task))
                return;
            if (!result.hasBytes()) {
                failGeneration(task, result.error().errorDescription());
                return;
            }
            // Stored before the page images are made, so an export or a high-resolution page can
            // use the PDF while thumbnails are still arriving.
            m_cachedPDF = CachedPDF{result.bytes(), settings};
            setGenerationProgress(0.6);
            makeThumbnails(task, result.bytes());
        };
        m_collaborators.pdfExporter->exportToPDF(*page, settings, ExportReply(this, exported, m_generationCancel));
    });
}

void PDFPreviewViewModel::makeThumbnails(quint64 task, const QByteArray &pdf)
{
    // The job reads nothing but the bytes it was handed and the feed it
    // shares; a cancelled generation's job stops before its next page.
    m_pageFeed = PageFeed::create();
    // The feed is filled from a pool thread. The queued connection brings takePages() to the
    // model's own thread, where its members may be changed.
    connect(m_pageFeed.get(), &PageFeed::arrived, this, [this, task] { takePages(task); }, Qt::QueuedConnection);
    const auto job = [pdf, feed = m_pageFeed, beforePage = m_collaborators.beforePageImage] {
        int next = 0;
        PdfPageImages::Watch watch;
        // Doubles as the place for the beforePage hook, which gets 0, 1, 2 and so on with
        // successive calls. The captures by reference hold because thumbnails() runs within this
        // job.
        watch.cancelled = [&] {
            if (beforePage)
                beforePage(next);
            ++next;
            return feed->isCancelled();
        };
        watch.opened = [&](int count) { feed->setPageCount(count); };
        watch.pageReady = [&](int, const QImage &image) { feed->add(image); };
        PdfPageImages::thumbnails(pdf, maxThumbnails, thumbnailSize, watch);
        // Also called after a cancelled run. For a current one, this is what leads takePages() to
        // finishPages().
        feed->finish();
    };
    QThreadPool::globalInstance()->start(job);
}

void PDFPreviewViewModel::takePages(quint64 task)
{
    // A queued arrival can come after an earlier call has taken the last batch and released the
    // feed, hence the second test.
    if (!isCurrent(task) || !m_pageFeed)
        return;
    PageFeed::Batch batch = m_pageFeed->take();
    if (batch.pageCount)
        setPageCount(*batch.pageCount);
    if (!batch.pages.isEmpty()) {
        // The first new pages replace the previous preview's.
        m_madePages.append(batch.pages);
        m_showsMadePages = true;
        setThumbnails(m_madePages);
        // The PDF accounts for the first 0.6 and the pages share the rest: 4 of 10 pages give 0.6
        // + 0.4 * 0.4 = 0.76.
        if (m_pageCount && *m_pageCount > 0)
            setGenerationProgress(0.6 + 0.4 * double(m_madePages.size()) / *m_pageCount);
    }
    if (batch.finished)
        finishPages();
}

void PDFPreviewViewModel::finishPages()
{
    m_pageFeed.reset();
    const QList<QImage> images = std::exchange(m_madePages, {});
    m_showsMadePages = false;
    // After the last batch this list usually shares its data with m_thumbnails, so no second
    // signal goes out. If no page was made, it clears the previous preview.
    setThumbnails(images);
    // Replaces the count announced by the PDF with the number of images made, which maxThumbnails
    // may have limited.
    setPageCount(int(images.size()));
    setGenerationProgress(1.0);
    if (m_contentAnalysis) {
        ContentAnalysis analysis = *m_contentAnalysis;
        analysis.estimatedPageCount = images.size();
        if (analysis != *m_contentAnalysis) {
            m_contentAnalysis = analysis;
            Q_EMIT contentAnalysisChanged();
        }
    }
    // The state is complete before the last two signals, so their listeners see
    // hasPendingPreview() as false.
    m_taskKind = TaskKind::finished;
    setIsGenerating(false);
    Q_EMIT previewFinished();
}

// previewFinished follows a failure too, so a listener has to look at the error message.
// Thumbnails of the previous preview stay in place.
void PDFPreviewViewModel::failGeneration(quint64 task, const QString &message)
{
    if (!isCurrent(task))
        return;
    setErrorMessage(message);
    m_taskKind = TaskKind::finished;
    setIsGenerating(false);
    Q_EMIT previewFinished();
}

// ---- on request -----------------------------------------------------------------

void PDFPreviewViewModel::generateHighResThumbnail(int pageIndex, QObject *context,
                                                   std::function<void(std::optional<QImage>)> done)
{
    if (!m_cachedPDF) {
        // Queued, so that done is not called before this function has returned, just as when a job
        // is started.
        QMetaObject::invokeMethod(context, [done] { done(std::nullopt); }, Qt::QueuedConnection);
        return;
    }
    const auto job = [pdf = m_cachedPDF->bytes, pageIndex] {
        return PdfPageImages::highResPage(pdf, pageIndex, highResThumbnailSize);
    };
    continueOnOwner(context, QtConcurrent::run(job), std::move(done));
}

void PDFPreviewViewModel::exportData(ExportReply reply)
{
    // One copy for the whole export: later changes to the settings affect neither the rendering
    // nor the label of the cached PDF.
    const ExportSettings settings = m_settings;
    switch (m_exportFormat) {
    case ExportFormat::pdf: {
        // The preview's PDF only when it shows these very settings: a change
        // made within the debounce must not export the previous layout.
        if (m_cachedPDF && m_cachedPDF->madeWith == settings) {
            reply.deliver(m_cachedPDF->bytes);
            return;
        }
        renderPrintPage(m_collaborators.htmlRenderer, settings,
                        [this, reply, settings](const std::optional<QString> &page, const QString &error) {
            if (!page) {
                reply.deliver(ExportError::exportFailed(error));
                return;
            }
            // Rendering can take a while, so the token is asked again before the PDF export
            // starts.
            if (reply.isCancelled()) {
                reply.deliver(ExportError(ExportError::Kind::cancelled));
                return;
            }
            // A fresh PDF also goes into the cache, so a second export with unchanged settings is
            // answered at once from there.
            const auto exported = [this, reply, settings](const ExportResult &result) {
                if (result.hasBytes())
                    m_cachedPDF = CachedPDF{result.bytes(), settings};
                reply.deliver(result);
            };
            m_collaborators.pdfExporter->exportToPDF(*page, settings, ExportReply(this, exported, reply.cancelToken()));
        });
        return;
    }
    case ExportFormat::docx:
        // Word output is made straight from the tree, without the HTML rendering the other two
        // formats go through.
        m_collaborators.docxGenerator->generate(
            *m_ast, m_theme, settings,
            ExportReply(this, [reply](const ExportResult &result) { reply.deliver(result); }, reply.cancelToken()));
        return;
    case ExportFormat::html:
        renderPrintPage(m_collaborators.standaloneRenderer, settings,
                        [reply](const std::optional<QString> &page, const QString &error) {
            if (!page) {
                reply.deliver(ExportError::exportFailed(error));
                return;
            }
            QStringEncoder encoder(QStringEncoder::Utf8);
            QByteArray bytes = encoder(*page);
            // Text that is not valid UTF-16, such as a lone surrogate, fails the export instead of
            // writing replacement characters.
            if (encoder.hasError()) {
                reply.deliver(ExportError(ExportError::Kind::invalidContent));
                return;
            }
            reply.deliver(std::move(bytes));
        });
        return;
    }
}

// Saves without looking at m_rememberSettings; that decision is left to the caller.
void PDFPreviewViewModel::persistSettings()
{
    ExportSettingsManager(m_defaults).saveSettings(m_settings, true);
}
