#pragma once

#include "ai/engine/ChatRecords.h"

#include <QByteArray>
#include <QList>
#include <QString>

// The chat history file, "conversations.json" in the application's data
// folder: one JSON array of conversations, indented, keys sorted, readable by
// its owner only (chats hold document text). It is a file of its own, not a
// setting, because it runs to megabytes and is rewritten whole at each save.
namespace ConversationFile {

QString fileName();

struct Loaded
{
    QList<Conversation> conversations;
    // Records that did not read, each as its JSON text: written back unchanged
    // at every save, so one damaged record never costs the rest or itself.
    QList<QByteArray> keptRecords;
    // Empty when everything read; else why, for the load message.
    QString problem;
};

// Reads the file record by record. A file that is no JSON array at all is
// renamed beside itself to "conversations.unreadable-<UTC time>.json" and
// reads as empty; a missing file reads as empty without a problem.
Loaded load(const QString &folder);

// Writes the list and the kept records atomically (a marked temporary file
// renamed over the old one), mode 0600; temporary files an earlier save left
// when it was killed go first. Returns the user's words for the cause of a
// failure, else empty text; on failure the old file stays whole.
QString save(const QString &folder, const QList<Conversation> &conversations, const QList<QByteArray> &keptRecords);

} // namespace ConversationFile
