/*
 * Turns the open document into PDF, DOCX or HTML bytes and saves them where the user chooses. A
 * write function begins a task, copies what it needs from the model, parses or renders on the
 * render thread and comes back to this object with a value or an error text. PDF and DOCX then
 * pass through an engine that answers with bytes, while HTML bytes go straight to the save step.
 * The task stays in m_tasks until failure or the save step's `done` ends it, and overlapping tasks
 * share the model's exporting flag, message and error.
 */
#include "preview/DocumentExports.h"

#include "document/HTMLRenderer.h"
#include "document/HTMLRenderingOptions.h"
#include "document/MarkdownParser.h"
#include "export/DOCXGenerator.h"
#include "export/ExportFileWriter.h"
#include "export/PDFExporter.h"
#include "export/settings/ExportSettingsManager.h"
#include "platform/OwnerContinuation.h"
#include "platform/ProcessActivity.h"
#include "platform/UserDefaults.h"
#include "preview/DocumentViewModel.h"

#include <QPointer>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <optional>

namespace {

// The page or tree of a render-thread job, or the parse or render error's text.
template <typename T>
struct Rendered
{
    // Empty exactly when the job threw. Callers test this and not `error`, since an exception's
    // text may itself be empty.
    std::optional<T> value;
    QString error;
};

// Runs inside the job, on the render thread, so a parse or render exception reaches the owner as
// plain text instead of being stored in the future and thrown again where the result is read.
template <typename Job>
auto catching(Job job) -> Rendered<decltype(job())>
{
    try {
        return {job(), {}};
    } catch (const std::exception &error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

} // namespace

// One running export. m_tasks holds one reference and the pending callbacks hold others, so the
// activity lasts until the last of them lets go, and the destructor can reach the cancel token
// through m_tasks.
struct DocumentExports::Task
{
    explicit Task(const QString &reason)
        : activity(reason)
    {
    }
    ExportCancelToken cancel;
    ProcessActivity activity;
};

DocumentExports::DocumentExports(DocumentViewModel &model, const MarkdownParsing &parser, QThreadPool &renderThread)
    : m_model(model)
    , m_parser(parser)
    , m_renderThread(renderThread)
{
}

DocumentExports::~DocumentExports()
{
    // The window is closing: running engines stop at their next check, and
    // their answers (addressed to this object) go nowhere.
    for (const auto &task : m_tasks)
        task->cancel.cancel();
}

// An exporter set here replaces and destroys the former one, and its progress is not wired to the
// model as the default's is. After a null one, the next use builds the default again.
void DocumentExports::setPDFExporter(std::unique_ptr<PDFExporting> exporter)
{
    m_pdfExporter = std::move(exporter);
}

void DocumentExports::setDOCXGenerator(std::unique_ptr<DOCXGenerating> generator)
{
    m_docxGenerator = std::move(generator);
}

PDFExporting &DocumentExports::pdfExporter()
{
    if (!m_pdfExporter) {
        auto exporter = std::make_unique<PDFExporter>();
        // The plain `this` relies on ownership: the exporter is held by m_pdfExporter, a member of
        // the object the handler points to.
        exporter->progressHandler = [this](const ExportProgress &progress) {
            m_model.setExportProgressMessage(progress.message);
        };
        m_pdfExporter = std::move(exporter);
    }
    return *m_pdfExporter;
}

DOCXGenerating &DocumentExports::docxGenerator()
{
    if (!m_docxGenerator)
        m_docxGenerator = std::make_unique<DOCXGenerator>();
    return *m_docxGenerator;
}

QString DocumentExports::panelMessage(ExportFormat format)
{
    // There is no default label, so a compiler can warn when a new format is not handled. The html
    // case leaves the switch for the final return, which gives every path a value.
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("Choose a location to save the PDF");
    case ExportFormat::docx:
        return QStringLiteral("Choose a location to save the Word document");
    case ExportFormat::html:
        break;
    }
    return QStringLiteral("Choose a location to save the HTML file");
}

QString DocumentExports::activityReason(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("PDF Export in progress");
    case ExportFormat::docx:
        return QStringLiteral("DOCX Export in progress");
    case ExportFormat::html:
        break;
    }
    return QStringLiteral("HTML Export in progress");
}

QString DocumentExports::htmlToPDFRefusal()
{
    return QStringLiteral("HTML documents cannot be exported to PDF. Use 'Open in Browser' to view and print.");
}

// ---- task frame -----------------------------------------------------------

std::shared_ptr<DocumentExports::Task> DocumentExports::beginTask(ExportFormat format)
{
    auto task = std::make_shared<Task>(activityReason(format));
    m_tasks.insert(task);
    m_model.setIsExporting(true);
    // Clears the error of an earlier export, so that one shown after this point comes from an
    // export still running or started later.
    m_model.setExportError(std::nullopt);
    return task;
}

void DocumentExports::endTask(const std::shared_ptr<Task> &task)
{
    m_tasks.erase(task);
    // Two exports may overlap: the flag stays up until the last one ends.
    if (m_tasks.empty()) {
        // With a PDF and a DOCX export running, m_tasks holds 2. The first to end leaves 1 and
        // changes nothing here; the second leaves 0 and clears both flag and message.
        m_model.setIsExporting(false);
        m_model.setExportProgressMessage({});
    }
}

void DocumentExports::failTask(const std::shared_ptr<Task> &task, const QString &description)
{
    // The error is set before the task ends, so whatever reacts to the exporting flag going down
    // already finds it in the model.
    m_model.setExportError(description);
    endTask(task);
}

void DocumentExports::endWithoutBytes(const std::shared_ptr<Task> &task, const ExportResult &result)
{
    // A cancelled engine only answers while the window is closing; that
    // ends quietly.
    if (result.error().kind() == ExportError::Kind::cancelled)
        endTask(task);
    else
        failTask(task, result.error().errorDescription());
}

// ---- write tasks ----------------------------------------------------------

void DocumentExports::writePDF()
{
    const auto task = beginTask(ExportFormat::pdf);
    // Checked after beginTask so that the refusal takes the same way out as other failures: the
    // old error is cleared, the new one set and the flag lowered.
    if (m_model.documentType() == DocumentType::html) {
        failTask(task, ExportError::exportFailed(htmlToPDFRefusal()).errorDescription());
        return;
    }
    // Taken once and captured, so the page and the PDF engine work from the same settings even if
    // the user changes them during the render.
    const ExportSettings settings = pdfSettings(m_model);
    renderPrintPage(settings, this, [this, task, settings](const std::optional<QString> &page, const QString &error) {
        if (!page) {
            failTask(task, error);
            return;
        }
        const auto answered = [this, task](const ExportResult &result) {
            if (!result.hasBytes()) {
                endWithoutBytes(task, result);
                return;
            }
            // The task ends only when the save step is done, so the exporting flag stays up while
            // the user picks a location.
            exportPDF(result.bytes(), [this, task] { endTask(task); });
        };
        pdfExporter().exportToPDF(*page, settings, ExportReply(this, answered, task->cancel));
    });
}

void DocumentExports::renderPrintPage(const ExportSettings &settings, QObject *context, PrintPageDone done)
{
    const MarkdownParsing *parser = &m_parser;
    // The model is read here, on the calling thread, and its values are copied into the job, so
    // later edits do not reach a running render. Only the parser is shared, by pointer, and must
    // outlive the job.
    const auto job = [parser, text = m_model.currentContent(), theme = m_model.selectedTheme(), settings,
                      base = m_model.documentBaseURL(), bookmark = m_model.folderBookmarkData()] {
        // Capturing by reference is enough, because `catching` calls the inner lambda before the
        // job returns.
        return catching([&] { return printPage(*parser, text, theme, settings, base, bookmark); });
    };
    continueOnOwner(context, QtConcurrent::run(&m_renderThread, job),
                    [done = std::move(done)](const Rendered<QString> &page) { done(page.value, page.error); });
}

ExportSettings DocumentExports::pdfSettings(const DocumentViewModel &model)
{
    // The page follows the window's theme and direction; the stored settings
    // stay as they are.
    ExportSettings settings = model.exportSettings();
    settings.themeId = model.selectedTheme().id;
    settings.textDirection = textDirectionSetting(UserDefaults::standard());
    return settings;
}

ExportSettings DocumentExports::docxSettings(const DocumentViewModel &model)
{
    // Word lays the document out in the direction the preview and the export
    // dialog use, whatever the stored settings say.
    ExportSettings settings = model.exportSettings();
    settings.textDirection = textDirectionSetting(UserDefaults::standard());
    return settings;
}

QString DocumentExports::printPage(const MarkdownParsing &parser, const QString &text, const DocumentTheme &theme,
                                   const ExportSettings &settings, const std::optional<QUrl> &base,
                                   const std::optional<QByteArray> &bookmark)
{
    // Runs on the render thread, so it takes all its input as arguments and builds its own
    // renderer, touching no member of this class.
    HTMLRenderer renderer(HTMLRenderingOptions::defaultOptions());
    renderer.documentBaseURL = base;
    renderer.folderBookmarkData = bookmark;
    return renderer.renderForPDF(parser.parse(text), theme, settings);
}

void DocumentExports::writeDOCX()
{
    const auto task = beginTask(ExportFormat::docx);
    // An HTML document is read as Markdown here: Word has no other reading.
    const MarkdownParsing *parser = &m_parser;
    const auto job = [parser, text = m_model.currentContent()] {
        return catching([&] { return parser->parse(text); });
    };
    // Theme and settings are captured now, not when the parsed tree arrives, so the document gets
    // the look that was selected when the export began.
    continueOnOwner(this, QtConcurrent::run(&m_renderThread, job),
                    [this, task, theme = m_model.selectedTheme(),
                     settings = docxSettings(m_model)](const Rendered<MarkdownAST> &tree) {
        if (!tree.value) {
            failTask(task, tree.error);
            return;
        }
        const auto answered = [this, task](const ExportResult &result) {
            if (!result.hasBytes()) {
                endWithoutBytes(task, result);
                return;
            }
            exportDOCX(result.bytes(), [this, task] { endTask(task); });
        };
        docxGenerator().generate(*tree.value, theme, settings, ExportReply(this, answered, task->cancel));
    });
}

void DocumentExports::writeHTML()
{
    const auto task = beginTask(ExportFormat::html);
    const MarkdownParsing *parser = &m_parser;
    const auto job = [parser, text = m_model.currentContent(), theme = m_model.selectedTheme(),
                      direction = textDirectionSetting(UserDefaults::standard()), base = m_model.documentBaseURL(),
                      bookmark = m_model.folderBookmarkData()] {
        return catching([&] {
            // Standalone: the page carries its scripts, style sheets and fonts
            // and opens anywhere without the program.
            HTMLRenderingOptions options = HTMLRenderingOptions::standalone();
            options.textDirection = direction;
            HTMLRenderer renderer(options);
            renderer.documentBaseURL = base;
            renderer.folderBookmarkData = bookmark;
            // Converting to UTF-8 inside the job keeps that work for a large page off the owner's
            // thread, which receives bytes ready to write.
            return renderer.render(parser->parse(text), theme).toUtf8();
        });
    };
    continueOnOwner(this, QtConcurrent::run(&m_renderThread, job), [this, task](const Rendered<QByteArray> &page) {
        if (!page.value) {
            failTask(task, page.error);
            return;
        }
        exportHTML(*page.value, [this, task] { endTask(task); });
    });
}

// ---- save steps -----------------------------------------------------------

void DocumentExports::exportPDF(const QByteArray &bytes, std::function<void()> done)
{
    save(ExportFormat::pdf, bytes, std::move(done));
}

void DocumentExports::exportDOCX(const QByteArray &bytes, std::function<void()> done)
{
    save(ExportFormat::docx, bytes, std::move(done));
}

void DocumentExports::exportHTML(const QByteArray &bytes, std::function<void()> done)
{
    save(ExportFormat::html, bytes, std::move(done));
}

void DocumentExports::save(ExportFormat format, const QByteArray &bytes, std::function<void()> done)
{
    // `done` may be empty, and calling an empty std::function throws, so each way out goes through
    // this wrapper.
    const auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    // With no chooser there is nowhere to write. The bytes are dropped, but `done` still runs, or
    // the caller's task would never end.
    if (!m_chooser) {
        finish();
        return;
    }
    // The dot is added here, so the extension must come without one: "Notes" and "pdf" give
    // "Notes.pdf".
    SaveRequest request{format, m_model.suggestedFileName() + QLatin1Char('.') + fileExtension(format),
                        panelMessage(format)};
    // The chooser may answer long after save() has returned, so bytes and `finish` are captured by
    // value. Once this object is gone `finish` must not run either, because the write functions'
    // callbacks hold a plain `this`.
    QPointer<DocumentExports> self(this);
    m_chooser(request, [self, bytes, finish](const QString &path) {
        // The window may have closed while its panel was open.
        if (!self)
            return;
        // An empty path means that no location was chosen: nothing is written and no error is set,
        // yet the task still ends below.
        if (!path.isEmpty()) {
            if (const std::optional<ExportError> error = ExportFileWriter::write(path, bytes)) {
                self->m_model.setExportError(error->errorDescription());
            } else {
                ExportSettingsManager::shared().exportWritten(path);
                // The path is set before the alert flag, so whatever reacts to the flag finds the
                // file just written and not the previous one.
                self->m_model.setLastExportedPath(path);
                self->m_model.setShowExportSuccessAlert(true);
            }
        }
        // Reached after a written file, a failed write and an empty path alike, and after the
        // model holds the outcome.
        finish();
    });
}
