#include "export/ExportFormat.h"

#include <QMimeDatabase>
#include <QMimeType>

QString contentType(ExportFormat format)
{
    switch (format) {
    case ExportFormat::pdf:
        return QStringLiteral("application/pdf");
    case ExportFormat::docx:
        return QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    case ExportFormat::html:
        return QStringLiteral("text/html");
    }
    return {};
}

QString fileExtension(ExportFormat format)
{
    return toRaw(format);
}

QString nameFilter(ExportFormat format)
{
    const QString pattern = QStringLiteral("*.") + fileExtension(format);
    const QMimeType type = QMimeDatabase().mimeTypeForName(contentType(format));
    // The type's own filter may list several patterns ("*.html *.htm"); offer
    // the one the writer uses so the chosen name gets the right extension.
    const QString comment = type.isValid() ? type.comment() : QString();
    const QString name = comment.isEmpty() ? fileExtension(format).toUpper() : comment;
    return QStringLiteral("%1 (%2)").arg(name, pattern);
}
