#pragma once

#include "ai/engine/ChatRecords.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

struct VaultFile;

// What goes to the language model with one turn, as plain functions of plain
// values: the clean-up of captured text, the parts of the turn's system
// message in their fixed wording, the budget of vault passages, the outline
// of the vault and the tail of the conversation a request sends. Counts,
// prefixes and budgets are in user-perceived characters.
//
// Everything here is data for the model: document text, file contents,
// notes and passages only ever become text inside the system message.
namespace ChatPromptAssembly {

// Between the parts of the system message.
inline constexpr QStringView partSeparator = u"\n\n---\n\n";

struct PreparedContext
{
    QString text;
    bool isTruncated = false;
};

// Each line trimmed of spaces and tabs, lines joined with "\n", no more than
// one blank line in a row, then cut to `limit` characters (none: no cut).
PreparedContext prepareContextText(QStringView text, std::optional<int> limit);

// "Context from current document (selection):" and the text.
QString documentContextPart(const QString &label, const QString &text);
// Attached file "name": and the content.
QString attachedFilePart(const QString &name, const QString &content);
// "Additional notes:" and the trimmed notes; none when they are blank.
std::optional<QString> notesPart(const QString &notes);
// The sentence about the preview's colours; none for an empty hint.
std::optional<QString> previewThemePart(const QString &hint);

// The characters of vault passages a turn may carry: smaller for the
// on-device model, which reads a short context.
int vaultCharacterBudget(const QString &baseURL, const QString &modelName);

struct VaultPassage
{
    QString fileRelativePath;
    QString text;
};

// "## Relevant from your vault" with the passages, best first, within
// `budget`; none without passages.
std::optional<QString> relevantPassagesPart(const QList<VaultPassage> &passages, int budget);

// The system message's text.
QString joinParts(const QStringList &parts);

// The history sent with a request: the conversation without a trailing empty
// answer, its last `limit` messages.
QList<ChatMessage> requestMessages(QList<ChatMessage> messages, int limit);

// The vault's Markdown notes ("md" or "markdown") by relative path, compared
// by code points in composed form (a scan's index carries them so).
QStringList sortedMarkdownPaths(const QList<VaultFile> &files);
// "Vault structure (N markdown files):", the first `limit` paths and how
// many more; empty without notes.
QString vaultStructureOutline(const QStringList &sortedPaths, int limit);

} // namespace ChatPromptAssembly
