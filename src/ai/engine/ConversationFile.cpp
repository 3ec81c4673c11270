#include "ai/engine/ConversationFile.h"

#include "ai/engine/ChatRecordsJson.h"
#include "platform/AtomicFileWrite.h"
#include "platform/StrictJsonReader.h"
#include "platform/StrictJsonWriter.h"
#include "platform/WholeFileRead.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace ConversationFile {

namespace {

// Renames an unreadable file out of the way so a later save cannot destroy
// what may still be recovered from it. Returns the new name, or empty text.
QString setAside(const QString &folder)
{
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmsszzz'Z'"));
    const QString name = QStringLiteral("conversations.unreadable-%1.json").arg(stamp);
    QDir dir(folder);
    return QFile::rename(dir.filePath(fileName()), dir.filePath(name)) ? name : QString();
}

// Conversations mostly carry the same connection texts, and the system
// prompt runs to kilobytes: a text equal to the one the conversation before
// carried shares its copy instead of keeping one of its own.
void shareText(std::optional<QString> &text, std::optional<QString> &previous)
{
    if (text && previous && *text == *previous)
        text = previous;
    else
        previous = text;
}

} // namespace

QString fileName()
{
    return QStringLiteral("conversations.json");
}

Loaded load(const QString &folder)
{
    Loaded loaded;
    QFile file(QDir(folder).filePath(fileName()));
    if (!file.exists())
        return loaded;
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.problem = file.errorString();
        return loaded;
    }
    const WholeFileRead read(file);
    const QByteArrayView bytes = read.bytes();

    StrictJsonReader in(bytes);
    ChatJson::Fault firstFault;
    qsizetype failedRecords = 0;
    std::optional<QString> baseURL, modelName, systemPrompt;
    const bool isArray = in.peek('[') && in.array([&] {
        const qsizetype start = in.offset();
        Conversation conversation;
        ChatJson::Fault fault;
        if (ChatJson::readConversation(in, conversation, fault)) {
            shareText(conversation.baseURL, baseURL);
            shareText(conversation.modelName, modelName);
            shareText(conversation.systemPrompt, systemPrompt);
            loaded.conversations.append(std::move(conversation));
            return true;
        }
        // Read it again as plain JSON to find where it ends, and keep it.
        in.rewind(start);
        if (!in.skipValue())
            return false;
        loaded.keptRecords.append(in.bytesBetween(start, in.offset()).toByteArray());
        if (!firstFault.isSet())
            firstFault = fault;
        ++failedRecords;
        return true;
    }) && in.atEnd();

    if (!isArray) {
        const QString keptAs = setAside(folder);
        loaded.conversations.clear();
        loaded.keptRecords.clear();
        loaded.problem = keptAs.isEmpty()
            ? QStringLiteral("the file is no list of conversations (malformed JSON at byte %1)").arg(in.offset())
            : QStringLiteral("the file is no list of conversations (malformed JSON at byte %1); it was kept as %2")
                  .arg(in.offset())
                  .arg(keptAs);
        return loaded;
    }
    if (failedRecords > 0) {
        loaded.problem = QStringLiteral("%1 of %2 conversations could not be read and are kept in the file as they "
                                        "are (the first: %3)")
                             .arg(failedRecords)
                             .arg(failedRecords + loaded.conversations.size())
                             .arg(firstFault.describe());
    }
    return loaded;
}

QString save(const QString &folder, const QList<Conversation> &conversations, const QList<QByteArray> &keptRecords)
{
    if (!QDir().mkpath(folder))
        return QStringLiteral("cannot create the folder %1").arg(folder);
    const QString path = QDir(folder).filePath(fileName());
    // What an earlier save killed half-way left behind; only our own marked
    // temporary files, never anything else in the folder.
    AtomicFileWrite::removeLeftovers(path);
    // Streamed a megabyte at a time: the history runs to tens of megabytes
    // and is never held twice in memory. Private from the first byte.
    const int error = AtomicFileWrite::write(
        path,
        [&](QIODevice &device) {
            StrictJsonWriter out(StrictJsonWriter::Layout::Indented, 0, &device);
            out.beginArray();
            for (const Conversation &conversation : conversations) {
                ChatJson::writeConversation(out, conversation);
                if (!out.spill())
                    return false;
            }
            for (const QByteArray &record : keptRecords)
                out.rawValue(record);
            out.endArray();
            return out.spill(true);
        },
        {.permissions = mode_t(0600)});
    return error == 0 ? QString() : AtomicFileWrite::failureText(error, fileName());
}

} // namespace ConversationFile
