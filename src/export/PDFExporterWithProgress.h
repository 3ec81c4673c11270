#pragma once

#include "export/PDFExporter.h"

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>

// Told how an export through PDFExporterWithProgress ended.
class ExportDelegate
{
public:
    struct Completed
    {
        QByteArray data;
        int64_t estimatedPageCount = 0;
        double elapsedSeconds = 0;
    };

    virtual ~ExportDelegate() = default;
    virtual void exportDidComplete(const Completed &completed) = 0;
    virtual void exportDidFail(const ExportError &error) = 0;
};

// A PDFExporter that times each export, estimates the page count of its
// result and tells a delegate how it ended, before its caller hears of it.
// Every failure it answers is an ExportError.
class PDFExporterWithProgress : public QObject, public PDFExporting
{
    Q_OBJECT

public:
    // The delegate is held weakly: once it is gone, exports simply go unreported.
    explicit PDFExporterWithProgress(std::weak_ptr<ExportDelegate> delegate = {}, QObject *parent = nullptr);

    PDFExporter &baseExporter() { return m_baseExporter; }
    void setDelegate(std::weak_ptr<ExportDelegate> delegate) { m_delegate = std::move(delegate); }

    void exportToPDF(const QString &html, const ExportSettings &settings, ExportReply reply) override;

    // One page per 50,000 bytes, rounded down, and at least one.
    static int64_t estimatedPageCount(qsizetype bytes);

private:
    PDFExporter m_baseExporter;
    std::weak_ptr<ExportDelegate> m_delegate;
};
