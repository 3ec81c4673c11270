#pragma once

#include "editor/MarkdownInsertItem.h"

#include <QList>
#include <QString>

// What the editor pane bar shows for a given state, decided without widgets.
namespace EditorToolbarRules {

// The bar's children, left to right.
enum class Child {
    vault,
    aiWorkspace,
    outline,
    lineNumbers,
    fontSize,
    fontFamily,
    editorTheme,
    insertGroup, // divider, snippet menu, callout menu
    voice,
    formatting, // the six formatting buttons
    flexibleSpace,
    aiQuickAction,
    presentation,
    find,
    maximize,
};

// Which actions the window handed the bar, and the one flag that hides
// controls. A missing action removes its controls; nothing is shown disabled.
struct Presence
{
    bool isSidebarVisible = false;
    bool hasToggleVault = false;
    bool hasToggleAI = false;
    bool hasInsertMarkdown = false;
    bool hasRecordVoice = false;
    bool hasVoiceRecorder = false;
    bool hasAIAction = false;
    bool hasPresentationMode = false;
    bool hasToggleMaximize = false;
};

QList<Child> children(const Presence &presence);

// The voice control: the menu while idle, else the red stop button; while
// a recording is transcribed the button shows so and ignores clicks.
enum class VoiceControl { menu, recording, transcribing };
VoiceControl voiceControl(bool isRecording, bool isTranscribing);
QString voiceButtonSymbol(VoiceControl control);
QString voiceButtonHelp(VoiceControl control);

struct FormattingButton
{
    QString symbol;
    QString help;
    MarkdownInsertItem item;
};
// Bold, italic, strikethrough, inline code, link, highlight.
QList<FormattingButton> formattingButtons();

QString vaultHelp();
QString aiWorkspaceHelp();
QString outlineHelp(bool showOutlineSidebar);
QString lineNumbersHelp(bool showLineNumbers);
QString aiQuickActionHelp(bool hasSelection);
QString findHelp();
QString maximizeSymbol(bool isMaximized);
QString maximizeHelp(bool isMaximized);

} // namespace EditorToolbarRules
