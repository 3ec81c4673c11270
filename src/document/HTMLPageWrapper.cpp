// The screen page and the print page around a rendered body.
#include "document/HTMLRenderer.h"

#include "export/ExportSettings.h"

namespace {

void appendPageStart(QString &out, bool rtl)
{
    out += QLatin1String("<!DOCTYPE html>\n<html lang=\"en\" dir=\"");
    out += rtl ? QLatin1String("rtl") : QLatin1String("ltr");
    out += QLatin1String("\">\n<head>\n    <meta charset=\"UTF-8\">\n");
}

} // namespace

QString HTMLRenderer::wrapInDocument(const QString &body, const DocumentTheme &theme) const
{
    QString out;
    out.reserve(body.size() + 8192);
    appendPageStart(out, m_options.textDirection == TextDirection::rtl);
    out += QLatin1String("    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n    <title>");
    appendEscaped(out, m_options.documentTitle.value_or(QStringLiteral("Document")));
    out += QLatin1String("</title>\n    <style>\n\n\n");
    out += theme.css();
    out += QLatin1String("\n    </style>\n\n</head>\n<body>\n    <article class=\"markdown-body\">\n");
    out += body;
    out += QLatin1String("\n    </article>\n\n</body>\n</html>");
    return out;
}

QString HTMLRenderer::wrapInPrintDocument(const QString &body, const DocumentTheme &theme,
                                          const ExportSettings &settings) const
{
    QString out;
    out.reserve(body.size() + 8192);
    appendPageStart(out, settings.textDirection == TextDirection::rtl);
    out += QLatin1String("    <title>");
    appendEscaped(out, m_options.documentTitle.value_or(QStringLiteral("Document")));
    out += QLatin1String("</title>\n    <style>\n");
    out += theme.css();
    out += QLatin1String("\n    </style>\n\n</head>\n<body>\n    <article class=\"markdown-body\">\n");
    out += body;
    out += QLatin1String("\n    </article>\n\n</body>\n</html>");
    return out;
}
