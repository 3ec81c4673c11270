/*
 * Unpacks the bytes of a Word package into entry names and contents, then answers narrow questions
 * about the XML of a single part. A caller runs unzip first, checks its ok flag and hands parts to
 * the other helpers, which share no state and each parse their input from the start. Apart from
 * xmlError, those helpers stop silently at the first XML error and return what they had gathered,
 * so a short result may mean malformed input.
 */
#pragma once

#include <QByteArray>
#include <QString>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

// Reading back what the Word writer made: the archive through libzip, the
// parts through QXmlStreamReader.

struct UnzippedPackage
{
    QStringList names;                 // in archive order
    QHash<QString, QByteArray> parts;
    // True only if the archive opened and every entry was deflated and read in full. One bad entry
    // clears it, but the loop goes on and still records that entry.
    bool ok = false;
};

inline UnzippedPackage unzip(const QByteArray &bytes)
{
    UnzippedPackage package;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the buffer. It reads the bytes in place, so they must stay
    // alive until zip_close.
    zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    zip_t *archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : nullptr;
    zip_error_fini(&error);
    if (!archive) {
        // Opening takes over the source only on success, so after a failure it is still ours to
        // free.
        if (source)
            zip_source_free(source);
        return package;
    }
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    package.ok = true;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_index(archive, zip_uint64_t(i), 0, &stat);
        const QString name = QString::fromUtf8(stat.name);
        if (stat.comp_method != ZIP_CM_DEFLATE)
            package.ok = false;
        QByteArray data(qsizetype(stat.size), Qt::Uninitialized);
        zip_file_t *file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file || zip_fread(file, data.data(), stat.size) != zip_int64_t(stat.size))
            package.ok = false;
        if (file)
            zip_fclose(file);
        package.names << name;
        package.parts.insert(name, data);
    }
    zip_close(archive);
    return package;
}

// Empty when the XML is well-formed, else the reader's complaint.
inline QString xmlError(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // atEnd() also turns true on an error, so malformed input ends the loop. Empty input counts as
    // an error, because the document ends too early.
    while (!reader.atEnd())
        reader.readNext();
    return reader.hasError() ? reader.errorString() : QString();
}

// The deepest nesting of w:p elements (1 when no paragraph holds another).
inline int paragraphNesting(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    int depth = 0;
    // Siblings leave this at 1, since depth falls back to 0 between them. A paragraph inside
    // another gives 2, and no paragraph at all gives 0.
    int deepest = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.qualifiedName() != QLatin1String("w:p"))
            continue;
        if (reader.isStartElement())
            deepest = std::max(deepest, ++depth);
        else if (reader.isEndElement())
            --depth;
    }
    return deepest;
}

// Qualified names of the start elements, in document order.
inline QStringList elementNames(const QByteArray &xml)
{
    QStringList names;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement)
            names << reader.qualifiedName().toString();
    }
    return names;
}

// The values of one attribute on every element of that name, in order.
inline QStringList attributeValues(const QByteArray &xml, const QString &element, const QString &attribute)
{
    // An element without the attribute adds an empty string, so positions still match the
    // elements.
    QStringList values;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == element)
            values << reader.attributes().value(attribute).toString();
    }
    return values;
}

// The texts of all w:t elements, in order.
inline QStringList runTexts(const QByteArray &xml)
{
    QStringList texts;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        // readElementText() moves on to the closing tag. A child element inside the text would
        // raise an error and end the loop.
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.qualifiedName() == QLatin1String("w:t"))
            texts << reader.readElementText();
    }
    return texts;
}

// One document holding every construct the writer knows.
inline QString everyConstructMarkdown()
{
    // The last line tries the text handling: U+0001 is not allowed in XML 1.0, the emoji takes two
    // UTF-16 units, and & and < need escaping.
    return QStringLiteral(
        "# Heading *one*\n\n## Two\n\n###### Six\n\nPara with **bold _nested_**, ~~gone~~, `code`, a [link](u) "
        "and ![pic](p.png).  \nLine two.\n\n[pagebreak]\n\n> quote\n>\n> > nested quote\n>\n> - in quote\n\n"
        "1. first\n   ```\n   in item\n   ```\n   > quoted in item\n2. second\n   - [ ] task in list\n"
        "     with more\n\n5. restarted at five\n6. six\n\n- [x] done task\n  - nested under task\n\n"
        "- level 1\n  - level 2\n    - level 3\n      - level 4\n        1. level 5\n\n"
        "| L | C | R |\n|:--|:-:|--:|\n| **b [x](y)** | *i* | `c` |\n| a | | |\n\n"
        "```mermaid\ngraph TD; A-->B\n```\n\n```python\nprint('hi')\n```\n\n---\n\n"
        "<div>html</div>\n\nText with control \u0001 char and emoji \U0001F600 and a & b < c.\n");
}
