#pragma once

#include "DocxTestSupport.h"
#include "OpenedTestPdf.h"

#include <QStringList>

// Checks run on every exported file, whatever wrote it.

// The program's own marks inside text (the noncharacters U+FDD0–U+FDEF,
// around and inside formulas) found in `text`, each as "U+FDD0 in <where>:
// …context…"; empty when there are none. (U+FFFE is no mark of ours: the PDF
// reader gives it for a ligature's second letter.)
inline QStringList internalMarkers(const QString &text, const QString &where)
{
    QStringList found;
    for (qsizetype i = 0; i < text.size() && found.size() < 5; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c >= 0xFDD0 && c <= 0xFDEF) {
            found << QStringLiteral("U+%1 in %2: %3")
                         .arg(QString::number(int(c), 16).toUpper(), where,
                              text.mid(qMax<qsizetype>(0, i - 20), 40));
        }
    }
    return found;
}

// The marks in every part of a Word package.
inline QStringList internalMarkersInDocx(const QByteArray &docx)
{
    QStringList found;
    const UnzippedPackage package = unzip(docx);
    if (!package.ok)
        return {QStringLiteral("not a readable package")};
    for (const QString &name : package.names)
        found += internalMarkers(QString::fromUtf8(package.parts.value(name)), name);
    return found;
}

// The marks in the text layer of every page of a PDF.
inline QStringList internalMarkersInPdf(const QByteArray &bytes)
{
    OpenedTestPdf pdf(bytes);
    if (pdf.pageCount() == 0)
        return {QStringLiteral("not a readable PDF")};
    QStringList found;
    for (int page = 0; page < pdf.pageCount(); ++page)
        found += internalMarkers(pdf.text(page), QStringLiteral("page %1").arg(page + 1));
    return found;
}
