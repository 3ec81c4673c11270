/*
 * Turns one event of a streamed reply into a StreamStep. A reader, picked by the format, parses
 * the event's data as a JSON object and fills in what that event tells, starting from an empty
 * step. Data of another shape comes back as that empty step, with recognised still false. Nothing
 * is remembered between events, so joining the chunks is left to the caller.
 */
#include "ai/engine/StreamReaders.h"

#include "platform/Graphemes.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace StreamReaders {

namespace {

constexpr qsizetype maxErrorCharacters = 200;

// Valid JSON that is an array or a bare value gives nothing too, so the readers can look up
// members at once.
std::optional<QJsonObject> jsonObject(const QByteArray &payload)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

// The message of an error member: {"message": "…"} or a bare text.
QString errorMessage(const QJsonValue &error)
{
    if (error.isString())
        return error.toString();
    // toObject turns any other kind of value into an empty object, so an error given as a number
    // ends at the fixed text.
    const QJsonValue message = error.toObject().value(QLatin1String("message"));
    if (message.isString())
        return message.toString();
    return QStringLiteral("unknown error");
}

bool isDoneMarker(QByteArrayView payload)
{
    while (!payload.isEmpty() && (payload.front() == ' ' || payload.front() == '\t'))
        payload = payload.sliced(1);
    while (!payload.isEmpty() && (payload.back() == ' ' || payload.back() == '\t'))
        payload.chop(1);
    return payload == "[DONE]";
}

} // namespace

QString plainErrorText(const QString &message)
{
    QString line;
    line.reserve(message.size());
    // Line breaks and control characters become spaces, which simplified then folds. Surrogates
    // are kept because half of a pair doesn't count as printable, and emoji would be lost.
    for (const QChar c : message)
        line.append(c.isPrint() || c.isSurrogate() ? c : QLatin1Char(' '));
    line = line.simplified();
    // A message of 250 characters keeps 199 and gains the ellipsis, 200 in all; one of exactly 200
    // stays whole.
    if (Graphemes::count(line) > maxErrorCharacters)
        line = Graphemes::prefix(line, maxErrorCharacters - 1).toString() + QChar(0x2026);
    return line;
}

StreamStep readOpenAICompatible(const SSEEvent &event)
{
    StreamStep step;
    // The marker isn't JSON, so it has to be caught before parsing.
    if (isDoneMarker(event.data)) {
        step.recognised = true;
        step.completes = true;
        return step;
    }
    const std::optional<QJsonObject> object = jsonObject(event.data);
    if (!object)
        return step;
    const QJsonValue error = object->value(QLatin1String("error"));
    // An "error" that is null counts as no error, and reading goes on to the choices.
    if (!error.isUndefined() && !error.isNull()) {
        step.recognised = true;
        step.serverError = plainErrorText(errorMessage(error));
        return step;
    }
    const QJsonValue choices = object->value(QLatin1String("choices"));
    if (!choices.isArray())
        return step;
    step.recognised = true;
    // With an empty array at(0) is undefined, and the lookups after it find neither text nor
    // finish reason.
    const QJsonObject choice = choices.toArray().at(0).toObject();
    const QJsonValue content = choice.value(QLatin1String("delta")).toObject().value(QLatin1String("content"));
    if (content.isString())
        step.chunk = content.toString();
    const QJsonValue finishReason = choice.value(QLatin1String("finish_reason"));
    step.completes = finishReason.isString() && !finishReason.toString().isEmpty();
    step.lengthLimited = finishReason.toString() == QLatin1String("length");
    if (finishReason.toString() == QLatin1String("content_filter"))
        step.filteredBy = finishReason.toString();
    return step;
}

StreamStep readAnthropic(const SSEEvent &event)
{
    StreamStep step;
    const std::optional<QJsonObject> object = jsonObject(event.data);
    if (!object)
        return step;
    const QJsonValue type = object->value(QLatin1String("type"));
    if (!type.isString())
        return step;
    // A type without a branch below is still recognised; its step just holds nothing.
    step.recognised = true;
    if (type.toString() == QLatin1String("message_stop")) {
        step.completes = true;
    } else if (type.toString() == QLatin1String("message_delta")) {
        const QJsonValue reason = object->value(QLatin1String("delta")).toObject().value(QLatin1String("stop_reason"));
        step.lengthLimited = reason.toString() == QLatin1String("max_tokens");
        if (reason.toString() == QLatin1String("refusal"))
            step.filteredBy = reason.toString();
    } else if (type.toString() == QLatin1String("error")) {
        step.serverError = plainErrorText(errorMessage(object->value(QLatin1String("error"))));
    } else if (type.toString() == QLatin1String("content_block_delta")) {
        const QJsonValue text = object->value(QLatin1String("delta")).toObject().value(QLatin1String("text"));
        if (text.isString())
            step.chunk = text.toString();
    }
    return step;
}

StreamStep read(StreamFormat format, const SSEEvent &event)
{
    return format == StreamFormat::anthropic ? readAnthropic(event) : readOpenAICompatible(event);
}

} // namespace StreamReaders
