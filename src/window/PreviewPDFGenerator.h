#pragma once

#include "export/ExportResult.h"

#include <QObject>

#include <memory>

class Debouncer;
class DocumentViewModel;
class PDFExporting;
class WindowState;

// Makes the window's in-window PDF preview: the document's current text,
// rendered as the print page in the window's theme with the export settings
// (on the view model's render thread), then laid out as PDF by the exporter. A success
// replaces the window's preview PDF; a failure keeps the one shown and is
// kept as failure() until the next generation starts, for the pane to say
// so and offer to try again.
//
// One generation runs at a time. A request that comes while one runs is
// kept (once) and runs when it ends, so a change made meanwhile still shows;
// a burst of requests costs at most one more generation. Text changes ask
// through schedulePDFPreviewRegeneration, which waits for a pause of 0.5 s.
class PreviewPDFGenerator : public QObject
{
    Q_OBJECT

public:
    static constexpr int regenerationDelayMs = 500;

    PreviewPDFGenerator(WindowState &state, DocumentViewModel &model, QObject *parent = nullptr);
    ~PreviewPDFGenerator() override;

    // The engine; a PDFExporter by default (tests hand in fakes).
    void setPDFExporter(std::unique_ptr<PDFExporting> exporter);

    // Starts a generation, or keeps the request for when the running one
    // ends. An HTML document never gets a preview PDF.
    void generatePreviewPDF();
    // Generates once the text has rested for the delay.
    void schedulePDFPreviewRegeneration();

    Debouncer &debouncer() const { return *m_debouncer; }
    bool hasPendingRequest() const { return m_pendingRequest; }
    // Why the last generation made no PDF; empty once another starts or
    // when it made one.
    const QString &failure() const { return m_failure; }

Q_SIGNALS:
    // A generation ended; `succeeded` when it replaced the preview PDF.
    void generationFinished(bool succeeded);
    void failureChanged();

private:
    void startGeneration();
    void finish(const ExportResult &result);
    void setFailure(const QString &failure);
    PDFExporting &exporter();

    WindowState &m_state;
    DocumentViewModel &m_model;
    std::unique_ptr<PDFExporting> m_exporter;
    Debouncer *m_debouncer;
    ExportCancelToken m_cancel;
    bool m_pendingRequest = false;
    QString m_failure;
};
