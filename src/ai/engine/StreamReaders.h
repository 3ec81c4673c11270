#pragma once

#include "ai/engine/SSEParser.h"

#include <QString>

#include <optional>

// What one event of a streamed reply holds for the chat.
struct StreamStep {
    // Reply text to append (may be empty text).
    std::optional<QString> chunk;
    // The server reported a failure inside the reply: its message, as one
    // line of plain text.
    std::optional<QString> serverError;
    // The event has the provider's shape; a body without any such event is
    // not a streamed reply at all (an HTML page, NDJSON).
    bool recognised = false;
    // The provider says the answer is complete. A stream whose connection
    // closes before such an event was cut off, however the close looked.
    bool completes = false;
    // The model stopped because the answer reached its length limit (a
    // finish reason "length", Anthropic's stop reason "max_tokens"): the
    // answer ends there, short of what the model meant to write.
    bool lengthLimited = false;
    // The provider's filter stopped the answer (a finish reason
    // "content_filter", Anthropic's stop reason "refusal"): the reason as the
    // provider gave it. The answer ends there, short too.
    std::optional<QString> filteredBy;
};

// The reply formats, one reader each.
enum class StreamFormat { openAICompatible, anthropic };

namespace StreamReaders {

// OpenAI-compatible chat completions: the first choice's delta content;
// "[DONE]" and a first choice with a finish reason complete the answer but
// end no reading ("length" tells the answer was cut at the model's limit,
// "content_filter" that the provider's filter cut it); a top-level "error" is
// a failure.
StreamStep readOpenAICompatible(const SSEEvent &event);
// Anthropic Messages: the text of "content_block_delta" events;
// "message_stop" completes the answer, a "message_delta" with the stop reason
// "max_tokens" tells it was cut at the model's limit, "refusal" that the
// provider's filter cut it; an event of type "error" is a failure.
StreamStep readAnthropic(const SSEEvent &event);

StreamStep read(StreamFormat format, const SSEEvent &event);

// A server's error message made safe to show: one line, at most 200
// characters.
QString plainErrorText(const QString &message);

} // namespace StreamReaders
