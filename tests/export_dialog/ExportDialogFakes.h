#pragma once

#include "document/HTMLRendering.h"
#include "export/ContentAnalyzing.h"
#include "export/DOCXGenerating.h"
#include "export/PDFExporting.h"
#include "export/settings/ExportSettings.h"
#include "export_dialog/PDFPreviewViewModel.h"
#include "platform/UserDefaults.h"

#include "../preview/PdfTestSupport.h"
#include "QStringPrinter.h"

#include <QList>
#include <QSemaphore>
#include <QTemporaryDir>

#include <atomic>
#include <memory>
#include <stdexcept>

inline QByteArray pdfOfPages(int count, QSizeF size = QSizeF(612, 792))
{
    return makeTestPdf(QList<QSizeF>(count, size));
}

// Renders "page" plus the top margin; throws while `fail` is set. Runs on the
// model's render thread.
class FakeRenderer : public HTMLRendering
{
public:
    QString render(const MarkdownAST &, const DocumentTheme &) override { return {}; }
    QString renderBody(const MarkdownAST &, const DocumentTheme &) override { return {}; }
    QString renderForPDF(const MarkdownAST &, const DocumentTheme &, const ExportSettings &settings) override
    {
        ++calls;
        if (fail)
            throw std::runtime_error("The page could not be rendered.");
        return QStringLiteral("page margin %1").arg(settings.marginTop);
    }
    std::atomic_int calls = 0;
    std::atomic_bool fail = false;
};

// Answers with `pdf` at once, or keeps the replies for the test to answer.
class FakePDFExporter : public PDFExporting
{
public:
    void exportToPDF(const QString &html, const ExportSettings &, ExportReply reply) override
    {
        pages.append(html);
        if (holdReplies)
            held.append(reply);
        else
            reply.deliver(pdf);
    }
    QByteArray pdf = pdfOfPages(3);
    bool holdReplies = false;
    QList<ExportReply> held;
    QStringList pages;
};

class FakeDOCXGenerator : public DOCXGenerating
{
public:
    void generate(const MarkdownAST &, const DocumentTheme &, const ExportSettings &, ExportReply reply) override
    {
        ++calls;
        if (holdReplies)
            held.append(reply);
        else
            reply.deliver(QByteArray("DOCX bytes"));
    }
    int calls = 0;
    bool holdReplies = false;
    QList<ExportReply> held;
};

class FakeAnalyzer : public ContentAnalyzing
{
public:
    ContentAnalysis analyze(const MarkdownAST &, const ExportSettings &) const override
    {
        ContentAnalysis analysis;
        analysis.estimatedPageCount = 7;
        return analysis;
    }
};

// Holds the model's page job before each page while `held` is set; each
// release lets one page through. Shared with the job, so it outlives a test
// that ends with the job still running.
struct PageGate
{
    void pass(int)
    {
        ++entered;
        if (held)
            permits.acquire();
    }
    void open()
    {
        held = false;
        permits.release(1000);
    }

    std::atomic_bool held = true;
    std::atomic_int entered = 0;
    QSemaphore permits;
};

// A model over fakes, with a settings store of its own.
struct ModelFixture
{
    ModelFixture() { defaults = std::make_unique<UserDefaults>(dir.filePath(QStringLiteral("settings.ini"))); }

    std::shared_ptr<PDFPreviewViewModel> make(const ExportSettings &candidate = ExportSettings::defaults())
    {
        auto rendererOwned = std::make_shared<FakeRenderer>();
        renderer = rendererOwned.get();
        auto exporterOwned = std::make_unique<FakePDFExporter>();
        exporter = exporterOwned.get();
        auto docxOwned = std::make_unique<FakeDOCXGenerator>();
        docx = docxOwned.get();
        PDFPreviewViewModel::Collaborators collaborators;
        collaborators.htmlRenderer = rendererOwned;
        collaborators.pdfExporter = std::move(exporterOwned);
        collaborators.docxGenerator = std::move(docxOwned);
        collaborators.contentAnalyzer = std::make_unique<FakeAnalyzer>();
        if (gate)
            collaborators.beforePageImage = [gate = gate](int index) { gate->pass(index); };
        return std::make_shared<PDFPreviewViewModel>(candidate, MarkdownAST{}, DocumentTheme{},
                                                     QStringLiteral("Notes"), std::move(collaborators), *defaults);
    }

    // Holds the page job when set before make().
    void holdPages() { gate = std::make_shared<PageGate>(); }
    ~ModelFixture()
    {
        if (gate)
            gate->open();
    }

    QTemporaryDir dir;
    std::unique_ptr<UserDefaults> defaults;
    std::shared_ptr<PageGate> gate;
    FakeRenderer *renderer = nullptr;
    FakePDFExporter *exporter = nullptr;
    FakeDOCXGenerator *docx = nullptr;
};

inline ExportSettings withMargin(int64_t top)
{
    ExportSettings settings = ExportSettings::defaults();
    settings.marginTop = top;
    return settings;
}
