#pragma once

class AIChatViewModel;
class ChatLinkOpener;
class DocumentViewModel;
class QWidget;
class SharedWindowSettings;
class SideColumnController;
class VoiceCapture;
class VoiceRecorder;
class WindowState;

// What a document window hands to the widget in one of its slots (toolbar,
// pane bars, divider, status bar, overlays, side column …). Everything is
// observable: follow the objects' change signals, write through their
// setters, and reach the window's commands through state->windowActions()
// (null until the window first appears) or the key window's bundle.
struct WindowSlotContext
{
    WindowState *state = nullptr;
    SharedWindowSettings *settings = nullptr;
    DocumentViewModel *viewModel = nullptr;
    // The document window itself, for dialogs and sheets.
    QWidget *window = nullptr;
    // The window's chat model and the operations of its side column (the
    // toolbar's and pane bars' vault and AI buttons go through these).
    AIChatViewModel *chat = nullptr;
    SideColumnController *sideColumn = nullptr;
    // What a link clicked in an AI answer does in this window.
    ChatLinkOpener *chatLinks = nullptr;
    // The window's recorder and its record toggle (the editor pane bar's
    // voice button: VoiceCapture::toggle).
    VoiceRecorder *voiceRecorder = nullptr;
    VoiceCapture *voiceCapture = nullptr;
};

// Implemented by slot widgets that need the window's inputs; the window calls
// attachToWindow once, when the widget is put in a slot, before showing it.
// A slot widget that needs nothing need not implement it.
class WindowSlotWidget
{
public:
    virtual ~WindowSlotWidget() = default;
    virtual void attachToWindow(const WindowSlotContext &context) = 0;
};
