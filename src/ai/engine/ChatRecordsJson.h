#pragma once

#include "ai/engine/ChatRecords.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

class StrictJsonReader;
class StrictJsonWriter;

// The stored JSON form of the chat records. Reading is strict: every required
// key present with its JSON type, UUIDs in canonical form, roles among the
// three; optional keys may be missing or null. Writing leaves absent optional
// fields out and sorts every object's keys by code point.
//
// Keys never travel in these files: a conversation's "apiKey" and a saved
// configuration's "apiKey" are written, and read back, as empty text.
namespace ChatJson {

// Why a record did not read: its kind and where in the bytes, never the text.
struct Fault
{
    QString kind;
    qsizetype offset = -1;

    bool isSet() const { return offset >= 0; }
    // Records the first fault only: a nested record's fault stays the cause.
    bool set(const QString &what, qsizetype at);
    QString describe() const;
};

void writeConversation(StrictJsonWriter &out, const Conversation &conversation);
bool readConversation(StrictJsonReader &in, Conversation &conversation, Fault &fault);

// One conversation as an indented object.
QByteArray encodeConversation(const Conversation &conversation);
// None unless the bytes hold exactly one readable conversation.
std::optional<Conversation> decodeConversation(QByteArrayView bytes, Fault &fault);

// The saved endpoint configurations: a compact array.
QByteArray encodeSavedConfigs(const QList<SavedLLMConfig> &configs);
// None when any record fails: a list that reads is read whole.
std::optional<QList<SavedLLMConfig>> decodeSavedConfigs(QByteArrayView bytes, Fault &fault);

} // namespace ChatJson
