#pragma once

#include "chrome/EditorToolbarRules.h"
#include "editor/EditorTheme.h"
#include "editor/MarkdownInsertItem.h"
#include "presentation/PlayMode.h"
#include "style/PaneBarFitter.h"
#include "voice/VoiceRecordingMode.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class EditorFontPicker;
class MarkdownInsertMenu;
class PaneBarMenuButton;
class PaneToolbarButton;
class QHBoxLayout;
class QMenu;
class VoiceRecorder;

// The one-row bar over the editor pane: side-column toggles, outline and
// line numbers, font size, font family and editor theme, snippets and
// callouts, voice, formatting, then AI, presentation, find and maximise at
// the trailing edge. It keeps no document state: the window hands in its
// values with setInputs() and every control writes through a binding or
// calls one of the window's actions. An action the window does not hand in
// removes its controls.
class EditorToolbar : public QWidget
{
    Q_OBJECT

public:
    struct Inputs
    {
        bool showLineNumbers = true;
        bool showOutlineSidebar = false;
        EditorTheme editorTheme = EditorTheme::system;
        double fontSize = 14;
        bool showSearchBar = false;
        QString editorFontFamily; // empty: the system's monospaced font
        bool hasSelection = false;
        bool isMaximized = false;
        bool isSidebarVisible = false;

        bool operator==(const Inputs &) const = default;
    };

    struct Actions
    {
        // Bindings.
        std::function<void(bool)> setShowLineNumbers;
        std::function<void(bool)> setShowOutlineSidebar;
        std::function<void(EditorTheme)> setEditorTheme;
        std::function<void(double)> setFontSize;
        std::function<void(const QString &)> setEditorFontFamily;
        // Opens the find bar with its field focused, or closes it leaving the
        // focus where it is.
        std::function<void()> toggleFind;
        // The window's actions; each one missing removes its controls.
        std::function<void(MarkdownInsertItem)> onInsertMarkdown;
        std::function<void()> onAIAction;
        std::function<void(VoiceRecordingMode)> onRecordVoice;
        std::function<void()> onToggleMaximize;
        std::function<void(PlayMode)> onPresentationMode;
        std::function<void()> onToggleVault;
        std::function<void()> onToggleAI;
    };

    static constexpr int barHeight = 30;

    explicit EditorToolbar(Actions actions, QWidget *parent = nullptr);
    ~EditorToolbar() override;

    void setInputs(const Inputs &inputs);
    const Inputs &inputs() const { return m_inputs; }
    // Replaces the actions; controls appear and go with them.
    void setActions(Actions actions);
    // The window's recorder, followed for its recording and transcribing
    // flags; null removes the voice control.
    void setVoiceRecorder(VoiceRecorder *recorder);

    // The children shown now, in order.
    const QList<EditorToolbarRules::Child> &shownChildren() const { return m_shown; }

    // ---- the controls (null while absent) -----------------------------------
    PaneToolbarButton *vaultButton() const { return m_vault; }
    PaneToolbarButton *aiWorkspaceButton() const { return m_aiWorkspace; }
    PaneToolbarButton *outlineButton() const { return m_outline; }
    PaneToolbarButton *lineNumbersButton() const { return m_lineNumbers; }
    PaneBarMenuButton *fontSizeMenu() const { return m_fontSize; }
    EditorFontPicker *fontPicker() const { return m_fontPicker; }
    PaneBarMenuButton *themeMenu() const { return m_theme; }
    MarkdownInsertMenu *insertMenu() const { return m_insertMenu; }
    PaneBarMenuButton *calloutMenu() const { return m_callouts; }
    PaneBarMenuButton *voiceMenu() const { return m_voiceMenu; }
    PaneToolbarButton *voiceButton() const { return m_voiceButton; }
    const QList<PaneToolbarButton *> &formattingButtons() const { return m_formatting; }
    PaneToolbarButton *aiQuickActionButton() const { return m_aiQuickAction; }
    PaneBarMenuButton *presentationMenu() const { return m_presentation; }
    PaneToolbarButton *findButton() const { return m_find; }
    PaneToolbarButton *maximizeButton() const { return m_maximize; }

private:
    // Hides what the bar has no room for, the least needed first.
    void fitControls();
    EditorToolbarRules::Presence presence() const;
    EditorToolbarRules::VoiceControl currentVoiceControl() const;
    void rebuild();
    void refresh();
    void fillThemeMenu();
    void voiceButtonClicked();

    Actions m_actions;
    Inputs m_inputs;
    QPointer<VoiceRecorder> m_recorder;
    QList<EditorToolbarRules::Child> m_shown;
    EditorToolbarRules::VoiceControl m_builtVoiceControl = EditorToolbarRules::VoiceControl::menu;
    QHBoxLayout *m_row;

    PaneToolbarButton *m_vault = nullptr;
    PaneToolbarButton *m_aiWorkspace = nullptr;
    PaneToolbarButton *m_outline = nullptr;
    PaneToolbarButton *m_lineNumbers = nullptr;
    PaneBarMenuButton *m_fontSize = nullptr;
    EditorFontPicker *m_fontPicker = nullptr;
    PaneBarMenuButton *m_theme = nullptr;
    QWidget *m_insertDivider = nullptr;
    MarkdownInsertMenu *m_insertMenu = nullptr;
    PaneBarMenuButton *m_callouts = nullptr;
    PaneBarMenuButton *m_voiceMenu = nullptr;
    PaneToolbarButton *m_voiceButton = nullptr;
    QList<PaneToolbarButton *> m_formatting;
    PaneToolbarButton *m_aiQuickAction = nullptr;
    PaneBarMenuButton *m_presentation = nullptr;
    PaneToolbarButton *m_find = nullptr;
    PaneToolbarButton *m_maximize = nullptr;
    EditorTheme m_themeMenuFilledFor = EditorTheme::system;
    bool m_themeMenuFilled = false;
    PaneBarFitter m_fitter{*this, [this] { fitControls(); }};
};
