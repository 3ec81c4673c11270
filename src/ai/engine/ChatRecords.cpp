/*
 * Gives the chat's records their equality, their display names and the language of an attached
 * text. Every equality here compares texts through sameText, so two spellings of the same
 * characters in Unicode count as equal, and the hash of a saved configuration composes its texts
 * to match. The comparisons nest: a conversation compares its messages, and a message compares its
 * attachments. The display names are worked out from the stored fields on each call and change
 * nothing.
 */
#include "ai/engine/ChatRecords.h"

#include "platform/Graphemes.h"

#include <QHash>
#include <QUrl>

namespace {

QString composed(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

} // namespace

QString contextLimitPresetLabel(ContextLimitPreset preset)
{
    switch (preset) {
    case ContextLimitPreset::Small: return QStringLiteral("Small (3K)");
    case ContextLimitPreset::Medium: return QStringLiteral("Medium (10K)");
    case ContextLimitPreset::Large: return QStringLiteral("Large (20K)");
    case ContextLimitPreset::ExtraLarge: return QStringLiteral("Extra Large (50K)");
    case ContextLimitPreset::Unlimited: return QStringLiteral("Unlimited");
    case ContextLimitPreset::Custom: return QStringLiteral("Custom");
    }
    return {};
}

bool sameText(const QString &a, const QString &b)
{
    // The plain comparison comes first, so only texts that differ pay for normalization. "é" as
    // one code point and as "e" with a combining accent are equal after it.
    return a == b || composed(a) == composed(b);
}

bool sameText(const std::optional<QString> &a, const std::optional<QString> &b)
{
    // No text and an empty text are different values.
    if (a.has_value() != b.has_value())
        return false;
    // Both are present or both absent here; two absent ones are equal.
    return !a || sameText(*a, *b);
}

bool sameTexts(const QStringList &a, const QStringList &b)
{
    // With both ends given, lists of different lengths compare unequal instead of being read past
    // the end. Order matters.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const QString &x, const QString &y) { return sameText(x, y); });
}

QString ChatTextAttachment::detectedLanguage() const
{
    const qsizetype dot = filename.lastIndexOf(u'.');
    if (dot < 0)
        return {};
    // Only the part after the last dot counts, in any case: "main.test.CPP" gives "cpp", while
    // "notes.tar.gz" gives "gz", which the table lacks.
    const QString extension = filename.mid(dot + 1).toLower();
    // Built once, on the first call that gets this far, and only read afterwards.
    static const QHash<QString, QString> languages = [] {
        const std::pair<const char *, const char *> rows[] = {
            {"swift", "swift"}, {"py", "python"}, {"js", "javascript"}, {"ts", "typescript"},
            {"jsx", "jsx"}, {"tsx", "tsx"}, {"go", "go"}, {"rs", "rust"}, {"rb", "ruby"},
            {"java", "java"}, {"kt", "kotlin"}, {"c", "c"}, {"h", "c"}, {"cpp", "cpp"},
            {"cc", "cpp"}, {"cxx", "cpp"}, {"hpp", "cpp"}, {"cs", "csharp"}, {"php", "php"},
            {"sql", "sql"}, {"html", "html"}, {"htm", "html"}, {"css", "css"}, {"scss", "scss"},
            {"sass", "scss"}, {"json", "json"}, {"yaml", "yaml"}, {"yml", "yaml"}, {"xml", "xml"},
            {"plist", "xml"}, {"md", "markdown"}, {"markdown", "markdown"}, {"sh", "bash"},
            {"bash", "bash"}, {"zsh", "bash"}, {"toml", "toml"}, {"ini", "ini"}, {"conf", "ini"},
            {"cfg", "ini"},
        };
        QHash<QString, QString> table;
        for (const auto &[ext, language] : rows)
            table.insert(QString::fromLatin1(ext), QString::fromLatin1(language));
        return table;
    }();
    // An extension that is not in the table gives an empty text, as does a name without a dot.
    return languages.value(extension);
}

bool ChatTextAttachment::operator==(const ChatTextAttachment &other) const
{
    // The id takes part, so two attachments with the same content but different ids are not equal.
    return id == other.id && sameText(content, other.content) && sameText(filename, other.filename)
        && sameText(language, other.language);
}

bool ChatImageAttachment::operator==(const ChatImageAttachment &other) const
{
    return id == other.id && sameText(base64Data, other.base64Data) && sameText(mimeType, other.mimeType)
        && sameText(filename, other.filename) && width == other.width && height == other.height;
}

bool ChatMessage::operator==(const ChatMessage &other) const
{
    return id == other.id && role == other.role && sameText(content, other.content)
        && timestamp == other.timestamp && imageAttachments == other.imageAttachments
        && textAttachments == other.textAttachments && tokensPerSecond == other.tokensPerSecond
        && timeToFirstToken == other.timeToFirstToken && sameText(modelName, other.modelName);
}

QString Conversation::displayTitle() const
{
    if (!title.isEmpty())
        return title;
    for (const ChatMessage &message : messages) {
        if (message.role != ChatRole::User)
            continue;
        constexpr qsizetype limit = 40;
        const QString trimmed = message.content.trimmed();
        const QStringView head = Graphemes::prefix(trimmed, limit);
        // Both sizes are in UTF-16 units, while the limit is in user-perceived characters, so
        // comparing with the limit itself would be wrong for emoji or combined accents. A message
        // of 40 characters is returned as it is; one of 45 gives its first 40 and "...".
        if (head.size() == trimmed.size())
            return trimmed;
        return head.toString() + QStringLiteral("...");
    }
    return QStringLiteral("New Conversation");
}

bool Conversation::operator==(const Conversation &other) const
{
    return id == other.id && sameText(title, other.title) && messages == other.messages
        && createdAt == other.createdAt && updatedAt == other.updatedAt && sameText(baseURL, other.baseURL)
        && sameText(modelName, other.modelName) && sameText(apiKey, other.apiKey)
        && sameText(systemPrompt, other.systemPrompt) && sameText(documentName, other.documentName)
        && sameTexts(tags, other.tags) && isPinned == other.isPinned;
}

QString SavedLLMConfig::displayName() const
{
    const QUrl url(baseURL, QUrl::StrictMode);
    // An address that does not parse strictly, or has no host, leaves the model name alone as the
    // label.
    if (!url.isValid() || url.host().isEmpty())
        return modelName;
    QString name = modelName + u'@' + url.host();
    if (url.port() >= 0)
        name += u':' + QString::number(url.port());
    return name;
}

bool SavedLLMConfig::operator==(const SavedLLMConfig &other) const
{
    return id == other.id && sameText(baseURL, other.baseURL) && sameText(modelName, other.modelName)
        && sameText(apiKey, other.apiKey) && sameText(systemPrompt, other.systemPrompt)
        && createdAt == other.createdAt;
}

// Equal configurations must hash alike, so the texts are hashed in the composed form that sameText
// compares, and the time as an instant, because equal QDateTime values may be in different time
// zones. A field may be hashed here only if operator== compares it too; otherwise equal
// configurations could land in different buckets and lookups would miss them.
size_t qHash(const SavedLLMConfig &config, size_t seed)
{
    return qHashMulti(seed, config.id, composed(config.baseURL), composed(config.modelName),
                      composed(config.apiKey), composed(config.systemPrompt),
                      config.createdAt.toMSecsSinceEpoch());
}
