#pragma once

#include <QColor>
#include <QString>

#include <optional>

// What the AI panel shows, decided from plain values so the rules can be read
// and tested without a widget.
namespace AIPanelRules {

enum class StatusRow { None, NotConfigured, OnDevice };

// The setup notice above the message area.
StatusRow statusRow(const QString &modelName, bool onDeviceAvailable);

// The model name the panel shows: the configured one, else the on-device
// model or "Not configured".
QString shownModelName(const QString &modelName, bool onDeviceAvailable);

// The input box's placeholder: "Ask MODEL...", with the on-device model
// standing in for an empty name; with neither, what to do first.
QString placeholderText(const QString &modelName, bool onDeviceAvailable);

struct ContextSizeBanner
{
    int level = 0; // 0 … 3
    QString countText;
    QString label;
    QColor color;
    bool offersNewChat = false;

    bool operator==(const ContextSizeBanner &) const = default;
};

// The banner over the messages for `tokens` estimated tokens: always from
// 8000, on hover only from 501, never below.
std::optional<ContextSizeBanner> contextSizeBanner(int tokens, bool headerHovered);

// A count as shown in chips: 999, then 1.0k, 12.3k.
QString compactCount(qsizetype count);

// The context chip's text, or none when the chip is hidden (no context and
// blank notes). `contextText` counts in user-perceived characters.
std::optional<QString> contextChipText(bool hasContext, const QString &contextText, const QString &notes);

// The message area shows the empty-state page while the conversation has no
// visible message and no reply is on its way; the messages otherwise.
enum class MessageAreaPage { Messages, EmptyState };
MessageAreaPage messageAreaPage(qsizetype visibleMessageCount, bool isLoading);

// An answer as the panel lays it out. Past shownAnswerCharacters only its
// beginning is laid out, with a line saying how much more there is: laying
// out megabytes of text costs seconds and hundreds of megabytes, while the
// whole answer stays in the conversation (and the note) for Copy and
// Insert. The "[Cancelled]" or "[Error: …]" a reply ended with stays at the
// end; with `closeFence`, for Markdown, a code block the answer left open
// is closed before what follows it, which would otherwise read as code.
inline constexpr qsizetype shownAnswerCharacters = 50000;
struct ShownAnswer
{
    // The answer's text as far as it is laid out.
    QString body;
    // What follows: the closing fence, the line about the rest, the marker.
    QString tail;
    qsizetype hiddenCharacters = 0;

    QString text() const { return body + tail; }
};
ShownAnswer shownAnswer(const QString &content, bool closeFence);

// The header's new-conversation button at `tokens`.
struct NewConversationLook
{
    QString icon;
    QString tooltip;
};
NewConversationLook newConversationLook(int tokens);

struct VaultPillState
{
    bool enabled = false;
    bool active = false;
    QString caption;
    QString tooltip;

    bool operator==(const VaultPillState &) const = default;
};

// The vault pill: `chunkCount` is none without a loaded index; the window's
// override wins over the setting.
VaultPillState vaultPillState(std::optional<qsizetype> chunkCount, std::optional<bool> override, bool setting);

// The override a click on the pill writes.
bool vaultPillClick(std::optional<bool> override, bool setting);

} // namespace AIPanelRules
