/*
 * Turns chat records into JSON text and back, one write and read pair per record type, working on
 * a strict reader or writer that the caller or the encode and decode functions supply. Reading
 * goes through one walker that matches keys against a table, marks those seen and hands each value
 * to a handler by its table position; records nested in lists repeat the same walk. One Fault is
 * passed down through all levels and keeps the innermost cause, while failure travels up as a
 * plain false. Writers emit keys by hand in sorted order, so a new field has to be placed both
 * there and in the reader's table.
 */
#include "ai/engine/ChatRecordsJson.h"

#include "platform/StrictJsonReader.h"
#include "platform/StrictJsonWriter.h"

#include <array>
#include <cmath>

namespace ChatJson {

// Always returns false, so a reader can record the fault and fail in one return statement. An
// offset below zero would leave the fault unset. Since a set fault is never replaced, a caller
// needs a fresh Fault for each decode, or it reports the earlier cause.
bool Fault::set(const QString &what, qsizetype at)
{
    if (!isSet()) {
        kind = what;
        offset = at;
    }
    return false;
}

QString Fault::describe() const
{
    // For example, kind `missing key "title"` with offset 0 gives `missing key "title" at byte 0`.
    return QStringLiteral("%1 at byte %2").arg(kind).arg(offset);
}

namespace {

// Walks one object's members against a table of key names; the first
// `required` names must all come. Each member handler reads its value and
// returns false when it does not fit.
template <std::size_t N, typename OnMember>
bool readRecord(StrictJsonReader &in, const std::array<const char *, N> &names, int required, Fault &fault,
                OnMember onMember)
{
    // Kept for the faults that concern the object as a whole: a missing key has no position of its
    // own, so it is reported where the object starts.
    const qsizetype start = in.offset();
    if (!in.peek('{'))
        return fault.set(QStringLiteral("expected an object"), start);
    JsonKeySet keys;
    const bool parsed = in.object([&](std::string_view name) {
        // Taken before the value is read, so a fault points at the member and not at wherever
        // reading its value stopped.
        const qsizetype at = in.offset();
        for (std::size_t i = 0; i < N; ++i) {
            if (name != names[i])
                continue;
            // A repeated known key fails the record, so a later value can't silently replace an
            // earlier one.
            if (!keys.mark(int(i)))
                return fault.set(QStringLiteral("repeated key \"%1\"").arg(QLatin1String(names[i])), at);
            // If the handler read a nested record that already set the fault, this outer one is
            // dropped: a bad attachment id is reported as "id", not as "imageAttachments".
            if (!onMember(int(i)))
                return fault.set(QStringLiteral("invalid value of \"%1\"").arg(QLatin1String(names[i])), at);
            return true;
        }
        // An unknown key is no error: its value is skipped and not kept, so it is gone once the
        // record is written again.
        return in.skipValue() || fault.set(QStringLiteral("malformed JSON"), at);
    });
    // Takes effect only for broken syntax the reader met itself, between members or at the end;
    // after a failed member the fault is already set.
    if (!parsed)
        return fault.set(QStringLiteral("malformed JSON"), in.offset());
    // With `required` 3 and the names id, content, filename, language, the loop checks positions 0
    // to 2, so "language" may be missing. Required names must therefore come first in each table.
    for (int i = 0; i < required; ++i) {
        if (!keys.has(i))
            return fault.set(QStringLiteral("missing key \"%1\"").arg(QLatin1String(names[i])), start);
    }
    return true;
}

// Null and a missing key both end as an absent value in a fresh record, the latter because this is
// then never called. A value of another type fails and leaves `out` as it was.
bool readOptionalText(StrictJsonReader &in, std::optional<QString> &out)
{
    if (in.null()) {
        out.reset();
        return true;
    }
    QString text;
    if (!in.string(text))
        return false;
    out = std::move(text);
    return true;
}

template <typename Number>
bool readOptionalNumber(StrictJsonReader &in, std::optional<Number> &out)
{
    if (in.null()) {
        out.reset();
        return true;
    }
    Number value = 0;
    bool ok = false;
    // A qint64 field goes through the integer reader and a double through the number reader; the
    // choice is made at compile time, so only the matching call has to accept `value`.
    if constexpr (std::is_same_v<Number, qint64>)
        ok = in.integer(value);
    else
        ok = in.number(value);
    if (ok)
        out = value;
    return ok;
}

// Reads an array of records, replacing what the list held. The first record that fails ends the
// array, and those before it stay in `out`, so the list is only meaningful when this returns true.
template <typename Record, typename ReadOne>
bool readList(StrictJsonReader &in, QList<Record> &out, ReadOne readOne)
{
    out.clear();
    return in.array([&] {
        Record record;
        if (!readOne(record))
            return false;
        out.append(std::move(record));
        return true;
    });
}

// Absent and empty differ: an absent text writes no key, while a present empty one writes "" and
// reads back as present.
void writeOptionalText(StrictJsonWriter &out, const char *key, const std::optional<QString> &value)
{
    if (!value)
        return;
    out.key(key);
    out.string(*value);
}

// JSON holds no infinity or not-a-number: such a statistic is left out, as
// if never recorded, rather than failing the whole file.
void writeOptionalNumber(StrictJsonWriter &out, const char *key, const std::optional<double> &value)
{
    if (!value || !std::isfinite(*value))
        return;
    out.key(key);
    out.number(*value);
}

void writeOptionalInteger(StrictJsonWriter &out, const char *key, const std::optional<qint64> &value)
{
    if (!value)
        return;
    out.key(key);
    out.integer(*value);
}

void writeTextAttachment(StrictJsonWriter &out, const ChatTextAttachment &attachment)
{
    out.beginObject();
    out.key("content");
    out.string(attachment.content);
    out.key("filename");
    out.string(attachment.filename);
    out.key("id");
    out.uuid(attachment.id);
    writeOptionalText(out, "language", attachment.language);
    out.endObject();
}

bool readTextAttachment(StrictJsonReader &in, ChatTextAttachment &a, Fault &fault)
{
    static constexpr std::array<const char *, 4> names{"id", "content", "filename", "language"};
    // The case numbers are positions in `names`, and `default` stands for the last one. Reordering
    // the table without the cases would put values into the wrong fields.
    return readRecord(in, names, 3, fault, [&](int key) {
        switch (key) {
        case 0: return in.uuid(a.id);
        case 1: return in.string(a.content);
        case 2: return in.string(a.filename);
        default: return readOptionalText(in, a.language);
        }
    });
}

void writeImageAttachment(StrictJsonWriter &out, const ChatImageAttachment &attachment)
{
    out.beginObject();
    out.key("base64Data");
    out.string(attachment.base64Data);
    writeOptionalText(out, "filename", attachment.filename);
    writeOptionalInteger(out, "height", attachment.height);
    out.key("id");
    out.uuid(attachment.id);
    out.key("mimeType");
    out.string(attachment.mimeType);
    writeOptionalInteger(out, "width", attachment.width);
    out.endObject();
}

bool readImageAttachment(StrictJsonReader &in, ChatImageAttachment &a, Fault &fault)
{
    static constexpr std::array<const char *, 6> names{"id", "base64Data", "mimeType", "filename", "width", "height"};
    return readRecord(in, names, 3, fault, [&](int key) {
        switch (key) {
        case 0: return in.uuid(a.id);
        case 1: return in.string(a.base64Data);
        case 2: return in.string(a.mimeType);
        case 3: return readOptionalText(in, a.filename);
        case 4: return readOptionalNumber(in, a.width);
        default: return readOptionalNumber(in, a.height);
        }
    });
}

void writeMessage(StrictJsonWriter &out, const ChatMessage &message)
{
    out.beginObject();
    out.key("content");
    out.string(message.content);
    out.key("id");
    out.uuid(message.id);
    // Both attachment arrays are written even when empty, because readMessage requires their keys.
    out.key("imageAttachments");
    out.beginArray();
    for (const ChatImageAttachment &attachment : message.imageAttachments)
        writeImageAttachment(out, attachment);
    out.endArray();
    writeOptionalText(out, "modelName", message.modelName);
    out.key("role");
    out.string(toRaw(message.role));
    out.key("textAttachments");
    out.beginArray();
    for (const ChatTextAttachment &attachment : message.textAttachments)
        writeTextAttachment(out, attachment);
    out.endArray();
    // Comes before "timestamp" because sorting is by code point: after the shared "time", capital
    // T precedes small s.
    writeOptionalNumber(out, "timeToFirstToken", message.timeToFirstToken);
    out.key("timestamp");
    out.date(message.timestamp);
    writeOptionalNumber(out, "tokensPerSecond", message.tokensPerSecond);
    out.endObject();
}

bool readMessage(StrictJsonReader &in, ChatMessage &m, Fault &fault)
{
    static constexpr std::array<const char *, 9> names{
        "id", "role", "content", "timestamp", "imageAttachments", "textAttachments",
        "tokensPerSecond", "timeToFirstToken", "modelName"};
    return readRecord(in, names, 6, fault, [&](int key) {
        switch (key) {
        case 0: return in.uuid(m.id);
        case 1: {
            QString raw;
            if (!in.string(raw))
                return false;
            // "user" gives ChatRole::User; a text outside the role table gives no value, which
            // fails the whole message instead of falling back to the default role.
            const std::optional<ChatRole> role = fromRaw<ChatRole>(raw);
            if (role)
                m.role = *role;
            return role.has_value();
        }
        case 2: return in.string(m.content);
        case 3: return in.date(m.timestamp);
        case 4:
            return readList(in, m.imageAttachments,
                            [&](ChatImageAttachment &a) { return readImageAttachment(in, a, fault); });
        case 5:
            return readList(in, m.textAttachments,
                            [&](ChatTextAttachment &a) { return readTextAttachment(in, a, fault); });
        case 6: return readOptionalNumber(in, m.tokensPerSecond);
        case 7: return readOptionalNumber(in, m.timeToFirstToken);
        default: return readOptionalText(in, m.modelName);
        }
    });
}

void writeSavedConfig(StrictJsonWriter &out, const SavedLLMConfig &config)
{
    out.beginObject();
    out.key("apiKey");
    // The key is written as empty text whatever the record holds, and not left out, because
    // readSavedConfig requires "apiKey".
    out.string(QString());
    out.key("baseURL");
    out.string(config.baseURL);
    out.key("createdAt");
    out.date(config.createdAt);
    out.key("id");
    out.uuid(config.id);
    out.key("modelName");
    out.string(config.modelName);
    out.key("systemPrompt");
    out.string(config.systemPrompt);
    out.endObject();
}

bool readSavedConfig(StrictJsonReader &in, SavedLLMConfig &c, Fault &fault)
{
    static constexpr std::array<const char *, 6> names{"id", "baseURL", "modelName", "apiKey", "systemPrompt",
                                                        "createdAt"};
    // Takes the stored text only to check that it is a string; it is never copied into the record.
    QString storedKey;
    const bool read = readRecord(in, names, 6, fault, [&](int key) {
        switch (key) {
        case 0: return in.uuid(c.id);
        case 1: return in.string(c.baseURL);
        case 2: return in.string(c.modelName);
        case 3: return in.string(storedKey);
        case 4: return in.string(c.systemPrompt);
        default: return in.date(c.createdAt);
        }
    });
    // Runs on failure too, so a key already in the record passed in doesn't survive the read.
    c.apiKey.clear();
    return read;
}

} // namespace

void writeConversation(StrictJsonWriter &out, const Conversation &conversation)
{
    out.beginObject();
    // Only the presence of a key is stored: a set one becomes "", an absent one writes nothing,
    // and reading keeps that difference.
    if (conversation.apiKey) {
        out.key("apiKey");
        out.string(QString());
    }
    writeOptionalText(out, "baseURL", conversation.baseURL);
    out.key("createdAt");
    out.date(conversation.createdAt);
    writeOptionalText(out, "documentName", conversation.documentName);
    out.key("id");
    out.uuid(conversation.id);
    out.key("isPinned");
    out.boolean(conversation.isPinned);
    out.key("messages");
    out.beginArray();
    for (const ChatMessage &message : conversation.messages)
        writeMessage(out, message);
    out.endArray();
    writeOptionalText(out, "modelName", conversation.modelName);
    writeOptionalText(out, "systemPrompt", conversation.systemPrompt);
    out.key("tags");
    out.beginArray();
    for (const QString &tag : conversation.tags)
        out.string(tag);
    out.endArray();
    out.key("title");
    out.string(conversation.title);
    out.key("updatedAt");
    out.date(conversation.updatedAt);
    out.endObject();
}

// Fills `c` in place, so a failed read can leave it partly changed, and a missing optional key
// leaves its field as it was. Start from a fresh Conversation.
bool readConversation(StrictJsonReader &in, Conversation &c, Fault &fault)
{
    static constexpr std::array<const char *, 12> names{
        "id", "title", "messages", "createdAt", "updatedAt", "tags", "isPinned",
        "baseURL", "modelName", "apiKey", "systemPrompt", "documentName"};
    const bool read = readRecord(in, names, 7, fault, [&](int key) {
        switch (key) {
        case 0: return in.uuid(c.id);
        case 1: return in.string(c.title);
        case 2: return readList(in, c.messages, [&](ChatMessage &m) { return readMessage(in, m, fault); });
        case 3: return in.date(c.createdAt);
        case 4: return in.date(c.updatedAt);
        case 5:
            c.tags.clear();
            return in.array([&] {
                QString tag;
                if (!in.string(tag))
                    return false;
                c.tags.append(std::move(tag));
                return true;
            });
        case 6: return in.boolean(c.isPinned);
        case 7: return readOptionalText(in, c.baseURL);
        case 8: return readOptionalText(in, c.modelName);
        case 9: return readOptionalText(in, c.apiKey);
        case 10: return readOptionalText(in, c.systemPrompt);
        default: return readOptionalText(in, c.documentName);
        }
    });
    // Text found in a stored file is replaced by empty text, while the field stays set so that the
    // next write emits the key again.
    if (c.apiKey)
        c.apiKey = QString();
    return read;
}

QByteArray encodeConversation(const Conversation &conversation)
{
    StrictJsonWriter out(StrictJsonWriter::Layout::Indented);
    writeConversation(out, conversation);
    return out.take();
}

std::optional<Conversation> decodeConversation(QByteArrayView bytes, Fault &fault)
{
    StrictJsonReader in(bytes);
    Conversation conversation;
    if (!readConversation(in, conversation, fault))
        return std::nullopt;
    // A complete object followed by more text is refused, for example two conversations in a row.
    if (!in.atEnd()) {
        fault.set(QStringLiteral("text after the record"), in.offset());
        return std::nullopt;
    }
    return conversation;
}

QByteArray encodeSavedConfigs(const QList<SavedLLMConfig> &configs)
{
    StrictJsonWriter out;
    out.beginArray();
    for (const SavedLLMConfig &config : configs)
        writeSavedConfig(out, config);
    out.endArray();
    return out.take();
}

// An empty array gives an empty list, which differs from the nullopt of a failure; on nullopt the
// fault is set.
std::optional<QList<SavedLLMConfig>> decodeSavedConfigs(QByteArrayView bytes, Fault &fault)
{
    StrictJsonReader in(bytes);
    QList<SavedLLMConfig> configs;
    // Checked first so that another kind of value is reported as such and not as malformed JSON.
    if (!in.peek('[')) {
        fault.set(QStringLiteral("expected an array"), in.offset());
        return std::nullopt;
    }
    const bool read = readList(in, configs, [&](SavedLLMConfig &c) { return readSavedConfig(in, c, fault); });
    if (!read) {
        // Stays without effect when a record has set its own fault; it names the cause when the
        // array itself is broken, such as a missing closing bracket.
        fault.set(QStringLiteral("malformed JSON"), in.offset());
        return std::nullopt;
    }
    if (!in.atEnd()) {
        fault.set(QStringLiteral("text after the list"), in.offset());
        return std::nullopt;
    }
    return configs;
}

} // namespace ChatJson
