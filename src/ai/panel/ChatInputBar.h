#pragma once

#include <QWidget>

class AIChatViewModel;
class AnchoredPopover;
class ChatPromptEditor;
class ElidingLabel;
class FlowLayout;
class QLabel;
class QToolButton;
class UserDefaults;
class VaultContextPill;
class VaultEmbeddingsService;

// The bottom of the AI panel: the context chip with the last error, why the
// conversations could not be saved (whole, on lines of its own), the
// attached files' chips, and the input box with the prompt and its toolbar
// (attach context, attach files, vault pill, stream toggle, send or stop).
// Everything it shows belongs to the chat model; files dropped on the box, its
// text included, are attached, one call per file.
class ChatInputBar : public QWidget
{
    Q_OBJECT

public:
    ChatInputBar(AIChatViewModel &chat, VaultEmbeddingsService &embeddings, UserDefaults &store,
                 QWidget *parent = nullptr);

    ChatPromptEditor *prompt() const { return m_prompt; }
    QToolButton *contextChip() const { return m_contextChip; }
    QToolButton *clearContextButton() const { return m_clearContext; }
    ElidingLabel *errorLabel() const { return m_error; }
    QLabel *saveProblemLabel() const { return m_saveProblem; }
    QWidget *fileChips() const { return m_fileChips; }
    QToolButton *attachContextButton() const { return m_attachContext; }
    QToolButton *attachFilesButton() const { return m_attachFiles; }
    VaultContextPill *vaultPill() const { return m_pill; }
    QToolButton *streamToggle() const { return m_streamToggle; }
    QToolButton *sendButton() const { return m_send; }
    QToolButton *stopButton() const { return m_stop; }
    // The context viewer's popover while it is open.
    AnchoredPopover *contextViewerPopover() const { return m_viewerPopover; }
    bool showContextViewer() const { return m_viewerPopover != nullptr; }
    void openContextViewer();

    void refreshPlaceholder();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshContextRow();
    void refreshError();
    void refreshFiles();
    void refreshToolbar();
    void refreshSendState();

    AIChatViewModel &m_chat;
    UserDefaults &m_store;
    QToolButton *m_contextChip;
    QToolButton *m_clearContext;
    ElidingLabel *m_error;
    QLabel *m_saveProblem;
    QWidget *m_fileChips;
    FlowLayout *m_fileFlow;
    QWidget *m_inputBox;
    ChatPromptEditor *m_prompt;
    QToolButton *m_attachContext;
    QToolButton *m_attachFiles;
    VaultContextPill *m_pill;
    QToolButton *m_streamToggle;
    QToolButton *m_send;
    QToolButton *m_stop;
    AnchoredPopover *m_viewerPopover = nullptr;
};
