/*
 * Gives the text for an error: a nonzero errorNumber wins over kind and is worded by
 * AtomicFileWrite, otherwise kind picks a fixed sentence.
 */
#include "document/DocumentError.h"

#include "platform/AtomicFileWrite.h"

QString DocumentError::errorDescription() const
{
    if (errorNumber != 0)
        return AtomicFileWrite::failureText(errorNumber, fileName);
    switch (kind) {
    case unableToReadFile:
        return QStringLiteral("Unable to read the file contents.");
    case unableToEncodeContent:
        return QStringLiteral("Unable to encode the document content.");
    case fileNotFound:
        return QStringLiteral("The file could not be found.");
    case accessDenied:
        return QStringLiteral("Access to the file was denied.");
    case invalidFormat:
        return QStringLiteral("The file format is not supported.");
    }
    // Reached only when kind holds a value outside the enum.
    return {};
}
