/*
 * Turns an LLMError into the one English sentence the user reads. The error's kind picks the
 * sentence, and only some kinds add the detail text; an HTTP failure goes by its status number
 * through a second lookup. Nothing here changes state, so the same error gives the same text each
 * time.
 */
#include "ai/engine/LLMError.h"

QString LLMError::httpStatusMessage(int status)
{
    switch (status) {
    case 401:
        return QStringLiteral("Authentication failed - check API key");
    case 403:
        return QStringLiteral("Access forbidden - check API key permissions");
    case 404:
        return QStringLiteral("Model or endpoint not found - check URL and model name");
    case 429:
        return QStringLiteral("Rate limited - too many requests");
    default:
        // The named codes are matched first, so this range takes what is left of the 5xx family:
        // 503 gives "LLM server error (503) - try again later", while 418 or 302 falls through to
        // the plain line below.
        if (status >= 500 && status <= 599)
            return QStringLiteral("LLM server error (%1) - try again later").arg(status);
        return QStringLiteral("HTTP error %1 from LLM server").arg(status);
    }
}

QString LLMError::description() const
{
    // There is no default case, so a compiler that checks enum switches can warn when a new Kind
    // has no text.
    switch (kind) {
    case Kind::invalidURL:
        return QStringLiteral("Invalid LLM endpoint URL: ") + detail;
    case Kind::httpError:
        return httpStatusMessage(status);
    case Kind::connectionFailed:
        return QStringLiteral("Connection failed: ") + detail;
    case Kind::serverUnreachable:
        return QStringLiteral("Cannot reach LLM server: ") + detail;
    case Kind::invalidResponse:
        return QStringLiteral("Invalid response from LLM server");
    case Kind::parseError:
        return QStringLiteral("Failed to parse LLM response");
    case Kind::timeout:
        return QStringLiteral("Request timed out - server not responding");
    case Kind::noNetwork:
        return QStringLiteral("No network connection");
    case Kind::serverError:
        return QStringLiteral("LLM server reported an error: ") + detail;
    case Kind::keyringFailed:
        return QStringLiteral("Cannot read the API key from the system keyring: ") + detail;
    case Kind::replyTooLong:
        return QStringLiteral("The reply was too long and was cut off.");
    case Kind::replyCutOff:
        return QStringLiteral("The reply ended early: the connection closed before the answer was complete.");
    case Kind::replyAtLengthLimit:
        return QStringLiteral("The answer stopped at the model's length limit.");
    case Kind::replyFiltered:
        return QStringLiteral("The answer was stopped by the provider's filter (%1).").arg(detail);
    }
    // Reached only if kind holds a value that is none of the enumerators.
    return {};
}
