#pragma once

#include <QString>

// Why a document could not be read or written, with the text the user sees.
struct DocumentError
{
    enum Kind { unableToReadFile, unableToEncodeContent, fileNotFound, accessDenied, invalidFormat };

    Kind kind;
    // The system's own wording of the cause (for logs and details); not
    // part of equality.
    QString detail;

    QString errorDescription() const;

    friend bool operator==(const DocumentError &a, const DocumentError &b) { return a.kind == b.kind; }
};
