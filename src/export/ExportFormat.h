#pragma once

#include "platform/RawValueTable.h"

#include <QString>

// The vocabulary every export path speaks: which format is written and how far
// an export has got. Failures: export/ExportError.h.

enum class ExportFormat { pdf, docx, html };

template <>
struct RawValues<ExportFormat>
{
    static constexpr std::array<std::pair<ExportFormat, const char *>, 3> table{{
        {ExportFormat::pdf, "pdf"},
        {ExportFormat::docx, "docx"},
        {ExportFormat::html, "html"},
    }};
};

// The MIME type of the files written: "application/pdf",
// "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
// "text/html".
QString contentType(ExportFormat format);

// The file name extension without its dot: "pdf", "docx", "html".
QString fileExtension(ExportFormat format);

// A file dialog name filter that offers only files of the format, such as
// "PDF document (*.pdf)", from the MIME database; where the database does not
// know the type, the format's extension in upper case names it.
QString nameFilter(ExportFormat format);

enum class ExportPhase { preparing, rendering, generating, packaging, writing, complete };

template <>
struct RawValues<ExportPhase>
{
    static constexpr std::array<std::pair<ExportPhase, const char *>, 6> table{{
        {ExportPhase::preparing, "preparing"},
        {ExportPhase::rendering, "rendering"},
        {ExportPhase::generating, "generating"},
        {ExportPhase::packaging, "packaging"},
        {ExportPhase::writing, "writing"},
        {ExportPhase::complete, "complete"},
    }};
};

// What a progress observer is told.
struct ExportProgress
{
    ExportPhase phase = ExportPhase::preparing;
    double progress = 0.0;   // fraction of the work done, 0 to 1
    QString message;         // one line for the user, e.g. "Generating PDF..."

    bool operator==(const ExportProgress &) const = default;
};
