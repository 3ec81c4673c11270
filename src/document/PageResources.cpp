#include "document/PageResources.h"

#include "platform/Resources.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QUrl>

namespace {

std::optional<QString> readUtf8(const QString &path)
{
    if (path.isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

QString dataURL(const QString &path, const char *mimeType)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QLatin1String("data:") + QLatin1String(mimeType) + QLatin1String(";base64,")
           + QString::fromLatin1(file.readAll().toBase64());
}

// Each url(fonts/NAME.woff2) of the KaTeX sheet becomes the font's data URL;
// the WOFF and TrueType alternatives beside it are dropped. The sheet is the
// program's own file, so its shape is known.
QString embedKatexFonts(const QString &sheet, const QString &fontFolder)
{
    static const QRegularExpression fallback(
        QStringLiteral(R"re(,\s*url\(fonts/[A-Za-z0-9_-]+\.(?:woff|ttf)\)\s*format\("(?:woff|truetype)"\))re"));
    static const QRegularExpression woff2(QStringLiteral(R"(url\(fonts/([A-Za-z0-9_-]+)\.woff2\))"));
    QString out = sheet;
    out.remove(fallback);
    QString result;
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = woff2.globalMatch(out);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        result += QStringView(out).mid(last, match.capturedStart() - last);
        const QString data = dataURL(fontFolder + QLatin1Char('/') + match.captured(1) + QLatin1String(".woff2"),
                                     "font/woff2");
        // A missing font leaves an empty source: the formula falls back to
        // the page font rather than pointing into this computer.
        result += QLatin1String("url(") + data + QLatin1Char(')');
        last = match.capturedEnd();
    }
    result += QStringView(out).mid(last);
    return result;
}

} // namespace

namespace PageResources {

QString fontFaceCSS(FontLinks links)
{
    const QString path = Resources::path(QStringLiteral("SpaceGrotesk-Variable"), QStringLiteral("ttf"),
                                         QStringLiteral("Fonts"));
    if (path.isEmpty())
        return {};
    const QString source = links == FontLinks::embedded
                               ? dataURL(path, "font/ttf")
                               : QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString();
    return QLatin1String("@font-face {\n    font-family: 'Space Grotesk';\n    src: url('")
           + source
           + QLatin1String("') format('truetype');\n    font-weight: 100 900;\n    font-style: normal;\n"
                           "    font-display: swap;\n}");
}

QString katexCSS(FontLinks links)
{
    std::optional<QString> sheet =
        readUtf8(Resources::path(QStringLiteral("katex.min"), QStringLiteral("css"), QStringLiteral("KaTeX")));
    if (!sheet)
        return {};
    const QString font = Resources::path(QStringLiteral("KaTeX_Main-Regular"), QStringLiteral("woff2"),
                                         QStringLiteral("KaTeX/fonts"));
    if (font.isEmpty())
        return *sheet;
    if (links == FontLinks::embedded)
        return embedKatexFonts(*sheet, QFileInfo(font).absolutePath());
    // The folder URL ends in "/" already; the extra "/" gives "//" before the
    // font name, which file URLs read as one separator.
    const QString folder = QUrl::fromLocalFile(QFileInfo(font).absolutePath() + QLatin1Char('/')).toString();
    sheet->replace(QLatin1String("url(fonts/"), QLatin1String("url(") + folder + QLatin1Char('/'));
    return *sheet;
}

std::optional<QString> katexScript()
{
    return readUtf8(Resources::path(QStringLiteral("katex.min"), QStringLiteral("js"), QStringLiteral("KaTeX")));
}

std::optional<QString> mermaidScript()
{
    return readUtf8(Resources::path(QStringLiteral("mermaid.min"), QStringLiteral("js")));
}

} // namespace PageResources
