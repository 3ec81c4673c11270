#pragma once

#include <QScrollArea>

class AIChatViewModel;
class QPushButton;
class VaultEmbeddingsEmptyCard;
class VaultEmbeddingsService;
class VaultManager;

// What an empty chat shows: an introduction to the AI workspace, the vault
// embeddings card, five cards on the input bar, the panel header, context,
// the shortcuts and quick actions, and three example prompts. Everything is
// fixed text except the card and the prompts: a prompt chip replaces the
// chat's input text with its prompt and sends nothing.
class ChatEmptyStateGuide : public QScrollArea
{
    Q_OBJECT

public:
    static QStringList examplePrompts();

    ChatEmptyStateGuide(AIChatViewModel &chat, VaultEmbeddingsService &embeddings, VaultManager &vault,
                        QWidget *parent = nullptr);

    VaultEmbeddingsEmptyCard *embeddingsCard() const { return m_card; }
    QList<QPushButton *> promptChips() const { return m_chips; }

Q_SIGNALS:
    // A chip put its prompt into the input text (the panel moves the focus
    // to the prompt).
    void examplePromptChosen();

private:
    AIChatViewModel &m_chat;
    VaultEmbeddingsEmptyCard *m_card;
    QList<QPushButton *> m_chips;
};
