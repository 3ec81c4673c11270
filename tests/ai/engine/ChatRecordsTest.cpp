/*
 * Checks the chat records and their JSON form. Conversations are encoded, decoded and compared,
 * and hand-built JSON is altered one detail at a time to show what the strict reader accepts. The
 * other tests cover titles, names, languages, equality and raw values on records built in memory.
 * A failed decode must return no record and set its Fault, and API keys must not pass through the
 * JSON in either direction.
 */
#include "ai/engine/ChatRecords.h"
#include "ai/engine/ChatRecordsJson.h"

#include "QStringPrinter.h"
#include "platform/StrictJsonReader.h"

#include <QSet>

#include <gtest/gtest.h>

#include <limits>

namespace {

// conversationJSON() writes this in lower case for the conversation and in upper case for its
// message. Replacing the lower-case form therefore changes the conversation's id alone.
const QString Id1 = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");

// Sets only role and content; the id and the time keep what a new ChatMessage gives them.
ChatMessage message(ChatRole role, const QString &content)
{
    ChatMessage m;
    m.role = role;
    m.content = content;
    return m;
}

// Fills the optional fields and uses values that are easy to lose on the way through JSON: a
// decomposed accent, an emoji outside the basic plane, quotes, a backslash, a tab, a newline and a
// time with milliseconds.
Conversation fullConversation()
{
    Conversation c;
    c.title = QStringLiteral("Cafe\u0301 notes");
    c.createdAt = QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC);
    c.updatedAt = c.createdAt.addSecs(90);
    c.baseURL = QStringLiteral("http://127.0.0.1:1234/v1");
    c.modelName = QStringLiteral("qwen");
    // Present but empty, because the value of a key is not kept in the JSON. Any other text here
    // would make the round trip unequal.
    c.apiKey = QString();
    c.systemPrompt = QStringLiteral("Be brief.\n\"Quoted\" \\ back\tslash");
    c.documentName = QStringLiteral("Draft");
    c.tags = {QStringLiteral("work"), QStringLiteral("\u00e9t\u00e9")};
    c.isPinned = true;
    ChatMessage user = message(ChatRole::User, QStringLiteral("Hello \U0001F600"));
    ChatTextAttachment text;
    text.content = QStringLiteral("int main() {}");
    text.filename = QStringLiteral("main.cpp");
    text.language = QStringLiteral("cpp");
    user.textAttachments = {text};
    ChatImageAttachment image;
    image.base64Data = QStringLiteral("iVBORw0KGgo=");
    image.mimeType = QStringLiteral("image/png");
    image.width = 640;
    image.height = 480;
    user.imageAttachments = {image};
    ChatMessage reply = message(ChatRole::Assistant, QStringLiteral("Hi!"));
    reply.tokensPerSecond = 42.125;
    // Unlike 42.125, 0.3 has no exact binary form, so it comes back equal only if enough digits
    // are written.
    reply.timeToFirstToken = 0.3;
    reply.modelName = QStringLiteral("qwen");
    c.messages = {message(ChatRole::System, QStringLiteral("context")), user, reply};
    return c;
}

// Builds a small record that the reader accepts, then lets a case spoil it. The argument without
// drops a member by its quoted name, and extra is appended at the end. Using both for one key
// replaces it; using extra alone for "title" makes a repeated key.
QByteArray conversationJSON(const QString &extra, const QString &without = {})
{
    QStringList members = {
        QStringLiteral("\"id\":\"%1\"").arg(Id1.toLower()),
        QStringLiteral("\"title\":\"\""),
        QStringLiteral("\"messages\":[{\"id\":\"%1\",\"role\":\"user\",\"content\":\"x\",\"timestamp\":1.5,"
                       "\"imageAttachments\":[],\"textAttachments\":[]}]")
            .arg(Id1),
        QStringLiteral("\"createdAt\":0"),
        QStringLiteral("\"updatedAt\":-12.25"),
        QStringLiteral("\"tags\":[]"),
        QStringLiteral("\"isPinned\":false"),
    };
    members.removeIf([&](const QString &m) { return !without.isEmpty() && m.startsWith(u'"' + without + u'"'); });
    if (!extra.isEmpty())
        members.append(extra);
    return (u'{' + members.join(u',') + u'}').toUtf8();
}

} // namespace

TEST(ChatRecordsJsonTest, EveryRecordRoundTripsAndKeysAreSorted)
{
    const Conversation original = fullConversation();
    const QByteArray bytes = ChatJson::encodeConversation(original);
    ChatJson::Fault fault;
    const std::optional<Conversation> read = ChatJson::decodeConversation(bytes, fault);
    ASSERT_TRUE(read) << qPrintable(fault.describe());
    EXPECT_EQ(*read, original);

    // Upper-case UUIDs, sorted keys, "timeToFirstToken" before "timestamp".
    EXPECT_TRUE(bytes.contains(original.id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    EXPECT_LT(bytes.indexOf("\"apiKey\""), bytes.indexOf("\"baseURL\""));
    // Sorting goes by character code, and "T" comes before "s", so "timeToFirstToken" precedes
    // "timestamp". The last "timestamp" is the one to compare with, as only the final message has
    // statistics.
    EXPECT_LT(bytes.indexOf("\"timeToFirstToken\""), bytes.lastIndexOf("\"timestamp\"")); // in the reply
    EXPECT_TRUE(bytes.contains('\n')); // indented

    const QList<SavedLLMConfig> configs = {SavedLLMConfig{QUuid::createUuid(), QStringLiteral("http://h:1/v1"),
                                                          QStringLiteral("m"), QString(), QStringLiteral("p"),
                                                          QDateTime::fromMSecsSinceEpoch(5, Qt::UTC)}};
    const QByteArray list = ChatJson::encodeSavedConfigs(configs);
    // The list of saved configurations is written compactly on one line, while a conversation is
    // indented.
    EXPECT_FALSE(list.contains('\n'));
    EXPECT_EQ(ChatJson::decodeSavedConfigs(list, fault), configs);
}

TEST(ChatRecordsJsonTest, AbsentStatisticsAndNonFiniteFiguresAreLeftOutEmptyListsWritten)
{
    Conversation c;
    c.messages = {message(ChatRole::Assistant, QStringLiteral("a"))};
    QByteArray bytes = ChatJson::encodeConversation(c);
    // An optional that is not set leaves out its key instead of writing null. Empty lists are
    // different and must be written, because the reader refuses a record without them.
    for (const char *key : {"tokensPerSecond", "timeToFirstToken", "modelName", "baseURL", "documentName", "apiKey"})
        EXPECT_FALSE(bytes.contains(key)) << key;
    EXPECT_TRUE(bytes.contains("\"imageAttachments\": []"));
    EXPECT_TRUE(bytes.contains("\"tags\": []"));
    EXPECT_FALSE(bytes.contains("null"));

    // JSON has no infinity: the figure is dropped, the rest written.
    c.messages[0].tokensPerSecond = std::numeric_limits<double>::infinity();
    // NaN is treated like infinity. Both figures read back as absent, and the message itself
    // survives.
    c.messages[0].timeToFirstToken = std::numeric_limits<double>::quiet_NaN();
    bytes = ChatJson::encodeConversation(c);
    ChatJson::Fault fault;
    const std::optional<Conversation> read = ChatJson::decodeConversation(bytes, fault);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->messages[0].tokensPerSecond);
    EXPECT_FALSE(read->messages[0].timeToFirstToken);
    EXPECT_EQ(read->messages[0].content, QStringLiteral("a"));
}

TEST(ChatRecordsJsonTest, StrictReadingTable)
{
    struct Case
    {
        const char *name;
        QByteArray json;
        bool decodes;
    };
    // Required members must be present with the right type, while an optional one may be null and
    // an unknown one is skipped. The braced UUID is '{' plus 34 characters plus '}', 36 in all
    // like a proper one, so a check of the length alone would not catch it.
    const Case cases[] = {
        {"complete, lower-case UUID", conversationJSON({}), true},
        {"no tags", conversationJSON({}, QStringLiteral("tags")), false},
        {"no isPinned", conversationJSON({}, QStringLiteral("isPinned")), false},
        {"modelName null", conversationJSON(QStringLiteral("\"modelName\":null")), true},
        {"unknown key ignored", conversationJSON(QStringLiteral("\"extra\":{\"a\":[1]}")), true},
        {"documentName of wrong type", conversationJSON(QStringLiteral("\"documentName\":1")), false},
        {"isPinned as a number", conversationJSON(QStringLiteral("\"isPinned\":0"), QStringLiteral("isPinned")), false},
        {"repeated key", conversationJSON(QStringLiteral("\"title\":\"t\"")), false},
        {"bad UUID", conversationJSON({}).replace(Id1.toLower().toUtf8(), "not-a-uuid"), false},
        {"braced UUID", conversationJSON({}).replace(Id1.toLower().toUtf8(), ('{' + Id1.left(34) + '}').toUtf8()), false},
        {"role of another case", conversationJSON({}).replace("\"user\"", "\"User\""), false},
        {"role unknown", conversationJSON({}).replace("\"user\"", "\"tool\""), false},
        {"message without attachments key", conversationJSON({}).replace(",\"textAttachments\":[]", ""), false},
        {"date as text", conversationJSON({}).replace("\"createdAt\":0", "\"createdAt\":\"0\""), false},
        {"cut off", conversationJSON({}).chopped(1), false},
        {"text after the record", conversationJSON({}) + "{}", false},
    };
    for (const Case &c : cases) {
        // Made anew for each row, so that a fault from an earlier case cannot satisfy the isSet()
        // check of a later one.
        ChatJson::Fault fault;
        const std::optional<Conversation> read = ChatJson::decodeConversation(c.json, fault);
        EXPECT_EQ(read.has_value(), c.decodes) << c.name;
        if (!c.decodes) {
            EXPECT_TRUE(fault.isSet()) << c.name;
            // The message names kind and position, never the stored text.
            EXPECT_FALSE(fault.describe().contains(u"not-a-uuid")) << c.name;
        }
    }
    ChatJson::Fault fault;
    const std::optional<Conversation> read =
        ChatJson::decodeConversation(conversationJSON(QStringLiteral("\"modelName\":null")), fault);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->modelName);
    EXPECT_EQ(read->id, QUuid::fromString(Id1));
    // Dates are seconds from the reference date, with fractions, and may lie before it: -12.25 s
    // is -12250 ms.
    EXPECT_EQ(ReferenceDate::milliseconds(read->updatedAt), -12250);
}

// Keys are dropped on writing and on reading. A stored "sk-old" comes back as an empty but present
// key, because an absent one would not equal QString(). A saved configuration keeps its "apiKey"
// member with an empty value.
TEST(ChatRecordsJsonTest, KeysNeverTravelInTheFiles)
{
    Conversation c;
    c.apiKey = QStringLiteral("sk-secret");
    EXPECT_FALSE(ChatJson::encodeConversation(c).contains("sk-secret"));
    ChatJson::Fault fault;
    const std::optional<Conversation> read = ChatJson::decodeConversation(
        conversationJSON(QStringLiteral("\"apiKey\":\"sk-old\"")), fault);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->apiKey, QString());

    SavedLLMConfig config;
    config.apiKey = QStringLiteral("sk-secret");
    const QByteArray list = ChatJson::encodeSavedConfigs({config});
    EXPECT_FALSE(list.contains("sk-secret"));
    EXPECT_TRUE(list.contains("\"apiKey\":\"\""));
}

// A title that is not empty wins, even one made of spaces. Otherwise the first user message is
// trimmed and, beyond 40 characters, cut there and given "...": the 56 letters become 40 and the
// dots. "New Conversation" appears only without a user message; one of white space gives an empty
// title.
TEST(ChatRecordsTest, DisplayTitleTable)
{
    const QString fiftySix = QString(56, u'x');
    const QString forty = QString(39, u'y') + QStringLiteral("e\u0301"); // 40 characters, 41 code units
    struct Case
    {
        const char *name;
        QString title;
        QList<ChatMessage> messages;
        QString expected;
    };
    const Case cases[] = {
        {"first user message cut at 40",
         {},
         {message(ChatRole::System, QStringLiteral("s")), message(ChatRole::Assistant, QStringLiteral("a")),
          message(ChatRole::User, QStringLiteral("  ") + fiftySix + u'\n')},
         fiftySix.left(40) + QStringLiteral("...")},
        {"exactly 40 characters", {}, {message(ChatRole::User, forty)}, forty},
        {"41 characters", {}, {message(ChatRole::User, forty + u'z')}, forty + QStringLiteral("...")},
        {"emoji count as one", {}, {message(ChatRole::User, QString(40, u'a') + QStringLiteral("\U0001F600"))},
         QString(40, u'a') + QStringLiteral("...")},
        {"no user message", {}, {message(ChatRole::Assistant, QStringLiteral("a"))}, QStringLiteral("New Conversation")},
        {"no messages", {}, {}, QStringLiteral("New Conversation")},
        {"only white space", {}, {message(ChatRole::User, QStringLiteral(" \n "))}, QString()},
        {"title of spaces kept", QStringLiteral("   "), {message(ChatRole::User, QStringLiteral("x"))}, QStringLiteral("   ")},
    };
    for (const Case &c : cases) {
        Conversation conversation;
        conversation.title = c.title;
        conversation.messages = c.messages;
        EXPECT_EQ(conversation.displayTitle(), c.expected) << c.name;
    }
}

// The name is the model, "@" and the host, with the port only if the URL states one. In
// "localhost:1234" the part before the colon parses as a scheme, which leaves no host, so the
// model stands alone.
TEST(ChatRecordsTest, DisplayNameAndDetectedLanguageTables)
{
    const std::pair<const char *, const char *> names[] = {
        {"http://localhost:1234/v1", "m@localhost:1234"},
        {"https://api.example.com/v1?x=1", "m@api.example.com"},
        {"localhost:1234", "m"},
        {"", "m"},
        {"not a url at all", "m"},
    };
    for (const auto &[url, expected] : names) {
        SavedLLMConfig config;
        config.baseURL = QString::fromUtf8(url);
        config.modelName = QStringLiteral("m");
        EXPECT_EQ(config.displayName(), QString::fromUtf8(expected)) << url;
    }

    // The language follows from the last suffix, whatever its case. "archive.tar.gz" is judged by
    // "gz", and an unknown or missing suffix gives an empty text.
    const std::pair<const char *, const char *> languages[] = {
        {"App.SWIFT", "swift"}, {"a.h", "c"},       {"style.sass", "scss"}, {"Info.plist", "xml"},
        {"x.zsh", "bash"},      {"a.cfg", "ini"},   {"notes.txt", ""},      {"Makefile", ""},
        {"archive.tar.gz", ""}, {"page.HTM", "html"},
    };
    for (const auto &[file, expected] : languages) {
        ChatTextAttachment attachment;
        attachment.filename = QString::fromUtf8(file);
        EXPECT_EQ(attachment.detectedLanguage(), QString::fromUtf8(expected)) << file;
    }
}

TEST(ChatRecordsTest, EqualityRawValuesAndHashing)
{
    Conversation a;
    a.title = QStringLiteral("Cafe\u0301");
    // A copy keeps the id and times, so that only the field changed next can make the two unequal.
    Conversation b = a;
    b.title = QStringLiteral("Caf\u00e9");
    EXPECT_EQ(a, b); // composed forms equal
    b.modelName = QString();
    EXPECT_NE(a, b); // absent is not empty

    SavedLLMConfig first;
    SavedLLMConfig second = first;
    second.createdAt = first.createdAt.addMSecs(1);
    EXPECT_NE(first, second);
    // One millisecond makes the second configuration a different one, while the repeated first
    // must fall together with itself: three entries, two in the set. The hash has to agree with
    // equality for this to hold.
    EXPECT_EQ(QSet<SavedLLMConfig>({first, second, first}).size(), 2);

    // The raw value is the limit written as digits. Labels, case names and numbers that match no
    // preset are refused instead of falling back to a default.
    EXPECT_EQ(fromRaw<ContextLimitPreset>(u"20000"), ContextLimitPreset::Large);
    for (const char *text : {"5000", "large", "Large (20K)", ""})
        EXPECT_FALSE(fromRaw<ContextLimitPreset>(QString::fromUtf8(text))) << text;
    EXPECT_EQ(allCases<ContextLimitPreset>().size(), 6u);
    EXPECT_EQ(contextLimitPresetLabel(ContextLimitPreset::ExtraLarge), QStringLiteral("Extra Large (50K)"));
    // The raw role is the lower-case word used in the JSON, matched by exact case.
    EXPECT_EQ(fromRaw<ChatRole>(u"assistant"), ChatRole::Assistant);
    EXPECT_FALSE(fromRaw<ChatRole>(u"Assistant"));
}
