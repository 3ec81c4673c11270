#pragma once

#include "ai/engine/ChatEditor.h"

class MarkdownEditorCoordinator;

// The chat's way into a window's editor: the coordinator's selection and text,
// answers put in as the coordinator takes them (a stream locks the text view
// and is one undo step). One per coordinator, owned by it, so the chat loses
// it with the editor.
class EditorChatLink : public ChatEditor
{
    Q_OBJECT

public:
    // The link of `coordinator`, made on first use; none for none.
    static EditorChatLink *of(MarkdownEditorCoordinator *coordinator);

    TextRange selectedRange() const override;
    void setSelectedRange(TextRange range) override;
    QString textInRange(TextRange range) const override;
    QString documentText() const override;
    void insertAnswer(const QString &text) override;
    void beginAnswer() override;
    void typeAnswer(const QString &text) override;
    void endAnswer(AnswerEnd end) override;
    void focus() override;

private:
    explicit EditorChatLink(MarkdownEditorCoordinator *coordinator);

    MarkdownEditorCoordinator *m_coordinator;
};
