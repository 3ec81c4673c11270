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
    for (int page = 0; page < document.pageCount(); ++page)
        pages.append(document.getAllText(page).text());
    const QString text = pages.join(QStringLiteral("\n\n---\n\n")).trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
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
