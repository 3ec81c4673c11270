#pragma once

#include "document/DocumentTheme.h"
#include "export/ExportFormat.h"
#include "export/ExportResult.h"
#include "export/settings/ExportSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class DOCXGenerating;
class DocumentViewModel;
class MarkdownParsing;
class PDFExporting;
class QThreadPool;

// The document's exports as PDF, Word and standalone HTML, for one view
// model, which owns it and shows the outcome in its isExporting, exportError,
// lastExportedPath and showExportSuccessAlert.
//
// A write task (writePDF, writeDOCX, writeHTML) parses and renders the current
// text on the view model's render thread, hands the page or tree to the
// format's engine, then runs the format's save step. A save step (exportPDF,
// exportDOCX, exportHTML, also called with finished bytes by the export
// dialog) asks for a path through the save-path chooser and writes the file
// with ExportFileWriter. Everything is answered on the main thread.
//
// Destroying the exports (the window closes) stops running tasks through
// their cancel tokens: no file is written and no error is shown.
class DocumentExports : public QObject
{
    Q_OBJECT

public:
    // What the save panel is asked for.
    struct SaveRequest
    {
        ExportFormat format = ExportFormat::pdf;
        // The proposed file name with its suffix, e.g. "notes.pdf".
        QString fileName;
        // E.g. "Choose a location to save the PDF".
        QString message;
    };
    // The chosen path; empty when the user cancelled.
    using SaveAnswer = std::function<void(const QString &path)>;
    // Shows the save panel (the window installs one on itself; tests choose
    // the path). Without a chooser there is no window to ask in, and a save
    // step writes nothing.
    using SavePathChooser = std::function<void(const SaveRequest &request, SaveAnswer answer)>;

    DocumentExports(DocumentViewModel &model, const MarkdownParsing &parser, QThreadPool &renderThread);
    ~DocumentExports() override;

    void setSavePathChooser(SavePathChooser chooser) { m_chooser = std::move(chooser); }
    // The engines; by default a PDFExporter and a DOCXGenerator made on first use.
    void setPDFExporter(std::unique_ptr<PDFExporting> exporter);
    void setDOCXGenerator(std::unique_ptr<DOCXGenerating> generator);

    void writePDF();
    void writeDOCX();
    void writeHTML();

    // Save steps; `done` runs once the save has finished, whatever its outcome.
    void exportPDF(const QByteArray &bytes, std::function<void()> done = {});
    void exportDOCX(const QByteArray &bytes, std::function<void()> done = {});
    void exportHTML(const QByteArray &bytes, std::function<void()> done = {});
    void save(ExportFormat format, const QByteArray &bytes, std::function<void()> done = {});

    static QString panelMessage(ExportFormat format);
    static QString activityReason(ExportFormat format);
    // The sentence a PDF export of an HTML document is refused with.
    static QString htmlToPDFRefusal();

    // The print page of the current text in `settings`, made on the thread
    // the view model renders on (renders never run side by side); `done` is
    // called on the main thread with the page, or with none and the failure.
    using PrintPageDone = std::function<void(const std::optional<QString> &page, const QString &error)>;
    void renderPrintPage(const ExportSettings &settings, QObject *context, PrintPageDone done);

    // The settings a PDF of the model's document is made with: its export
    // settings in the window's theme and text direction.
    static ExportSettings pdfSettings(const DocumentViewModel &model);
    // The settings a Word file is made with: its export settings in the
    // window's text direction.
    static ExportSettings docxSettings(const DocumentViewModel &model);
    // The print page of `text`, on any thread; throws when the text cannot be
    // parsed or rendered. `base` and `bookmark` let relative images resolve.
    static QString printPage(const MarkdownParsing &parser, const QString &text, const DocumentTheme &theme,
                             const ExportSettings &settings, const std::optional<QUrl> &base,
                             const std::optional<QByteArray> &bookmark);

private:
    struct Task;
    std::shared_ptr<Task> beginTask(ExportFormat format);
    void endTask(const std::shared_ptr<Task> &task);
    void failTask(const std::shared_ptr<Task> &task, const QString &description);
    void endWithoutBytes(const std::shared_ptr<Task> &task, const ExportResult &result);
    PDFExporting &pdfExporter();
    DOCXGenerating &docxGenerator();

    DocumentViewModel &m_model;
    const MarkdownParsing &m_parser;
    QThreadPool &m_renderThread;
    SavePathChooser m_chooser;
    std::unique_ptr<PDFExporting> m_pdfExporter;
    std::unique_ptr<DOCXGenerating> m_docxGenerator;
    std::set<std::shared_ptr<Task>> m_tasks;
};
