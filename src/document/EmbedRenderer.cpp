/*
 * Turns the name of an embedded file into the HTML that stands for it in the page. The name is
 * resolved through the vault, the extension of the file found selects a kind, and the kind decides
 * whether the content goes in as a data URL, a table, a note card, PDF page pictures or just a
 * link. File bytes come through the cache, except for PDFs, which are opened by path. Notes are
 * rendered by a callback that receives the chain of notes already open, which is what stops notes
 * from embedding each other without end. Failures give a small card instead of an error, so the
 * rest of the page still renders.
 */
#include "document/EmbedRenderer.h"

#include "document/DelimitedText.h"
#include "document/EmbedFileCache.h"
#include "document/HTMLEntities.h"
#include "document/HTMLRenderer.h"
#include "document/HtmlSanitizer.h"
#include "document/KeptEmbeds.h"
#include "document/ImageFile.h"
#include "document/RTFPlainText.h"
#include "platform/PdfPageImages.h"
#include "vault/VaultManager.h"

#include <QFileInfo>
#include <QStringDecoder>

namespace {

// A new kind needs its extensions in kindOf, a marker in markerOf and a case in render. If it puts
// the file's text into the page, showsFileText has to list it too.
enum class EmbedKind { image, audio, video, table, richText, note, text, pdf, other };

// Expects the extension lower-cased and without its dot; "PNG" would count as other, as does a
// file with no extension.
EmbedKind kindOf(const QString &ext)
{
    static const QHash<QString, EmbedKind> kinds{
        {QStringLiteral("png"), EmbedKind::image},   {QStringLiteral("jpg"), EmbedKind::image},
        {QStringLiteral("jpeg"), EmbedKind::image},  {QStringLiteral("gif"), EmbedKind::image},
        {QStringLiteral("webp"), EmbedKind::image},  {QStringLiteral("svg"), EmbedKind::image},
        {QStringLiteral("bmp"), EmbedKind::image},   {QStringLiteral("heic"), EmbedKind::image},
        {QStringLiteral("mp3"), EmbedKind::audio},   {QStringLiteral("m4a"), EmbedKind::audio},
        {QStringLiteral("wav"), EmbedKind::audio},   {QStringLiteral("aac"), EmbedKind::audio},
        {QStringLiteral("ogg"), EmbedKind::audio},   {QStringLiteral("flac"), EmbedKind::audio},
        {QStringLiteral("mp4"), EmbedKind::video},   {QStringLiteral("mov"), EmbedKind::video},
        {QStringLiteral("m4v"), EmbedKind::video},   {QStringLiteral("webm"), EmbedKind::video},
        {QStringLiteral("csv"), EmbedKind::table},   {QStringLiteral("tsv"), EmbedKind::table},
        {QStringLiteral("rtf"), EmbedKind::richText}, {QStringLiteral("md"), EmbedKind::note},
        {QStringLiteral("markdown"), EmbedKind::note}, {QStringLiteral("txt"), EmbedKind::text},
        {QStringLiteral("pdf"), EmbedKind::pdf},
    };
    return kinds.value(ext, EmbedKind::other);
}

// The switch has no default, so a compiler can warn when a new kind is left out. The return at the
// end serves the other kind.
QString markerOf(EmbedKind kind)
{
    switch (kind) {
    case EmbedKind::image: return QStringLiteral("\U0001F5BC");
    case EmbedKind::audio: return QStringLiteral("\U0001F50A");
    case EmbedKind::video: return QStringLiteral("\U0001F3AC");
    case EmbedKind::table: return QStringLiteral("\U0001F4CA");
    case EmbedKind::richText:
    case EmbedKind::note:
    case EmbedKind::text: return QStringLiteral("\U0001F4C4");
    case EmbedKind::pdf: return QStringLiteral("\U0001F4D5");
    case EmbedKind::other: break;
    }
    return QStringLiteral("\U0001F4CE");
}

// Has to cover each image, audio and video extension of kindOf: an unlisted one gives an empty
// string, and the data URL built from it would carry no type.
QString mimeType(const QString &ext)
{
    static const QHash<QString, QString> types{
        {QStringLiteral("png"), QStringLiteral("image/png")},    {QStringLiteral("bmp"), QStringLiteral("image/png")},
        {QStringLiteral("heic"), QStringLiteral("image/png")},   {QStringLiteral("jpg"), QStringLiteral("image/jpeg")},
        {QStringLiteral("jpeg"), QStringLiteral("image/jpeg")},  {QStringLiteral("gif"), QStringLiteral("image/gif")},
        {QStringLiteral("webp"), QStringLiteral("image/webp")},  {QStringLiteral("svg"), QStringLiteral("image/svg+xml")},
        {QStringLiteral("mp3"), QStringLiteral("audio/mpeg")},   {QStringLiteral("m4a"), QStringLiteral("audio/mp4")},
        {QStringLiteral("wav"), QStringLiteral("audio/wav")},    {QStringLiteral("aac"), QStringLiteral("audio/aac")},
        {QStringLiteral("ogg"), QStringLiteral("audio/ogg")},    {QStringLiteral("flac"), QStringLiteral("audio/flac")},
        {QStringLiteral("webm"), QStringLiteral("video/webm")},  {QStringLiteral("mp4"), QStringLiteral("video/mp4")},
        {QStringLiteral("mov"), QStringLiteral("video/mp4")},    {QStringLiteral("m4v"), QStringLiteral("video/mp4")},
    };
    return types.value(ext);
}

constexpr qint64 inlineVideoLimit = 52'428'800; // 50 MiB

// The parts joined into one text, allocated once: data URLs of large files
// make these texts megabytes long.
QString joined(std::initializer_list<QStringView> parts)
{
    qsizetype size = 0;
    for (const QStringView part : parts)
        size += part.size();
    QString result;
    result.reserve(size);
    for (const QStringView part : parts)
        result += part;
    return result;
}

// The card functions insert the name as it is, so callers pass it already escaped for HTML.
QString notFoundCard(const QString &name)
{
    return QStringLiteral("<div class=\"embed-link\">\U0001F4CE ") + name
        + QLatin1StringView(" <span class=\"embed-aside\">(not found)</span></div>");
}

QString cannotReadCard(EmbedKind kind, const QString &name)
{
    return QLatin1StringView("<div class=\"embed-link\">") + markerOf(kind) + QLatin1Char(' ') + name
        + QLatin1StringView(" <span class=\"embed-aside\">(cannot read)</span></div>");
}

// Shown instead of a note that is already being rendered further out (a note
// that embeds itself, or notes that embed each other) or that lies too deep.
QString embedLimitCard(const QString &name)
{
    return QStringLiteral("<div class=\"embed-link\">\U0001F4C4 ") + name
        + QLatin1StringView(" <span class=\"embed-aside\">(embed limit reached)</span></div>");
}

// Neither argument is escaped here. The body is markup by this point: the caller has rendered it
// or escaped the file's text.
QString noteCard(const QString &name, const QString &body)
{
    return QLatin1StringView("<div class=\"embed-note\" style=\"border-left:3px solid var(--accent-color,#60adee);"
                             "padding:8px 12px;margin:8px 0;opacity:0.85;\"><div style=\"font-size:0.75em;opacity:0.5;"
                             "margin-bottom:4px;\">")
        + name + QLatin1StringView("</div>") + body + QLatin1StringView("</div>");
}

// Draws a still picture of a player, with no video element and no file data. The size comes
// without its unit, which opens captionEnd: "12.5" and " MB video" read as "12.5 MB video".
QString videoCard(const QString &name, const QString &sizeText, const QString &captionEnd)
{
    return QLatin1StringView(
               "<div style=\"position:relative;border-radius:8px;overflow:hidden;margin:8px 0;background:#181818;border:1px solid rgba(255,255,255,0.1);\">\n"
               "    <div style=\"aspect-ratio:16/9;display:flex;align-items:center;justify-content:center;background:linear-gradient(135deg,#1a1a2e,#16213e);\">\n"
               "        <div style=\"width:68px;height:48px;background:rgba(255,255,255,0.15);border-radius:12px;display:flex;align-items:center;justify-content:center;\">\n"
               "            <div style=\"width:0;height:0;border-left:18px solid rgba(255,255,255,0.5);border-top:11px solid transparent;border-bottom:11px solid transparent;margin-left:4px;\"></div>\n"
               "        </div>\n"
               "    </div>\n"
               "    <div style=\"padding:10px 12px;\">\n"
               "        <div style=\"font-size:13px;font-weight:600;color:rgba(255,255,255,0.85);margin-bottom:2px;\">")
        + name
        + QStringLiteral("</div>\n"
                         "        <div style=\"font-size:11px;color:rgba(255,255,255,0.4);\">\U0001F3AC ")
        + sizeText + captionEnd
        + QLatin1StringView("</div>\n"
                            "    </div>\n"
                            "</div>");
}

QString pdfCard(const QString &name, qsizetype pageCount)
{
    return QLatin1StringView("<div class=\"embed-link\">") + markerOf(EmbedKind::pdf) + QLatin1Char(' ') + name
        + QLatin1StringView(" <span class=\"embed-aside\">(PDF, ")
        + (pageCount == 1 ? QStringLiteral("1 page") : QString::number(pageCount) + QLatin1StringView(" pages"))
        + QLatin1StringView(")</span></div>");
}

// The PDF's pages as pictures served by our scheme, one under the other in a
// scrolling box of the frame's size. A page names its picture's address but
// does not fetch it: the page's script asks for the pages near the view only,
// so a long PDF costs nothing until it is read.
QString pdfPagesBox(const QString &pdfPath, const QString &name, const QList<QSizeF> &pages)
{
    QString html = QLatin1StringView("<div class=\"embed-pdf\" style=\"width:100%;height:400px;overflow-y:auto;"
                                     "border-radius:6px;background:rgba(128,128,128,0.18);\">");
    // The list counts from 0 but page addresses and labels count from 1, hence the i + 1 in both.
    for (qsizetype i = 0; i < pages.size(); ++i) {
        const QString number = QString::number(i + 1);
        html += QLatin1StringView("<img data-page-src=\"");
        // Percent-encoding leaves "&" as it is, so the address still needs HTML escaping before it
        // goes into the attribute.
        html += HTMLRenderer::escapeHTML(
            QString::fromUtf8(PdfPageImages::pageURL(pdfPath, int(i + 1)).toEncoded(QUrl::FullyEncoded)));
        html += QLatin1StringView("\" alt=\"") + name + QLatin1StringView(", page ") + number + u'"';
        // The page's proportions hold its place before its picture comes.
        QString ratio;
        // An empty size, with a width or height of zero or less, leaves out the attributes and the
        // ratio; the page still gets its image element, only without a reserved height.
        if (const QSize size = PdfPageImages::embedImageSize(pages.at(i)); !size.isEmpty()) {
            const QString width = QString::number(size.width());
            const QString height = QString::number(size.height());
            html += QLatin1StringView(" width=\"") + width + QLatin1StringView("\" height=\"") + height + u'"';
            ratio = QLatin1StringView("aspect-ratio:") + width + u'/' + height + u';';
        }
        html += QLatin1StringView(" style=\"display:block;width:100%;height:auto;") + ratio
            + QLatin1StringView("margin-bottom:6px;background:#fff;\">");
    }
    html += QLatin1StringView("</div>");
    return html;
}

std::optional<QString> decodeUTF8(const QByteArray &bytes)
{
    // Stateless makes a character cut off at the end of the data an error; otherwise the decoder
    // would hold its bytes back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // Decoding happens on conversion to QString. Naming the type matters: with auto the work would
    // still be pending when hasError is asked.
    QString text = decoder.decode(bytes);
    // One malformed sequence rejects the whole file, so text saved in another encoding normally
    // ends as a "cannot read" card instead of garbled text.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Only "<" and ">" become references, as the table and text cards want.
void appendAnglesEscaped(QString &out, QStringView text)
{
    // Text between angle brackets is copied in runs, with copied marking the first character not
    // yet written. For "a<b", i = 1 writes "a" and "&lt;" and sets copied to 2, and the last line
    // writes "b".
    qsizetype copied = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('<') && c != QLatin1Char('>'))
            continue;
        out += text.mid(copied, i - copied);
        out += c == QLatin1Char('<') ? QLatin1StringView("&lt;") : QLatin1StringView("&gt;");
        copied = i + 1;
    }
    out += text.mid(copied);
}

QString escapeAngles(QStringView text)
{
    QString out;
    // Exact when the text has no angle brackets; each one found adds three characters, and the
    // string then grows by itself.
    out.reserve(text.size());
    appendAnglesEscaped(out, text);
    return out;
}

QString csvTable(const QString &text, QChar separator)
{
    // The whole text is split even though few rows are shown, because the note below the table
    // gives the full count.
    const QList<QStringList> lines = DelimitedText::records(text, separator);

    constexpr qsizetype shownRows = 100;
    QString rows;
    // The heading row counts towards the limit, so at most 99 data rows appear. Rows may differ in
    // length: each gets as many cells as its record has, with no padding.
    for (qsizetype i = 0; i < qMin(lines.size(), shownRows); ++i) {
        const QLatin1StringView element(i == 0 ? "th" : "td");
        // Row 0 is the heading, odd rows stay plain and even rows from 2 on are tinted, which
        // gives the stripes.
        const QLatin1StringView background(i == 0          ? "background:rgba(255,255,255,0.08);"
                                           : (i % 2 == 1) ? ""
                                                          : "background:rgba(255,255,255,0.03);");
        rows += QLatin1StringView("<tr>");
        for (const QString &cell : lines.at(i)) {
            rows += QLatin1Char('<');
            rows += element;
            rows += QLatin1StringView(" style=\"padding:6px 10px;border:1px solid rgba(255,255,255,0.1);text-align:left;");
            rows += background;
            rows += QLatin1StringView("\">");
            appendAnglesEscaped(rows, cell);
            rows += QLatin1StringView("</");
            rows += element;
            rows += QLatin1Char('>');
        }
        rows += QLatin1StringView("</tr>");
    }
    QString result = QLatin1StringView("<div style=\"overflow-x:auto;margin:8px 0;\"><table style=\"width:100%;"
                                       "border-collapse:collapse;font-size:12px;\">")
        + rows + QLatin1StringView("</table></div>");
    // The total includes the heading row: a file of 250 records says "Showing first 100 of 250
    // rows", and one of exactly 100 gets no note.
    if (lines.size() > shownRows) {
        result += QLatin1StringView("<div style=\"font-size:10px;opacity:0.4;text-align:center;\">Showing first 100 of ")
            + QString::number(lines.size()) + QLatin1StringView(" rows</div>");
    }
    return result;
}

} // namespace

// Three of the arguments may be missing: without a vault each name counts as not found, without a
// cache the shared one is used, and without a sources list nothing is recorded.
EmbedRenderer::EmbedRenderer(const VaultManager *vault, Options options, QStringList noteChain,
                             NoteBodyRenderer renderNoteBody, EmbedFileCache *cache, QList<EmbedSource> *sources)
    : m_vault(vault)
    , m_options(options)
    , m_noteChain(std::move(noteChain))
    , m_renderNoteBody(std::move(renderNoteBody))
    , m_cache(cache ? cache : &EmbedFileCache::shared())
    , m_sources(sources)
{
}

// Resolves the name and picks the kind just as render does, but never opens the file. True
// therefore means that the kind shows text, not that this file can be read.
bool EmbedRenderer::showsFileText(const VaultManager *vault, const QString &htmlName)
{
    const std::optional<QUrl> url = vault ? vault->resolveEmbed(unescapeHTML(htmlName)) : std::nullopt;
    if (!url)
        return false;
    switch (kindOf(QFileInfo(url->toLocalFile()).suffix().toLower())) {
    case EmbedKind::note:
    case EmbedKind::text:
    case EmbedKind::richText:
    case EmbedKind::table:
        return true;
    default:
        return false;
    }
}

QString EmbedRenderer::render(const QString &htmlName) const
{
    // The name comes from the rendered HTML, where "'", "&" and '"' stand as
    // character references: it is looked up plain and shown escaped.
    const QString plainName = unescapeHTML(htmlName);
    // Used by each card and attribute below, so the name is escaped once, here. Lookups and the
    // link at the end start from plainName instead.
    const QString name = HTMLRenderer::escapeHTML(plainName);

    const std::optional<QUrl> url = m_vault ? m_vault->resolveEmbed(plainName) : std::nullopt;
    // Recorded before the not-found return, so a missing file is listed too, with an empty path.
    if (m_sources)
        m_sources->append(EmbedSource::at(plainName, url ? url->toLocalFile() : QString()));
    if (!url)
        return notFoundCard(name);

    const QFileInfo info(url->toLocalFile());
    const QString path = info.filePath();
    const QString ext = info.suffix().toLower();
    const EmbedKind kind = kindOf(ext);
    // These helpers delay the reading until a case asks for it: links and PDFs never load the
    // bytes through the cache. They hold path by reference and must not outlive this call.
    const auto readBytes = [this, &path] { return m_cache->read(path); };
    const auto readBase64 = [this, &path] { return m_cache->readBase64(path); };
    const auto readText = [&readBytes]() -> std::optional<QString> {
        const auto bytes = readBytes();
        return bytes ? decodeUTF8(*bytes) : std::nullopt;
    };

    switch (kind) {
    case EmbedKind::image: {
        // A vault file named like an image may be a link to, or a renamed copy
        // of, any other file; only an image goes into the page.
        const auto bytes = ImageFile::isImageFileTarget(path) ? readBytes() : std::nullopt;
        // The signature is checked on the raw bytes before any Base64 is made. The second request
        // goes through the cache again, which normally answers from memory if the file is
        // unchanged and small enough to be kept.
        const auto base64 = bytes && ImageFile::hasImageSignature(*bytes) ? readBase64() : std::nullopt;
        if (!base64)
            return cannotReadCard(kind, name);
        // The list holds views, also of temporaries such as the result of mimeType. They live
        // until joined returns, so the list must not be stored and joined later.
        return joined({u"<img src=\"data:", mimeType(ext), u";base64,", *base64, u"\" alt=\"", name,
                       u"\" style=\"max-width:100%;border-radius:6px;\">"});
    }
    case EmbedKind::audio: {
        // Unlike video, audio has no size limit and goes in as data for PDF and export too.
        const auto base64 = readBase64();
        if (!base64)
            return cannotReadCard(kind, name);
        return joined({u"<audio controls src=\"data:", mimeType(ext), u";base64,", *base64,
                       u"\" style=\"width:100%;border-radius:6px;\"></audio>"});
    }
    case EmbedKind::video: {
        // A file that has vanished counts as 0 bytes. The size is shown in units of 1048576 bytes:
        // 13107200 gives "12.5".
        const qint64 size = info.exists() ? info.size() : 0;
        const QString sizeText = QString::asprintf("%.1f", double(size) / 1048576.0);
        if (m_options.isPDFRender || m_options.embedScripts)
            return videoCard(name, sizeText, QStringLiteral(" MB video"));
        // The limit applies to the file's size and includes the limit itself. Base64 adds a third,
        // so a 30 MiB video puts 40 MiB of text into the page. If the read fails, control drops to
        // the card below, so a video never gets the "cannot read" card.
        if (size <= inlineVideoLimit) {
            if (const auto base64 = readBase64()) {
                return joined({u"<div style=\"position:relative;border-radius:8px;overflow:hidden;margin:8px 0;"
                               u"background:#0a0a0a;\">\n    <video controls preload=\"metadata\" src=\"data:",
                               mimeType(ext), u";base64,", *base64,
                               u"\" style=\"width:100%;display:block;border-radius:6px;\"></video>\n</div>"});
            }
        }
        return videoCard(name, sizeText, QStringLiteral(" MB \u2014 open in File Manager to play"));
    }
    case EmbedKind::table: {
        const auto text = readText();
        if (!text)
            return cannotReadCard(kind, name);
        return csvTable(*text, ext == QLatin1String("tsv") ? QLatin1Char('\t') : QLatin1Char(','));
    }
    case EmbedKind::richText: {
        // The reader gets the raw bytes, not text from readText, so the file need not be valid
        // UTF-8.
        const auto bytes = readBytes();
        const auto plain = bytes ? RTFPlainText::read(*bytes) : std::nullopt;
        if (!plain)
            return cannotReadCard(kind, name);
        // Text from a file goes into the page escaped, never as markup.
        return noteCard(name, HTMLRenderer::escapeHTML(*plain).replace(QLatin1Char('\n'), QLatin1StringView("<br>")));
    }
    case EmbedKind::note: {
        const auto text = readText();
        if (!text)
            return cannotReadCard(kind, name);
        // The canonical path resolves links and "..", so a note reached under two names is still
        // recognised as the same one.
        const QString canonical = info.canonicalFilePath();
        // The chain holds the notes open around this one. If B embeds itself, the inner B finds
        // its own path here and stops; a chain of different notes stops once it has maxNoteDepth
        // entries.
        if (m_noteChain.contains(canonical) || m_noteChain.size() >= maxNoteDepth)
            return embedLimitCard(name);
        std::optional<QString> body;
        // The callback gets the note's own folder, as the base for its relative references, and a
        // new chain with this note added. m_noteChain itself stays unchanged, so the same note
        // embedded twice side by side is rendered both times.
        if (m_renderNoteBody)
            body = m_renderNoteBody(*text, QUrl::fromLocalFile(info.absolutePath()), m_noteChain + QStringList{canonical});
        // Without a callback, or when it returns nothing, the note's source is shown with its
        // angle brackets escaped and its line breaks left as they are.
        return noteCard(name, body ? *body : escapeAngles(*text));
    }
    case EmbedKind::text: {
        const auto text = readText();
        if (!text)
            return cannotReadCard(kind, name);
        // Escaping comes before the line breaks are replaced; the other way round, the "<br>" tags
        // would be escaped and shown as text.
        return noteCard(name, escapeAngles(*text).replace(QLatin1Char('\n'), QLatin1StringView("<br>")));
    }
    case EmbedKind::pdf: {
        const std::optional<QList<QSizeF>> pages = PdfPageImages::pageSizes(path);
        if (!pages)
            return cannotReadCard(kind, name);
        // A printed or exported page cannot reach our scheme: it names the PDF.
        if (m_options.isPDFRender || m_options.embedScripts)
            return pdfCard(name, pages->size());
        // The absolute path keeps the page addresses independent of the current directory, since
        // the pictures are requested only later.
        return pdfPagesBox(info.absoluteFilePath(), name, *pages);
    }
    case EmbedKind::other:
        break;
    }
    // Built from plainName because name is already escaped: escaping it again would turn "&amp;"
    // into "&amp;amp;" and break the link.
    return QLatin1StringView("<div class=\"embed-link\"><a class=\"wikilink\" href=\"")
        + HTMLRenderer::escapeHTML(HtmlSanitizer::relativeReference(plainName + QLatin1StringView(".md")))
        + QStringLiteral("\">\U0001F4CE ") + name + QLatin1StringView("</a></div>");
}
