#pragma once

#include <QString>

// Why a chat reply failed, with the text the user sees inside the answer.
struct LLMError {
    enum class Kind {
        invalidURL,
        httpError,
        connectionFailed,
        serverUnreachable,
        invalidResponse,
        parseError,
        timeout,
        noNetwork,
        // The server said so inside a successful reply.
        serverError,
        // The endpoint's key could not be read from the keyring.
        keyringFailed,
        // The reply outgrew what one answer may hold; what came is kept.
        replyTooLong,
        // The connection closed before the answer was complete (inside an
        // event, or before the provider's end marker); what came is kept.
        replyCutOff,
        // The model stopped at its length limit; what came is kept.
        replyAtLengthLimit,
        // The provider's filter stopped the answer (its reason in detail);
        // what came is kept.
        replyFiltered,
    };

    Kind kind = Kind::invalidResponse;
    // The HTTP status of httpError.
    int status = 0;
    // The URL text, the transport's or the server's message, the keyring's
    // reason; never a key.
    QString detail;

    static LLMError invalidURL(const QString &url) { return {Kind::invalidURL, 0, url}; }
    static LLMError httpError(int status) { return {Kind::httpError, status, {}}; }
    static LLMError of(Kind kind, const QString &detail = {}) { return {kind, 0, detail}; }

    QString description() const;
    // The text for a status outside 200 to 299; the body is never shown.
    static QString httpStatusMessage(int status);

    bool operator==(const LLMError &) const = default;
};
