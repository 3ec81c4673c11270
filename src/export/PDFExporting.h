#pragma once

#include "export/ExportResult.h"

#include <QString>

struct ExportSettings;

// The PDF exporter as its callers hold it (tests hand in fakes).
class PDFExporting
{
public:
    virtual ~PDFExporting() = default;

    // The print page (HTMLRendering::renderForPDF) as PDF bytes laid out by the
    // settings; answers once through reply (export/ExportResult.h).
    virtual void exportToPDF(const QString &html, const ExportSettings &settings, ExportReply reply) = 0;
};
