#include "ai/engine/ChatAttachmentReader.h"

#include "platform/PathSafety.h"

#include <QFileInfo>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QStringDecoder>
#include <QStringList>

namespace ChatAttachmentReader {

namespace {

std::optional<QString> readPDF(const QString &path)
{
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return std::nullopt;
    QStringList pages;
    bool anyText = false;
    for (int page = 0; page < document.pageCount(); ++page) {
        pages.append(document.getAllText(page).text());
        anyText = anyText || !pages.last().trimmed().isEmpty();
    }
    // Blank pages still count between others, but a PDF with no text at
    // all is not attached (joined, its blank pages would read "---").
    if (!anyText)
        return std::nullopt;
    return pages.join(QStringLiteral("\n\n---\n\n")).trimmed();
}

std::optional<QString> readText(const QString &path)
{
    // A pipe or a device would block the worker or never end.
    const std::optional<QByteArray> bytes = readRegularFile(path);
    if (!bytes)
        return std::nullopt;
    // QString::fromUtf8 never fails (it substitutes): the decoder tells.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> read(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile())
        return std::nullopt;
    if (info.suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return readPDF(path);
    return readText(path);
}

} // namespace ChatAttachmentReader
