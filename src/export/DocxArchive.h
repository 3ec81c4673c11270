#pragma once

#include "export/ExportResult.h"

#include <QByteArray>
#include <QList>
#include <QString>

// A ZIP archive made in memory: entries in the order given, each deflated and
// stamped with the time it was added.
struct DocxArchiveEntry
{
    QString path;
    QByteArray data;
};

// The archive's bytes, or zipCompressionFailed when it cannot be made or
// comes out empty, or docxGenerationFailed with the ZIP writer's own words
// when an entry cannot be added.
ExportResult makeZipArchive(const QList<DocxArchiveEntry> &entries);
