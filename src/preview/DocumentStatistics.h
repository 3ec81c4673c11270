#pragma once

#include <QMetaType>
#include <QString>

// Counts of a document's text for the status bar. Characters are
// user-perceived characters, so a CR LF pair or an emoji sequence counts once.
struct DocumentStatistics
{
    DocumentStatistics() = default;
    explicit DocumentStatistics(const QString &text);

    int characterCount = 0;
    int characterCountExcludingSpaces = 0;
    int wordCount = 0;
    int lineCount = 1;
    int paragraphCount = 1;
};

Q_DECLARE_METATYPE(DocumentStatistics)
