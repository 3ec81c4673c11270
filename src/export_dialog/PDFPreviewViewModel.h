#pragma once

#include "document/DocumentTheme.h"
#include "document/MarkdownAST.h"
#include "export/ContentAnalysis.h"
#include "export/ExportFormat.h"
#include "export/ExportResult.h"
#include "export/settings/ExportSettings.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class ContentAnalyzing;
class DOCXGenerating;
class Debouncer;
class HTMLRendering;
class PageFeed;
class PDFExporting;
class UserDefaults;

// The state of one open export dialog: the chosen format, the settings being
// edited, the PDF preview (its bytes and one small image per page) and the
// file contents the save flow writes. Lives on the main thread; the print
// page is rendered on a thread of the model's own, page images on workers.
//
// The preview is always a PDF. It is rebuilt 300 ms after the last change of
// the settings or of the format to PDF or HTML, not while isEditingSettings
// holds (one rebuild per slider gesture); a change to DOCX drops it. One piece
// of preview work exists at a time (waiting or generating); every trigger
// cancels it before starting the next, and a cancelled generation's late
// answers are dropped.
//
// Page images come in as they are made: the page count as soon as the new
// PDF opens, then the pages in order, so the dialog shows the first pages
// while the rest are still drawn. The previous preview's pages stay until
// the first new one replaces them; at the end of a generation the state is
// the same as if all pages had come at once.
class PDFPreviewViewModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int debounceMs = 300;
    static constexpr int maxThumbnails = 500;
    static constexpr QSize thumbnailSize{150, 200};
    static constexpr QSize highResThumbnailSize{800, 1000};

    // What turns the document into files, behind their capability interfaces.
    struct Collaborators
    {
        std::shared_ptr<HTMLRendering> htmlRenderer;
        // The HTML export's renderer: the same print page with its scripts
        // and fonts inside, so the file opens anywhere. htmlRenderer when null.
        std::shared_ptr<HTMLRendering> standaloneRenderer;
        std::unique_ptr<PDFExporting> pdfExporter;
        std::unique_ptr<DOCXGenerating> docxGenerator;
        std::unique_ptr<ContentAnalyzing> contentAnalyzer;
        // Called on the page job's thread before each page image is drawn;
        // lets tests hold the job between pages.
        std::function<void(int pageIndex)> beforePageImage;
    };

    // Reads "rememberExportSettings" from `defaults`: while it is true the
    // stored settings replace `candidateSettings`. The text direction comes
    // from "textDirection" ("rtl" exactly, else left to right), the theme
    // from `theme` (the window's document theme). Then the
    // content is analysed once. Nothing is generated until asked.
    PDFPreviewViewModel(const ExportSettings &candidateSettings, MarkdownAST ast, DocumentTheme theme,
                        QString suggestedFileName, Collaborators collaborators, UserDefaults &defaults,
                        QObject *parent = nullptr);
    ~PDFPreviewViewModel() override;

    // ---- observed ------------------------------------------------------------
    ExportFormat exportFormat() const { return m_exportFormat; }
    void setExportFormat(ExportFormat format);
    const ExportSettings &settings() const { return m_settings; }
    void setSettings(const ExportSettings &settings);
    bool isEditingSettings() const { return m_isEditingSettings; }
    void setIsEditingSettings(bool editing);
    const QList<QImage> &thumbnails() const { return m_thumbnails; }
    // The number of page images the preview being made (or last made) has,
    // known as soon as its PDF opens; none before.
    std::optional<int> pageCount() const { return m_pageCount; }
    // Pages of the running generation still to come after `thumbnails`,
    // once its first pages have replaced the previous ones; else 0. Follows
    // thumbnailsChanged, pageCountChanged and isGeneratingChanged.
    int loadingPageCount() const;
    bool isGenerating() const { return m_isGenerating; }
    double generationProgress() const { return m_generationProgress; }
    const std::optional<ContentAnalysis> &contentAnalysis() const { return m_contentAnalysis; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    bool rememberSettings() const { return m_rememberSettings; }
    void setRememberSettings(bool remember);

    // ---- fixed -----------------------------------------------------------------
    const QString &suggestedFileName() const { return m_suggestedFileName; }
    const MarkdownAST &ast() const { return *m_ast; }
    const DocumentTheme &theme() const { return m_theme; }

    // The PDF of the last successful generation or PDF export, if any.
    std::optional<QByteArray> cachedPDFData() const;
    // Some preview work is waiting or running.
    bool hasPendingPreview() const;

    // ---- operations ---------------------------------------------------------
    // Cancels pending preview work and builds the PDF preview now.
    void generatePreview();
    // What the dialog does when it appears and on Retry: generatePreview, for
    // PDF only.
    void startPreview();
    // Stops pending preview work and forgets the preview.
    void cancelPreview();
    // The enlarged image of one page of the cached PDF; none without a cached
    // PDF or for an index past the last page. Answered on the main thread,
    // unless `context` is gone first.
    void generateHighResThumbnail(int pageIndex, QObject *context,
                                  std::function<void(std::optional<QImage>)> done);
    // The file contents for exportFormat, answered through `reply` (its
    // cancel token stops the work). PDF reuses the cached PDF when it was
    // made from the current settings, else renders once and caches it.
    void exportData(ExportReply reply);
    // Stores the settings and turns remembering on in the defaults store.
    void persistSettings();

    // Runs a pending debounced generation at once (tests).
    void flushPendingPreview();

Q_SIGNALS:
    void exportFormatChanged();
    void settingsChanged();
    void isEditingSettingsChanged();
    void thumbnailsChanged();
    void pageCountChanged();
    void isGeneratingChanged();
    void generationProgressChanged();
    void contentAnalysisChanged();
    void errorMessageChanged();
    void rememberSettingsChanged();
    // A generation has ended, with pages or an error.
    void previewFinished();

private:
    struct CachedPDF
    {
        QByteArray bytes;
        ExportSettings madeWith;
    };
    using Rendered = std::function<void(const std::optional<QString> &page, const QString &error)>;

    void restartDebounce();
    void cancelTask();
    bool isCurrent(quint64 task) const { return task == m_task; }
    void renderPrintPage(const std::shared_ptr<HTMLRendering> &renderer, const ExportSettings &settings,
                         Rendered done);
    void makeThumbnails(quint64 task, const QByteArray &pdf);
    void takePages(quint64 task);
    void finishPages();
    void failGeneration(quint64 task, const QString &message);
    void setThumbnails(const QList<QImage> &thumbnails);
    void setPageCount(std::optional<int> count);
    void setIsGenerating(bool generating);
    void setGenerationProgress(double progress);
    void setErrorMessage(const std::optional<QString> &message);

    UserDefaults &m_defaults;
    ExportFormat m_exportFormat = ExportFormat::pdf;
    ExportSettings m_settings;
    bool m_isEditingSettings = false;
    QList<QImage> m_thumbnails;
    std::optional<int> m_pageCount;
    bool m_isGenerating = false;
    double m_generationProgress = 0.0;
    std::optional<ContentAnalysis> m_contentAnalysis;
    std::optional<QString> m_errorMessage;
    bool m_rememberSettings = false;
    std::optional<CachedPDF> m_cachedPDF;

    const QString m_suggestedFileName;
    const std::shared_ptr<const MarkdownAST> m_ast;
    const DocumentTheme m_theme;
    Collaborators m_collaborators;

    // The preview work in the slot: its number (raising it cancels it), and
    // whether it waits for the debounce or generates.
    quint64 m_task = 0;
    enum class TaskKind { none, waiting, generating, finished } m_taskKind = TaskKind::none;
    ExportCancelToken m_generationCancel;
    // The running generation's page job, its pages so far, and whether they
    // are what `thumbnails` shows.
    std::shared_ptr<PageFeed> m_pageFeed;
    QList<QImage> m_madePages;
    bool m_showsMadePages = false;
    std::unique_ptr<Debouncer> m_debouncer;
    // The renderers are used here only, one page at a time.
    QThreadPool m_renderThread;
};
