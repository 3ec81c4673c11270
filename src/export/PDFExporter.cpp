/*
 * Hands each export to a new job parented to this object, so running jobs are destroyed with the
 * exporter.
 */
#include "export/PDFExporter.h"

#include "export/PDFExportJob.h"

PDFExporter::PDFExporter(QObject *parent)
    : QObject(parent)
{
}

PDFExporter::~PDFExporter() = default;

void PDFExporter::exportToPDF(const QString &html, const ExportSettings &settings, ExportReply reply)
{
    auto *job = new PDFExportJob(html, settings, std::move(reply), m_timings, progressHandler, this);
    job->start();
}
