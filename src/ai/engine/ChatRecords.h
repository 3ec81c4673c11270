#pragma once

#include "platform/RawValueTable.h"
#include "platform/UuidText.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

// The value records of the AI engine. Equality compares texts in composed
// form (NFC), so a title typed with a combining accent equals the same title
// with the precomposed letter.

enum class ChatRole { System, User, Assistant };

template <>
struct RawValues<ChatRole>
{
    static constexpr std::array<std::pair<ChatRole, const char *>, 3> table{{
        {ChatRole::System, "system"},
        {ChatRole::User, "user"},
        {ChatRole::Assistant, "assistant"},
    }};
};

// How much document context goes into a prompt.
enum class ContextLimitPreset { Small, Medium, Large, ExtraLarge, Unlimited, Custom };

template <>
struct RawValues<ContextLimitPreset>
{
    static constexpr std::array<std::pair<ContextLimitPreset, const char *>, 6> table{{
        {ContextLimitPreset::Small, "3000"},
        {ContextLimitPreset::Medium, "10000"},
        {ContextLimitPreset::Large, "20000"},
        {ContextLimitPreset::ExtraLarge, "50000"},
        {ContextLimitPreset::Unlimited, "0"},
        {ContextLimitPreset::Custom, "custom"},
    }};
};

// The preset's label on the AI settings page.
QString contextLimitPresetLabel(ContextLimitPreset preset);

// Texts equal in composed form.
bool sameText(const QString &a, const QString &b);
bool sameText(const std::optional<QString> &a, const std::optional<QString> &b);
bool sameTexts(const QStringList &a, const QStringList &b);

struct ChatTextAttachment
{
    QUuid id = QUuid::createUuid();
    QString content;
    QString filename;
    std::optional<QString> language;

    // The code-fence language for the file name's extension; empty when unknown.
    QString detectedLanguage() const;

    bool operator==(const ChatTextAttachment &other) const;
};

struct ChatImageAttachment
{
    QUuid id = QUuid::createUuid();
    QString base64Data;
    QString mimeType;
    std::optional<QString> filename;
    std::optional<qint64> width;
    std::optional<qint64> height;

    bool operator==(const ChatImageAttachment &other) const;
};

struct ChatMessage
{
    QUuid id = QUuid::createUuid();
    ChatRole role = ChatRole::User;
    QString content;
    QDateTime timestamp = QDateTime::currentDateTimeUtc();
    QList<ChatImageAttachment> imageAttachments;
    QList<ChatTextAttachment> textAttachments;
    // Statistics of a reply; absent until recorded.
    std::optional<double> tokensPerSecond;
    std::optional<double> timeToFirstToken;
    std::optional<QString> modelName;

    bool operator==(const ChatMessage &other) const;
};

struct Conversation
{
    QUuid id = QUuid::createUuid();
    QString title;
    QList<ChatMessage> messages;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();
    QDateTime updatedAt = createdAt;
    std::optional<QString> baseURL;
    std::optional<QString> modelName;
    // Never holds a key: keys live in the system keyring. Kept so stored
    // conversations keep their form.
    std::optional<QString> apiKey;
    std::optional<QString> systemPrompt;
    std::optional<QString> documentName;
    QStringList tags;
    bool isPinned = false;

    // The title, else the start of the first user message (40 characters and
    // "..."), else "New Conversation".
    QString displayTitle() const;

    bool operator==(const Conversation &other) const;
};

// A named endpoint saved on the AI settings page. Its key is kept in the
// system keyring under the configuration's id; `apiKey` carries one only on
// its way in from the form.
struct SavedLLMConfig
{
    QUuid id = QUuid::createUuid();
    QString baseURL;
    QString modelName;
    QString apiKey;
    QString systemPrompt;
    QDateTime createdAt = QDateTime::currentDateTimeUtc();

    // "model@host:port" for a URL with a host, else the model name alone.
    QString displayName() const;

    bool operator==(const SavedLLMConfig &other) const;
};

size_t qHash(const SavedLLMConfig &config, size_t seed = 0);
