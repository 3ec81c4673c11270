/*
 * Builds HTML text for three kinds of document: HTML, delimited tables, and source or plain text.
 * Table and source pages take their colours in two parts: the background comes from the theme, and
 * everything drawn over it from a palette picked by how dark that background is. Their outside
 * text passes through an escaping helper on its way into the page, while HTML content goes in as
 * markup. Nothing here keeps state between calls, so each page depends on its arguments alone.
 */
#include "preview/PreviewPages.h"

#include "document/DelimitedText.h"
#include "preview/DocumentTypeRules.h"
#include "platform/LineBreaks.h"

#include <QFileInfo>
#include <QStringList>

namespace {

// The members point at string literals, so a palette can be copied freely and nothing has to free
// it. pagePalette fills them by position: a member added or moved here needs the same change in
// both of its lists.
struct PagePalette
{
    const char *plainText;
    const char *rule;
    const char *headerCell;
    const char *stripe;
    const char *surface;
};

// A background isDarkColor cannot read, such as "#fff" or a colour name, gets the dark-on-light
// set.
PagePalette pagePalette(const DocumentTheme &theme)
{
    if (PreviewPages::isDarkColor(theme.backgroundColor))
        return {"#e0e0e0", "rgba(255,255,255,0.1)", "rgba(255,255,255,0.08)", "rgba(255,255,255,0.03)",
                "rgba(255,255,255,0.05)"};
    return {"#333333", "rgba(0,0,0,0.1)", "rgba(0,0,0,0.06)", "rgba(0,0,0,0.02)", "rgba(0,0,0,0.03)"};
}

// Ampersands stay as they are, so an entity already in the text is still read as one by the
// browser. Quotes stay too: the result fits between tags, not inside an attribute value.
QString escapeAngles(QString text)
{
    text.replace(u'<', QStringLiteral("&lt;"));
    text.replace(u'>', QStringLiteral("&gt;"));
    return text;
}

QString escapeSource(QString text)
{
    // The ampersand has to go first. After the angles, it would hit the entities just made: "<"
    // would become "&lt;" and then "&amp;lt;", and the reader would see "&lt;" instead of "<".
    text.replace(u'&', QStringLiteral("&amp;"));
    return escapeAngles(std::move(text));
}

QString fileExtension(const QUrl &url)
{
    // Only what follows the last dot counts, so "notes.tar.gz" gives "gz". An empty result makes
    // generateSourcePage fall back to the document type's name.
    return url.isEmpty() ? QString() : QFileInfo(url.path()).suffix();
}

// A quoted field may hold line breaks; the cell shows them as such.
QString tableCellHTML(const QString &field)
{
    QString html;
    html.reserve(field.size());
    // Escaping comes before the loop adds its own tags; done afterwards it would turn each "<br>"
    // into visible text.
    const QString escaped = escapeAngles(field);
    for (qsizetype i = 0; i < escaped.size(); ++i) {
        const QChar c = escaped.at(i);
        if (!isLineBreak(c)) {
            html += c;
            continue;
        }
        html += QLatin1String("<br>");
        // A carriage return and line feed pair is one break: the line feed is skipped, so "a\r\nb"
        // becomes "a<br>b" and not two breaks.
        if (c == QLatin1Char('\r') && i + 1 < escaped.size() && escaped.at(i + 1) == QLatin1Char('\n'))
            ++i;
    }
    return html;
}

} // namespace

namespace PreviewPages {

bool isDarkColor(const QString &hexColor)
{
    QString digits = hexColor.trimmed();
    if (digits.startsWith(u'#'))
        digits.remove(0, 1);
    // Short forms such as "#fff" stop here, as do eight-digit colours with alpha.
    if (digits.size() != 6)
        return false;
    bool ok = false;
    const uint value = digits.toUInt(&ok, 16);
    if (!ok)
        return false;
    const double r = (value >> 16) & 0xFF;
    const double g = (value >> 8) & 0xFF;
    const double b = value & 0xFF;
    // The weights add up to 1, so the result runs from 0 for black to 1 for white. Green counts
    // most: "#00ff00" gives 0.587 and is not dark, while "#0000ff" gives 0.114 and is. For greys
    // the border lies between "#7f7f7f" (about 0.498, dark) and "#808080" (about 0.502, not dark).
    const double luminance = 0.299 * r / 255 + 0.587 * g / 255 + 0.114 * b / 255;
    return luminance < 0.5;
}

QString generateHTMLDocumentPage(const QString &content, const DocumentTheme &theme)
{
    // The lowered copy serves the test only; a whole page is returned untouched and without the
    // theme's colours. "<html" is looked for anywhere, since a comment or other text may stand
    // before it.
    const QString lowered = content.trimmed().toLower();
    if (lowered.startsWith(u"<!doctype") || lowered.contains(u"<html"))
        return content;

    // The content is joined on after arg() has run, so a "%1" in the document stays text and is
    // not taken for a placeholder.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\">\n<style>\n"
                          "body { font-family: -apple-system, BlinkMacSystemFont, 'Segoe UI', Roboto, sans-serif; "
                          "line-height: 1.6; padding: 20px; max-width: 900px; margin: 0 auto; "
                          "background-color: %1; color: %2; }\n"
                          "img { max-width: 100%; height: auto; }\n"
                          "table { border-collapse: collapse; width: 100%; }\n"
                          "th, td { border: 1px solid #ddd; padding: 8px; text-align: left; }\n"
                          "</style>\n</head>\n<body>\n")
               .arg(theme.backgroundColor, theme.bodyTextColor)
           + content + QStringLiteral("\n</body>\n</html>");
}

QString generateTablePage(const QString &content, const QString &separator, const DocumentTheme &theme,
                          const QUrl &documentFileURL)
{
    // Any separator but a single tab, an empty one included, means comma.
    const QChar delimiter = separator == u"\t" ? QChar(u'\t') : QChar(u',');
    const PagePalette palette = pagePalette(theme);
    const QList<QStringList> records = DelimitedText::records(content, delimiter);
    // The file name is escaped like any outside text: a name such as
    // "<img onerror=…>.csv" must not become markup in a page with our bridge.
    const QString captionName = documentFileURL.isEmpty() ? QStringLiteral("data")
                                                          : QFileInfo(documentFileURL.path()).fileName();
    // The first record is the header: it sets the column count and is left out of the row count.
    // Four records with three fields in the first read "3 rows, 3 columns"; with no records both
    // are 0 and the table is empty.
    const qsizetype columns = records.isEmpty() ? 0 : records.first().size();
    const qsizetype dataRows = records.isEmpty() ? 0 : records.size() - 1;

    QString rows;
    for (qsizetype i = 0; i < records.size(); ++i) {
        const bool header = i == 0;
        const QString tag = header ? QStringLiteral("th") : QStringLiteral("td");
        // The header has its own shade, then rows alternate: record 1 is transparent, record 2
        // striped, record 3 transparent.
        const QString background = header ? QString::fromLatin1(palette.headerCell)
                                   : i % 2 == 1 ? QStringLiteral("transparent")
                                                : QString::fromLatin1(palette.stripe);
        rows += QStringLiteral("<tr>");
        for (const QString &field : records.at(i)) {
            // All three values go in with one arg() call, which does not look at inserted text
            // again, so a cell holding "%1" shows as written.
            rows += QStringLiteral("<%1 style=\"background:%2\">%3</%1>").arg(tag, background, tableCellHTML(field));
        }
        rows += QStringLiteral("</tr>\n");
    }

    // The wrapper's limited height makes it the scrolling box, and the sticky header cells hold to
    // its top while the rows move under them.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<style>\n"
                          "body { font-family: -apple-system, sans-serif; margin: 0; padding: 20px; "
                          "background-color: %1; color: %2; }\n"
                          ".info { font-size: 12px; opacity: 0.5; margin-bottom: 12px; }\n"
                          "table { width: 100%; border-collapse: collapse; font-size: 13px; }\n"
                          "th, td { padding: 6px 12px; border: 1px solid %3; text-align: left; white-space: nowrap; }\n"
                          "th { font-weight: 600; position: sticky; top: 0; z-index: 1; }\n"
                          ".table-wrap { overflow: auto; max-height: calc(100vh - 60px); }\n"
                          "</style>\n</head>\n<body>\n")
               .arg(theme.backgroundColor, QString::fromLatin1(palette.plainText), QString::fromLatin1(palette.rule))
           + QStringLiteral("<div class=\"info\">") + escapeSource(captionName) + QStringLiteral(" — ") + QString::number(dataRows)
           + QStringLiteral(" rows, ") + QString::number(columns) + QStringLiteral(" columns</div>\n")
           + QStringLiteral("<div class=\"table-wrap\"><table>\n") + rows
           + QStringLiteral("</table></div>\n</body>\n</html>");
}

QString generateSourcePage(const QString &content, const DocumentTheme &theme, DocumentType documentType,
                           const QUrl &documentFileURL)
{
    const QString extension = fileExtension(documentFileURL);
    // The badge is the extension in capitals, so "main.py" shows "PY".
    const QString badge = extension.isEmpty() ? DocumentTypeRules::displayName(documentType) : extension.toUpper();
    const PagePalette palette = pagePalette(theme);
    const QString plainText = QString::fromLatin1(palette.plainText);
    const QString rule = QString::fromLatin1(palette.rule);
    const QString surface = QString::fromLatin1(palette.surface);

    // The badge and the content both pass through escapeSource, ampersands included, so an entity
    // written in the source shows as typed instead of as its character.
    return QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n<style>\n"
                          "body { font-family: -apple-system, sans-serif; margin: 0; padding: 20px; "
                          "background-color: %1; color: %2; }\n"
                          ".header { display: flex; align-items: center; gap: 8px; margin-bottom: 16px; "
                          "padding-bottom: 12px; border-bottom: 1px solid %3; }\n"
                          ".badge { background: %4; border: 1px solid %3; padding: 4px 10px; border-radius: 4px; "
                          "font-size: 12px; font-weight: 500; }\n"
                          ".note { font-size: 13px; opacity: 0.7; }\n"
                          "pre { background: %4; border: 1px solid %3; border-radius: 6px; padding: 16px; "
                          "overflow-x: auto; font-family: 'SF Mono', Menlo, Monaco, monospace; font-size: 13px; "
                          "line-height: 1.5; margin: 0; }\n"
                          "</style>\n</head>\n<body>\n")
               .arg(theme.backgroundColor, plainText, rule, surface)
           + QStringLiteral("<div class=\"header\"><span class=\"badge\">") + escapeSource(badge)
           + QStringLiteral("</span><span class=\"note\">Source file — no rendered preview</span></div>\n<pre>")
           + escapeSource(content) + QStringLiteral("</pre>\n</body>\n</html>");
}

} // namespace PreviewPages
