/*
 * Decides texts, icons, colours and visibility for the AI panel from the values passed in, without
 * keeping state, so equal arguments give equal results. The token limits are shared by two rules:
 * at 8000 the size banner stays up without hovering and the new-conversation button turns into a
 * warning. The longest path is shownAnswer, which splits an answer into a body, cut when it is too
 * long, and a tail that closes an open code block, tells what was left out and repeats the end
 * marker.
 */
#include "ai/panel/AIPanelRules.h"

#include "ai/engine/ChatReplyRun.h"
#include "editor/CodeFenceTracker.h"
#include "platform/Graphemes.h"
#include "style/StyleKit.h"

namespace AIPanelRules {

StatusRow statusRow(const QString &modelName, bool onDeviceAvailable)
{
    if (!modelName.isEmpty())
        return StatusRow::None;
    return onDeviceAvailable ? StatusRow::OnDevice : StatusRow::NotConfigured;
}

QString shownModelName(const QString &modelName, bool onDeviceAvailable)
{
    if (!modelName.isEmpty())
        return modelName;
    return onDeviceAvailable ? QStringLiteral("Apple Intelligence") : QStringLiteral("Not configured");
}

QString placeholderText(const QString &modelName, bool onDeviceAvailable)
{
    // Checked first, or the fallback name would give "Ask Not configured...".
    if (statusRow(modelName, onDeviceAvailable) == StatusRow::NotConfigured)
        return QStringLiteral("Connect a model in AI Settings");
    return QStringLiteral("Ask ") + shownModelName(modelName, onDeviceAvailable) + QStringLiteral("...");
}

std::optional<ContextSizeBanner> contextSizeBanner(int tokens, bool headerHovered)
{
    if (tokens <= 500 || (tokens < 8000 && !headerHovered))
        return std::nullopt;
    ContextSizeBanner banner;
    // The level indexes both tables below, so they need one entry per level in this order. 3999
    // tokens give level 0, 4000 level 1, 8000 level 2 and 16000 level 3.
    banner.level = tokens < 4000 ? 0 : tokens < 8000 ? 1 : tokens < 16000 ? 2 : 3;
    static const char *const labels[] = {"Context OK", "Context growing", "Context heavy", "Context very large"};
    banner.label = QString::fromLatin1(labels[banner.level]);
    const QColor *colors[] = {&StyleKit::systemGreen(), &StyleKit::systemYellow(), &StyleKit::systemOrange(),
                              &StyleKit::systemRed()};
    banner.color = *colors[banner.level];
    banner.countText = compactCount(tokens);
    banner.offersNewChat = banner.level >= 2;
    return banner;
}

QString compactCount(qsizetype count)
{
    if (count < 1000)
        return QString::number(count);
    // Thousands are the largest unit: a million reads "1000.0k".
    return QString::asprintf("%.1fk", double(count) / 1000.0);
}

std::optional<QString> contextChipText(bool hasContext, const QString &contextText, const QString &notes)
{
    const bool hasNotes = !notes.trimmed().isEmpty();
    if (!hasContext && !hasNotes)
        return std::nullopt;
    if (!hasContext)
        return QStringLiteral("+Notes");
    // With 1234 characters of context and some notes the chip reads "+Context 1.2k +notes".
    QString text = QStringLiteral("+Context ") + compactCount(Graphemes::count(contextText));
    if (hasNotes)
        text += QStringLiteral(" +notes");
    return text;
}

namespace {

// The marker a stopped or failed reply ends with, if `content` ends with one.
qsizetype markerStart(const QString &content)
{
    if (content.endsWith(ChatReplyRun::cancelledMarker))
        return content.size() - ChatReplyRun::cancelledMarker.size();
    if (!content.endsWith(QLatin1Char(']')))
        return -1;
    const QString &errorStart = ChatReplyRun::errorMarkerStart;
    // A reply that failed before any text came is the marker alone, so the body ends up empty.
    if (content.startsWith(errorStart) && !content.contains(QLatin1Char('\n')))
        return 0;
    // The index includes the two line breaks, which keeps the blank line before the marker in the
    // tail. A line break after the marker's start means this is ordinary answer text that happens
    // to end in "]", so nothing is split off.
    const qsizetype at = content.lastIndexOf(QStringLiteral("\n\n") + errorStart);
    if (at < 0 || content.indexOf(QLatin1Char('\n'), at + 2) >= 0)
        return -1;
    return at;
}

} // namespace

ShownAnswer shownAnswer(const QString &content, bool closeFence)
{
    const qsizetype marker = markerStart(content);
    const QStringView answer = QStringView(content).first(marker < 0 ? content.size() : marker);
    ShownAnswer shown;
    qsizetype kept = std::min(answer.size(), shownAnswerCharacters);
    // The limit counts UTF-16 units. If unit 49999 is the first half of a pair, 49999 units are
    // kept rather than half a character.
    if (kept < answer.size() && kept > 0 && answer.at(kept - 1).isHighSurrogate())
        --kept;
    shown.body = answer.first(kept).toString();
    shown.hiddenCharacters = answer.size() - kept;
    // A whole answer without a marker has nothing following it, so its open code block needs no
    // closing.
    if (shown.hiddenCharacters == 0 && marker < 0)
        return shown;
    if (closeFence) {
        CodeFenceTracker fences;
        fences.feed(shown.body);
        // The closing fence must start its own line, so a line break is added unless the body
        // already ends with one.
        if (const std::optional<QString> closing = fences.closingFence())
            shown.tail += (shown.body.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")) + *closing;
    }
    if (shown.hiddenCharacters > 0)
        shown.tail += QStringLiteral("\n\n\u2026 %L1 more characters, not shown here").arg(shown.hiddenCharacters);
    if (marker >= 0)
        shown.tail += QStringView(content).sliced(marker);
    return shown;
}

NewConversationLook newConversationLook(int tokens)
{
    if (tokens >= 8000)
        return {QStringLiteral("exclamationmark.triangle.fill"), QStringLiteral("Context large — new conversation")};
    return {QStringLiteral("plus.message"), QStringLiteral("New conversation")};
}

VaultPillState vaultPillState(std::optional<qsizetype> chunkCount, std::optional<bool> override, bool setting)
{
    VaultPillState state;
    state.enabled = chunkCount.has_value();
    // Without an index the pill stays off even if the override says on, which also makes reading
    // *chunkCount below valid. An index with 0 chunks still counts as loaded.
    state.active = state.enabled && override.value_or(setting);
    state.caption = state.active ? QStringLiteral("Vault \u00b7 ") + QString::number(*chunkCount) : QStringLiteral("Vault");
    if (!state.enabled)
        state.tooltip = QStringLiteral("Build vault embeddings in AI Settings to enable");
    else if (state.active)
        state.tooltip = QStringLiteral("Vault context will be sent with each message (click to disable for this chat)");
    else
        state.tooltip = QStringLiteral("Click to send vault context with each message in this chat");
    return state;
}

MessageAreaPage messageAreaPage(qsizetype visibleMessageCount, bool isLoading)
{
    return visibleMessageCount == 0 && !isLoading ? MessageAreaPage::EmptyState : MessageAreaPage::Messages;
}

bool vaultPillClick(std::optional<bool> override, bool setting)
{
    // The value in effect is flipped: with no override and the setting on, the click writes false,
    // and the next one true.
    return !override.value_or(setting);
}

} // namespace AIPanelRules
