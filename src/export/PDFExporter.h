#pragma once

#include "export/ExportFormat.h"
#include "export/PDFExporting.h"

#include <QObject>

#include <functional>

// The waits and limits of one PDF export, in milliseconds. Tests shorten them.
struct PDFExportTimings
{
    int loadTimeout = 30000;     // the longest the page's load may show no progress
    int settleLimit = 650;       // longest wait after loading for fonts and images
    int readinessPoll = 25;      // between checks for fonts and images
    int diagramPoll = 200;       // between checks for drawn diagrams
    int diagramPolls = 50;       // checks before printing diagrams as they are
    int diagramSettle = 300;     // after the last check, before measuring
    int scriptTimeout = 10000;   // a page script that has not answered by then counts as no answer
};

// Turns a print page (HTMLRendering::renderForPDF) into the bytes of a PDF:
// the page is laid out off screen at the width of the paper's content area,
// diagrams are waited for, the page is measured and printed by the web engine
// at the paper's content size, and the printed pages are placed on the paper
// with background and page numbers (PDFPageComposer). Main thread; each call
// runs on its own page, without blocking, and answers once through its reply.
class PDFExporter : public QObject, public PDFExporting
{
    Q_OBJECT

public:
    explicit PDFExporter(QObject *parent = nullptr);
    ~PDFExporter() override;

    // Told how far each export has got; absent by default.
    std::function<void(const ExportProgress &)> progressHandler;

    void setTimings(const PDFExportTimings &timings) { m_timings = timings; }
    const PDFExportTimings &timings() const { return m_timings; }

    void exportToPDF(const QString &html, const ExportSettings &settings, ExportReply reply) override;

private:
    PDFExportTimings m_timings;
};
