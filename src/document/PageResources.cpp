#include "document/PageResources.h"

#include "platform/Resources.h"

#include <QFile>
#include <QFileInfo>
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

} // namespace

namespace PageResources {

QString fontFaceCSS()
{
    const QString path = Resources::path(QStringLiteral("SpaceGrotesk-Variable"), QStringLiteral("ttf"),
                                         QStringLiteral("Fonts"));
    if (path.isEmpty())
        return {};
    return QLatin1String("@font-face {\n    font-family: 'Space Grotesk';\n    src: url('")
           + QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString()
           + QLatin1String("') format('truetype');\n    font-weight: 100 900;\n    font-style: normal;\n"
                           "    font-display: swap;\n}");
}

QString katexCSS()
{
    std::optional<QString> sheet =
        readUtf8(Resources::path(QStringLiteral("katex.min"), QStringLiteral("css"), QStringLiteral("KaTeX")));
    if (!sheet)
        return {};
    const QString font = Resources::path(QStringLiteral("KaTeX_Main-Regular"), QStringLiteral("woff2"),
                                         QStringLiteral("KaTeX/fonts"));
    if (font.isEmpty())
        return *sheet;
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
