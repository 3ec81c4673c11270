/*
 * Builds the texts of one model request from plain values, keeping no state between calls.
 * Captured text goes through prepareContextText, the part functions wrap their input in fixed
 * wording, and joinParts puts the finished parts together with a separator. Parts that would be
 * blank come back as none, so a caller can leave them out. The remaining functions shorten what
 * could grow without bound: passages by a budget, the history by its tail and the list of notes by
 * a line limit.
 */
#include "ai/engine/ChatPromptAssembly.h"

#include "platform/Graphemes.h"
#include "platform/TextTrim.h"
#include "vault/VaultFile.h"
#include "vault/VaultNoteOrder.h"

#include <algorithm>

namespace ChatPromptAssembly {

namespace {

// The platform's newline characters: line feed, vertical tab, form feed,
// carriage return, next line and the Unicode line and paragraph separators.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

} // namespace

PreparedContext prepareContextText(QStringView text, std::optional<int> limit)
{
    QString joined;
    joined.reserve(text.size());
    qsizetype lineStart = 0;
    // A run of line feeds is kept at two: the same as replacing "\n\n\n" by
    // "\n\n" until none is left.
    int newlineRun = 0;
    const auto appendLine = [&](QStringView line) {
        const QStringView trimmed =
            trimmedBy(line, [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); });
        // A line of only spaces or tabs trims to nothing and must not reset the run, so that it
        // counts as blank: "a", "  ", "", "b" on four lines gives "a\n\nb".
        if (!trimmed.isEmpty())
            newlineRun = 0;
        joined.append(trimmed);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isNewline(text.at(i)))
            continue;
        appendLine(text.mid(lineStart, i - lineStart));
        // The third and later breaks of a run are counted but not written: "a\n\n\n\nb" becomes
        // "a\n\nb".
        if (newlineRun < 2)
            joined.append(QLatin1Char('\n'));
        ++newlineRun;
        lineStart = i + 1;
    }
    // The last line has no newline after it, so the loop has not added it; for a text without
    // newlines this is the whole text.
    appendLine(text.mid(lineStart));

    if (!limit)
        return {joined, false};
    const QStringView kept = Graphemes::prefix(joined, *limit);
    // The prefix equals the whole text exactly when the sizes match, so the characters need not be
    // counted separately.
    if (kept.size() == joined.size())
        return {joined, false};
    // The kept part is a view into joined, which ends with this call, so it has to be copied.
    return {kept.toString(), true};
}

QString documentContextPart(const QString &label, const QString &text)
{
    return QStringLiteral("Context from current document (") + label.toLower() + QStringLiteral("):\n\n") + text;
}

QString attachedFilePart(const QString &name, const QString &content)
{
    return QStringLiteral("Attached file \"") + name + QStringLiteral("\":\n\n") + content;
}

std::optional<QString> notesPart(const QString &notes)
{
    const QString trimmed = notes.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return QStringLiteral("Additional notes:\n\n") + trimmed;
}

std::optional<QString> previewThemePart(const QString &hint)
{
    if (hint.isEmpty())
        return std::nullopt;
    return QStringLiteral("Current preview theme: ") + hint
        + QStringLiteral(". Use contrasting colors \u2014 bright/light colors on dark backgrounds, dark colors on light "
                         "backgrounds. Do not add theme config blocks to mermaid diagrams \u2014 the app handles "
                         "mermaid theming automatically.");
}

int vaultCharacterBudget(const QString &baseURL, const QString &modelName)
{
    const auto apple = QStringLiteral("apple");
    if (baseURL.toLower().contains(apple) || modelName.toLower().contains(apple))
        return 3000;
    return 5000;
}

std::optional<QString> relevantPassagesPart(const QList<VaultPassage> &passages, int budget)
{
    if (passages.isEmpty())
        return std::nullopt;
    static const QString marker = QStringLiteral("\n\n_[chunk truncated to fit context budget]_");
    QString section = QStringLiteral(
        "## Relevant from your vault\n\n_When referring to these files in your response, use the "
        "`[[path/to/file.md]]` wikilink format so the reader can click to open them._\n\n");
    // Only the entries below are charged against the budget, not the heading and hint above.
    qsizetype remaining = budget;
    for (const VaultPassage &passage : passages) {
        const QString header = QStringLiteral("### [[") + passage.fileRelativePath + QStringLiteral("]]\n\n");
        const qsizetype headerCount = Graphemes::count(header);
        QString body = passage.text;
        if (remaining < Graphemes::count(body) + headerCount) {
            // The floor at zero matters for long paths: with 200 characters left and a header of
            // 190, the sum is -20. The header and the marker are then written without any body.
            const qsizetype keep = std::max<qsizetype>(remaining - headerCount - 30, 0);
            body = Graphemes::prefix(body, keep).toString() + marker;
        }
        const QString entry = header + body + QStringLiteral("\n\n");
        section += entry;
        remaining -= Graphemes::count(entry);
        // A passage that was cut uses up what remained, so it ends the loop here. Whole passages
        // end it too when little is left: from a budget of 5000, an entry of 4850 leaves 150, and
        // no further passage is tried.
        if (remaining < 200)
            break;
    }
    return section;
}

QString joinParts(const QStringList &parts)
{
    return parts.join(partSeparator);
}

QList<ChatMessage> requestMessages(QList<ChatMessage> messages, int limit)
{
    // Dropped before the tail is taken, so that the empty answer does not use up one of the
    // `limit` places.
    if (!messages.isEmpty() && messages.last().role == ChatRole::Assistant && messages.last().content.isEmpty())
        messages.removeLast();
    // Zero or a negative limit means the default of 50, not an empty history.
    if (limit < 1)
        limit = 50;
    // The oldest messages go: 60 messages with a limit of 50 lose their first 10.
    if (messages.size() > limit)
        messages.remove(0, messages.size() - limit);
    return messages;
}

QStringList sortedMarkdownPaths(const QList<VaultFile> &files)
{
    return VaultNoteOrder::markdownPathsInCodePointOrder(files);
}

QString vaultStructureOutline(const QStringList &sortedPaths, int limit)
{
    const qsizetype count = sortedPaths.size();
    if (count == 0)
        return {};
    // A negative limit counts as zero, which leaves the count and the closing line without any
    // path. With 120 paths and a limit of 100, the outline has the heading, 100 paths and "20 more
    // files".
    limit = std::max(limit, 0);
    QStringList lines;
    lines.append(QStringLiteral("Vault structure (%1 markdown files):").arg(count));
    for (qsizetype i = 0; i < std::min<qsizetype>(count, limit); ++i)
        lines.append(QStringLiteral("- ") + sortedPaths.at(i));
    if (count > limit)
        lines.append(QStringLiteral("- \u2026 and %1 more files").arg(count - limit));
    return lines.join(QLatin1Char('\n'));
}

} // namespace ChatPromptAssembly
