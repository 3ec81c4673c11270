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
    // For a failed write: the system's error number and the file's name, so
    // the text names the cause (a full disk, a read-only disk, no permission).
    int errorNumber = 0;
    QString fileName;

    QString errorDescription() const;

    friend bool operator==(const DocumentError &a, const DocumentError &b) { return a.kind == b.kind; }
};
